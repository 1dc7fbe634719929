/*
 * Worker threads write the newest counts under mutex_ and post at most one delivery at a time; the
 * main thread shows them at once or sets a timer for the rest of the interval. posted_ is cleared
 * only when counts are read, so reports during a wait just overwrite them.
 */
#include "app/model/ProgressThrottle.h"

namespace ambrel {

ProgressThrottle::ProgressThrottle(std::shared_ptr<MainThreadHandoff> handoff,
    std::shared_ptr<Scheduler> scheduler, double interval, Show show)
    : handoff_(std::move(handoff))
    , scheduler_(std::move(scheduler))
    , interval_(interval)
    , show_(std::move(show))
{
}

void ProgressThrottle::report(std::int64_t done, std::int64_t total)
{
    {
        std::lock_guard lock(mutex_);
        done_ = done;
        total_ = total;
        if (posted_)
            return;
        posted_ = true;
    }
    // The captured shared_ptr keeps the throttle alive until the posted call runs.
    handoff_->post([self = shared_from_this()] { self->arrived(); });
}

void ProgressThrottle::stop()
{
    stopped_ = true;
    if (timer_)
        timer_->cancel();
    timer_.reset();
}

void ProgressThrottle::arrived()
{
    if (stopped_)
        return;
    const double now = scheduler_->continuousNow();
    // Example: interval 0.25, last shown at 10.0, delivery at 10.1: the timer fires 0.15 seconds
    // later.
    if (lastShown_ && now - *lastShown_ < interval_) {
        timer_ = scheduler_->schedule(
            *lastShown_ + interval_ - now, [self = shared_from_this()] { self->showNewest(); });
        return;
    }
    showNewest();
}

void ProgressThrottle::showNewest()
{
    timer_.reset();
    if (stopped_)
        return;
    std::int64_t done = 0;
    std::int64_t total = 0;
    {
        std::lock_guard lock(mutex_);
        done = done_;
        total = total_;
        posted_ = false;
    }
    lastShown_ = scheduler_->continuousNow();
    show_(done, total);
}

} // namespace ambrel
