#pragma once
// A long-lived thread for background work at lowered CPU and I/O priority. It runs one body at a
// time; each run gets its own stop token, so a cancelled run does not cancel the next one.

#include "index/platform/ThreadPriority.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace ambrel {

class WorkerThread {
public:
    using Priority = ThreadPriority;

    explicit WorkerThread(Priority priority);
    // Cancels the running body, waits for it and joins.
    ~WorkerThread();

    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs `body` on the thread, then `finished` on the same thread. The thread is started on
    // first use. A run given while another is running waits for it.
    void run(std::function<void(std::stop_token)> body, std::function<void()> finished);

    // Asks the running body, and one given but not yet started, to stop at their next check.
    void requestStop();

    // Cancels the running body, drops a waiting one and joins; later runs are ignored.
    void shutdown();

private:
    struct Job {
        std::function<void(std::stop_token)> body;
        std::function<void()> finished;
        std::stop_source stop; // its own, so a stop asked before it starts still reaches it
    };

    void loop();

    const Priority priority_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::optional<Job> waiting_;
    std::stop_source current_;
    bool closing_ = false;
    std::thread thread_;
};

} // namespace ambrel
