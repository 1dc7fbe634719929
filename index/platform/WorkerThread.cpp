/*
 * Runs queued jobs one at a time on a thread started by the first run. run fills a single waiting
 * slot under the mutex and wakes loop, which takes the job, makes its stop source current and
 * calls body, then finished, outside the lock. requestStop and shutdown reach the running and
 * waiting job through that shared state.
 */
#include "index/platform/WorkerThread.h"

namespace ambrel {

WorkerThread::WorkerThread(Priority priority)
    : priority_(priority)
{
}

WorkerThread::~WorkerThread()
{
    shutdown();
}

void WorkerThread::run(std::function<void(std::stop_token)> body, std::function<void()> finished)
{
    {
        std::lock_guard lock(mutex_);
        if (closing_)
            return;
        // A second run before loop takes the first overwrites the slot, so that earlier job and
        // its finished never run.
        waiting_ = Job {std::move(body), std::move(finished), std::stop_source()};
        if (!thread_.joinable())
            thread_ = std::thread([this] { loop(); });
    }
    ready_.notify_one();
}

void WorkerThread::requestStop()
{
    std::lock_guard lock(mutex_);
    current_.request_stop();
    if (waiting_)
        waiting_->stop.request_stop();
}

void WorkerThread::shutdown()
{
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        waiting_.reset();
        current_.request_stop();
    }
    ready_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void WorkerThread::loop()
{
    lowerCallingThreadPriority(priority_);
    for (;;) {
        Job job;
        std::stop_token token;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return closing_ || waiting_.has_value(); });
            if (closing_)
                return;
            job = std::move(*waiting_);
            waiting_.reset();
            current_ = job.stop;
            token = current_.get_token();
        }
        job.body(token);
        if (job.finished)
            job.finished();
    }
}

} // namespace ambrel
