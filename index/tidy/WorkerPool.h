#pragma once
// Threads kept for the life of the process, so that work which needs several threads for a few
// milliseconds (a finder run whose files all have trusted digests) does not pay for starting
// and ending them each time: on a virtual machine that costs about as much as the work itself.

#include "index/platform/ThreadPriority.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ambrel {

class WorkerPool {
public:
    // At most `maximumThreads` threads, each started the first time a crew needs it, and
    // lowered to `priority` when given.
    explicit WorkerPool(
        unsigned maximumThreads, std::optional<ThreadPriority> priority = std::nullopt);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    // Waits for the threads to end; no crew may be left.
    ~WorkerPool();

    // The process's pool, of one thread per CPU the process may use, kept until the process
    // ends. Its threads run at utility priority: hashing a library's files while the window
    // shows how far it has come, a thread per processor at the interface thread's priority kept
    // that thread waiting for a processor.
    static WorkerPool& shared();

    // Up to `copies` runs of one task, each on a pool thread as one comes free; the copies that
    // start run at once. Ending the crew (its destructor or `finish`) withdraws the copies no
    // thread has started yet and waits for the others to return, so the task may use whatever
    // the caller holds while the crew lives. Throws std::system_error when the pool has no
    // thread and none can be started; with fewer threads than copies, fewer copies run at once.
    class Crew {
    public:
        Crew(WorkerPool& pool, unsigned copies, std::function<void()> task);
        Crew(const Crew&) = delete;
        Crew& operator=(const Crew&) = delete;
        ~Crew() { finish(); }

        void finish();

    private:
        friend class WorkerPool;
        WorkerPool& pool_;
        std::function<void()> task_;
        unsigned waiting_ = 0; // copies no thread has taken yet
        unsigned running_ = 0;
        std::condition_variable returned_;
    };

private:
    void work();
    // Starts threads up to `wanted` (within the maximum); the number there are.
    std::size_t grow(std::size_t wanted);

    const unsigned maximumThreads_;
    const std::optional<ThreadPriority> priority_;
    std::mutex mutex_;
    std::condition_variable crewAdded_;
    std::deque<Crew*> crews_; // those with copies waiting, in the order they came
    std::vector<std::thread> threads_;
    bool ending_ = false;
};

} // namespace ambrel
