#pragma once
// ProgressThrottle: brings the counts a worker reports, as often as it likes, to the main thread
// at most once per interval. The first report is shown as soon as the main thread gets to it;
// later ones wait for the interval since the last one shown, and only the newest counts of the
// wait are shown. A worker that reports once per item of a large library would otherwise queue
// one main-thread task per item, and the window would do nothing but show counts.
//
//   auto throttle = std::make_shared<ProgressThrottle>(handoff, scheduler, 0.25, show);
//   worker: throttle->report(done, total);      main thread, when done: throttle->stop();

#include "app/model/AppEnvironment.h"
#include "app/model/MainThreadHandoff.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace ambrel {

class ProgressThrottle : public std::enable_shared_from_this<ProgressThrottle> {
public:
    using Show = std::function<void(std::int64_t done, std::int64_t total)>;

    // `show` runs on the main thread; `interval` is in seconds of the scheduler's clock.
    ProgressThrottle(std::shared_ptr<MainThreadHandoff> handoff,
        std::shared_ptr<Scheduler> scheduler, double interval, Show show);

    // Any thread. Remembers the counts and, unless a delivery is on its way, asks the main
    // thread for one.
    void report(std::int64_t done, std::int64_t total);

    // Main thread: nothing is shown from now on; a delivery on its way is dropped.
    void stop();

private:
    // Main thread: shows the newest counts now, or when the interval since the last ones shown
    // has passed.
    void arrived();
    void showNewest();

    const std::shared_ptr<MainThreadHandoff> handoff_;
    const std::shared_ptr<Scheduler> scheduler_;
    const double interval_;
    const Show show_;

    std::mutex mutex_;
    std::int64_t done_ = 0;
    std::int64_t total_ = 0;
    bool posted_ = false; // a delivery is on its way; guarded by mutex_

    // Main thread only.
    bool stopped_ = false;
    std::optional<double> lastShown_;
    TaskHandle timer_;
};

} // namespace ambrel
