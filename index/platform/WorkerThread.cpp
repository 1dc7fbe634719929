#include "index/platform/WorkerThread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ambrel {
namespace {

// From the kernel's ioprio interface, which glibc does not wrap.
constexpr int ioprioWhoProcess = 1;
constexpr int ioprioClassShift = 13;
constexpr int ioprioClassBestEffort = 2;
constexpr int ioprioClassIdle = 3;

} // namespace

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

void WorkerThread::lowerPriority() const
{
    // On Linux both calls apply to the calling thread alone when given 0.
    const bool background = priority_ == Priority::background;
    setpriority(PRIO_PROCESS, 0, background ? 19 : 10);
    const int ioprio = background ? (ioprioClassIdle << ioprioClassShift)
                                  : (ioprioClassBestEffort << ioprioClassShift) | 7;
    syscall(SYS_ioprio_set, ioprioWhoProcess, 0, ioprio);
}

void WorkerThread::loop()
{
    lowerPriority();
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
