#pragma once
// The writes of one scan, made on a thread of their own while the walk goes on: the walk hands
// over a batch and goes on reading the next folder's entries while the batch is written. Jobs
// run one at a time in the order handed over. At most `capacity` wait, so a walk faster than
// its writes waits for them and the memory held stays flat. Once a job fails, no later one
// runs, and the walk learns of the failure at its next handover.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace ambrel {

class ScanWriter {
public:
    explicit ScanWriter(std::size_t capacity = 3);
    // Drops the jobs that wait, lets the running one end, and joins: a scan cut short leaves
    // every batch either whole or unwritten.
    ~ScanWriter();

    ScanWriter(const ScanWriter&) = delete;
    ScanWriter& operator=(const ScanWriter&) = delete;

    // Hands a job to the writer's thread, which starts on first use; waits while `capacity`
    // jobs wait. Throws what an earlier job threw, and then takes no job.
    void write(std::function<void()> job);

    // Runs `step` once every job handed over before it has run: right away on the caller's
    // thread when none is left, else on the writer's thread after them. Throws as write().
    void then(std::function<void()> step);

    // Waits until every job handed over has run. Throws what one of them threw.
    void finish();

private:
    void enqueue(std::function<void()> job, std::unique_lock<std::mutex>& lock);
    void rethrowFailure();
    void loop();

    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> waiting_;
    bool running_ = false; // a job is running on the writer's thread
    bool closing_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

} // namespace ambrel
