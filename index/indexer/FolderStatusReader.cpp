#include "index/indexer/FolderStatusReader.h"

#include "index/platform/MetadataReader.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace ambrel {
namespace {

// Names a thread takes at a time: neighbours in the listing share the folder's blocks, and a
// chunk keeps the threads' turns at the lock rare.
constexpr std::size_t chunkSize = 32;

} // namespace

FolderStatusReader::FolderStatusReader(std::size_t helpers)
    : helpers_(helpers)
{
}

FolderStatusReader::~FolderStatusReader()
{
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void FolderStatusReader::start(
    int folderFd, std::span<const std::string> names, std::vector<Status>& statuses)
{
    statuses.assign(names.size(), Status {});
    const Job job {folderFd, names.data(), statuses.data(), names.size()};
    if (names.size() <= chunkSize) {
        readRange(job, 0, names.size());
        return;
    }
    if (!started_)
        startHelpers();
    {
        const std::lock_guard lock(mutex_);
        job_ = job;
        next_ = 0;
    }
    wake_.notify_all();
}

void FolderStatusReader::wait()
{
    std::unique_lock lock(mutex_);
    work(lock);
    idle_.wait(lock, [this] { return working_ == 0; });
    job_ = {};
    next_ = 0;
}

void FolderStatusReader::startHelpers()
{
    started_ = true;
    // A thread takes the nice value and I/O priority of the thread that starts it.
    try {
        while (threads_.size() < helpers_)
            threads_.emplace_back([this] { help(); });
    } catch (const std::system_error&) {
        // No thread to spare: the ones started share the reads, or the caller reads alone.
    }
}

void FolderStatusReader::help()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return ending_ || next_ < job_.count; });
        if (ending_)
            return;
        ++working_;
        work(lock);
        if (--working_ == 0)
            idle_.notify_all();
    }
}

void FolderStatusReader::work(std::unique_lock<std::mutex>& lock)
{
    while (next_ < job_.count) {
        const Job job = job_;
        const std::size_t first = next_;
        next_ = std::min(job.count, first + chunkSize);
        const std::size_t last = next_;
        lock.unlock();
        readRange(job, first, last);
        lock.lock();
    }
}

void FolderStatusReader::readRange(const Job& job, std::size_t first, std::size_t last)
{
    for (std::size_t i = first; i < last; ++i) {
        Status& status = job.statuses[i];
        if (!MetadataReader::readStatus(job.folderFd, job.names[i].c_str(), status.status))
            status.error = errno;
    }
}

} // namespace ambrel
