#include "index/store/DeferredIndexLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace ambrel {

DeferredIndexLock::DeferredIndexLock(const std::string& databasePath)
    : path_(databasePath + "-scan")
{
}

DeferredIndexLock::~DeferredIndexLock()
{
    release();
}

bool DeferredIndexLock::open()
{
    if (fd_ < 0)
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    return fd_ >= 0;
}

bool DeferredIndexLock::take(int operation)
{
    int result = 0;
    while ((result = ::flock(fd_, operation | LOCK_NB)) != 0 && errno == EINTR) { }
    return result == 0;
}

bool DeferredIndexLock::holdForScan(std::chrono::milliseconds patience)
{
    // An open's build ends within the database's own busy wait; past it, the scan's first
    // write would fail as well.
    if (!open())
        return false;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!take(LOCK_SH)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            release();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool DeferredIndexLock::holdToBuild()
{
    // Where the file cannot be made, no scan holds anything by it either.
    if (!open() || take(LOCK_EX))
        return true;
    release();
    return false;
}

void DeferredIndexLock::release()
{
    if (fd_ >= 0)
        ::close(fd_); // lets go of the lock
    fd_ = -1;
}

} // namespace ambrel
