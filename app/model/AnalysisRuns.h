#pragma once
// The analyses of the whole library a model has started (the clean-up rules, the duplicate
// finders). At 1,000,000 files one runs for minutes; a model that goes while one runs, as at
// quit, asks it to stop and waits for it to return, so that no analysis is left reading the
// index or hashing files while the process tears down what it uses.
//
//   runner(runs.track([stop = runs.token()] { find(stop); }));   // on the model's thread
//   runs.stopAndWait();                                          // in the model's destructor

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

namespace ambrel {

class AnalysisRuns {
public:
    AnalysisRuns();
    AnalysisRuns(const AnalysisRuns&) = delete;
    AnalysisRuns& operator=(const AnalysisRuns&) = delete;

    // Requested once, by stopAndWait; an analysis looks at it between its pieces of work.
    std::stop_token token() const { return shared_->stop.get_token(); }

    // The job as handed to a runner: counted while it runs; once stopAndWait was called, a job
    // that starts returns at once (a runner may start a queued job after the model is gone).
    std::function<void()> track(std::function<void()> job) const;

    // Asks every analysis to stop, and waits for those that started to return. Any thread but
    // one a tracked job runs on.
    void stopAndWait();

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable returned;
        int running = 0;
        bool ended = false;
        std::stop_source stop;
    };
    std::shared_ptr<Shared> shared_;
};

} // namespace ambrel
