#include "index/tidy/WorkerPool.h"

#include "index/platform/UsableCpus.h"

#include <algorithm>
#include <system_error>

namespace ambrel {

WorkerPool::WorkerPool(unsigned maximumThreads, std::optional<ThreadPriority> priority)
    : maximumThreads_(std::max(1u, maximumThreads))
    , priority_(priority)
{
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    crewAdded_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

WorkerPool& WorkerPool::shared()
{
    // Never destroyed: its threads end with the process. Joining them at exit would come after
    // the libraries their tasks use (the hasher's) had cleaned up their per-thread state, and
    // would wait for any run still going on another thread.
    static WorkerPool* const pool = new WorkerPool(UsableCpus::count(), ThreadPriority::utility);
    return *pool;
}

std::size_t WorkerPool::grow(std::size_t wanted)
{
    wanted = std::min<std::size_t>(wanted, maximumThreads_);
    while (threads_.size() < wanted) {
        try {
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // Fewer threads do the same work; without any there is nobody to do it.
            if (threads_.empty())
                throw;
            break;
        }
    }
    return threads_.size();
}

void WorkerPool::work()
{
    if (priority_)
        lowerCallingThreadPriority(*priority_);
    std::unique_lock lock(mutex_);
    for (;;) {
        crewAdded_.wait(lock, [this] { return ending_ || !crews_.empty(); });
        if (crews_.empty())
            return;
        Crew& crew = *crews_.front();
        if (--crew.waiting_ == 0)
            crews_.pop_front();
        ++crew.running_;
        const bool moreWaiting = !crews_.empty();
        lock.unlock();
        // Each thread woken wakes the next, so the one starting a crew does not wait for the
        // wake-ups of all its copies.
        if (moreWaiting)
            crewAdded_.notify_one();
        crew.task_();
        lock.lock();
        // The crew may end as soon as its last copy is counted out: nothing of it is touched
        // after the notification, which is given under the lock it waits with.
        if (--crew.running_ == 0 && crew.waiting_ == 0)
            crew.returned_.notify_all();
    }
}

WorkerPool::Crew::Crew(WorkerPool& pool, unsigned copies, std::function<void()> task)
    : pool_(pool)
    , task_(std::move(task))
{
    if (copies == 0)
        return;
    {
        std::lock_guard lock(pool_.mutex_);
        pool_.grow(copies);
        waiting_ = copies;
        pool_.crews_.push_back(this);
    }
    pool_.crewAdded_.notify_one();
}

void WorkerPool::Crew::finish()
{
    std::unique_lock lock(pool_.mutex_);
    if (waiting_ > 0) {
        waiting_ = 0;
        std::erase(pool_.crews_, this);
    }
    returned_.wait(lock, [this] { return running_ == 0; });
}

} // namespace ambrel
