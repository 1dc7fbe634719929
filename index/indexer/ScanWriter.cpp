/*
 * Runs handed-over jobs one at a time on a thread started by the first write. The producer calls
 * and the loop share one mutex and one condition variable. A job's exception is stored, drops the
 * waiting jobs, and is rethrown to the next caller.
 */
#include "index/indexer/ScanWriter.h"

#include <utility>

namespace ambrel {

// A capacity of 0 becomes 1, or else enqueue would wait forever.
ScanWriter::ScanWriter(std::size_t capacity)
    : capacity_(capacity == 0 ? 1 : capacity)
{
}

ScanWriter::~ScanWriter()
{
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        // The loop checks closing_ only between jobs, so a running job finishes before the join.
        waiting_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void ScanWriter::write(std::function<void()> job)
{
    std::unique_lock lock(mutex_);
    rethrowFailure();
    if (!thread_.joinable())
        thread_ = std::thread([this] { loop(); });
    enqueue(std::move(job), lock);
}

void ScanWriter::then(std::function<void()> step)
{
    std::unique_lock lock(mutex_);
    rethrowFailure();
    // With nothing waiting or running, the step cannot overtake a job. It runs outside the lock so
    // it may itself call write().
    if (waiting_.empty() && !running_) {
        lock.unlock();
        step();
        return;
    }
    enqueue(std::move(step), lock);
}

void ScanWriter::finish()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return failure_ || (waiting_.empty() && !running_); });
    rethrowFailure();
}

void ScanWriter::enqueue(std::function<void()> job, std::unique_lock<std::mutex>& lock)
{
    // A failure also ends the wait, so a blocked producer throws instead of waiting.
    changed_.wait(lock, [this] { return failure_ || waiting_.size() < capacity_; });
    rethrowFailure();
    waiting_.push_back(std::move(job));
    lock.unlock();
    changed_.notify_all();
}

void ScanWriter::rethrowFailure()
{
    if (failure_)
        std::rethrow_exception(failure_);
}

void ScanWriter::loop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
        if (closing_)
            return;
        std::function<void()> job = std::move(waiting_.front());
        waiting_.pop_front();
        // This is set before unlocking, so then() and finish() never see an empty queue while a
        // job still runs.
        running_ = true;
        lock.unlock();
        changed_.notify_all();
        std::exception_ptr failure;
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        running_ = false;
        if (failure) {
            failure_ = failure;
            // The waiting jobs are dropped, so no later job runs and finish() wakes at once.
            waiting_.clear();
        }
        changed_.notify_all();
    }
}

} // namespace ambrel
