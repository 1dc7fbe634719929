#include "app/model/AnalysisRuns.h"

namespace ambrel {

AnalysisRuns::AnalysisRuns()
    : shared_(std::make_shared<Shared>())
{
}

std::function<void()> AnalysisRuns::track(std::function<void()> job) const
{
    return [shared = shared_, job = std::move(job)] {
        {
            std::lock_guard lock(shared->mutex);
            if (shared->ended)
                return;
            ++shared->running;
        }
        // The count drops also when the job throws, or the destructor would wait for good.
        struct Returned {
            Shared& shared;
            ~Returned()
            {
                std::lock_guard lock(shared.mutex);
                if (--shared.running == 0)
                    shared.returned.notify_all();
            }
        } returned {*shared};
        job();
    };
}

void AnalysisRuns::stopAndWait()
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->ended = true;
    }
    // Outside the lock: a stop callback an analysis registered runs here.
    shared_->stop.request_stop();
    std::unique_lock lock(shared_->mutex);
    shared_->returned.wait(lock, [&] { return shared_->running == 0; });
}

} // namespace ambrel
