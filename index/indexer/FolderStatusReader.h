#pragma once
// Reads the attributes of many entries of one folder on a few threads at once. A re-scan of an
// unchanged home with cold caches spends most of its time in the kernel, looking names up in
// large folders and reading their inodes, one entry after another; several entries read at
// once keep more processors and more of the disk's queue busy. The attributes come back in the
// order of the names, so what the caller does with them is exactly what it would do had it read
// them one by one.
// The helper threads start on the first read large enough to share, from the calling thread,
// whose CPU and I/O priority they take with them; they end with the reader. One caller at a
// time.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <span>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace ambrel {

class FolderStatusReader {
public:
    struct Status {
        struct statx status { };
        int error = 0; // of a read that failed, else 0
    };

    // At most `helpers` threads beside the caller's.
    explicit FolderStatusReader(std::size_t helpers);
    ~FolderStatusReader();
    FolderStatusReader(const FolderStatusReader&) = delete;
    FolderStatusReader& operator=(const FolderStatusReader&) = delete;

    // Reads the attributes of each name in the folder `folderFd` (a symbolic link's own) into
    // `statuses`, one per name in the same order; returns when all are read.
    void read(int folderFd, std::span<const std::string> names, std::vector<Status>& statuses)
    {
        start(folderFd, names, statuses);
        wait();
    }
    // The same in two steps: start returns at once (a read of few names ends first) and wait,
    // on which the caller helps, when all are read. The folder, names and statuses stay until
    // then; one read at a time.
    void start(int folderFd, std::span<const std::string> names, std::vector<Status>& statuses);
    void wait();

private:
    struct Job {
        int folderFd = -1;
        const std::string* names = nullptr;
        Status* statuses = nullptr;
        std::size_t count = 0;
    };

    void startHelpers();
    void help();
    // Takes chunks of the job and reads them until none is left; `lock` holds mutex_.
    void work(std::unique_lock<std::mutex>& lock);
    static void readRange(const Job& job, std::size_t first, std::size_t last);

    const std::size_t helpers_;
    std::vector<std::thread> threads_;
    bool started_ = false;
    std::mutex mutex_;
    std::condition_variable wake_; // a job, or the end
    std::condition_variable idle_; // no helper works on a job
    Job job_; // under mutex_
    std::size_t next_ = 0; // first name no thread took yet, under mutex_
    std::size_t working_ = 0; // helpers between taking a chunk and being done, under mutex_
    bool ending_ = false; // under mutex_
};

} // namespace ambrel
