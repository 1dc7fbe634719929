#pragma once
// One thread that runs posted jobs one at a time, in the order they were posted. Jobs never
// overlap, so state touched only by jobs needs no lock of its own.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

namespace ambrel {

class SerialExecutor {
public:
    SerialExecutor();
    // Drops the jobs that have not started and waits for the running one.
    ~SerialExecutor();

    SerialExecutor(const SerialExecutor&) = delete;
    SerialExecutor& operator=(const SerialExecutor&) = delete;

    // Queues a job; never blocks. After shutdown() the job is dropped.
    void post(std::function<void()> job);

    // Queues a job and gives a future of its result.
    template<typename Function>
    auto submit(Function function) -> std::future<std::invoke_result_t<Function>>
    {
        using Result = std::invoke_result_t<Function>;
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(function));
        auto future = task->get_future();
        post([task] { (*task)(); });
        return future;
    }

    // True on the executor's own thread.
    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

    // Stops taking jobs, drops the waiting ones and joins the thread. Must not be called from
    // a job.
    void shutdown();

private:
    void loop();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    bool closing_ = false;
    std::thread thread_;
};

} // namespace ambrel
