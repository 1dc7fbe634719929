/*
 * Runs posted jobs in post order on one owned thread: post appends under the mutex and wakes loop,
 * which runs the front job outside the lock; shutdown sets closing_, empties the queue and joins.
 */
#include "index/indexer/SerialExecutor.h"

namespace ambrel {

// thread_ is declared last, so the mutex, queue and flag exist before loop starts.
SerialExecutor::SerialExecutor()
    : thread_([this] { loop(); })
{
}

SerialExecutor::~SerialExecutor()
{
    shutdown();
}

void SerialExecutor::post(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        if (closing_)
            return;
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
}

void SerialExecutor::shutdown()
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        dropped.swap(jobs_);
    }
    ready_.notify_one();
    if (thread_.joinable())
        thread_.join();
    // Dropped jobs are destroyed here, outside the lock: a job's captures may post again.
}

void SerialExecutor::loop()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return closing_ || !jobs_.empty(); });
            // closing_ is checked before the queue, so no job runs once shutdown begins.
            if (closing_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Run unlocked, so a job may post more without deadlock.
        job();
    }
}

} // namespace ambrel
