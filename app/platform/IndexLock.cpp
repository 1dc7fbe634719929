#include "app/platform/IndexLock.h"

#include "index/store/IndexStore.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <unistd.h>

namespace ambrel {

namespace {

// The process id a holder wrote into the file; 0 when there is none.
pid_t readHolder(int fd)
{
    char text[32] = {};
    const ssize_t read = ::pread(fd, text, sizeof text - 1, 0);
    if (read <= 0)
        return 0;
    long value = 0;
    for (const char c : std::string_view(text, std::size_t(read))) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > 1'000'000'000)
            return 0;
    }
    return pid_t(value);
}

// Writes this process's id; when that fails, only the later launch's message lacks it.
void writeHolder(int fd)
{
    const std::string text = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0)
        return;
    const ssize_t written = ::pwrite(fd, text.data(), text.size(), 0);
    static_cast<void>(written);
}

} // namespace

IndexLock::IndexLock(const std::string& indexPath)
{
    // No file named: the index's own open says so.
    if (indexPath.empty())
        return;
    const std::string path = pathFor(indexPath);
    try {
        IndexStore::createFolderFor(indexPath);
    } catch (const std::exception& error) {
        message_ = std::string("cannot make the lock file ") + path + ": " + error.what();
        return;
    }
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        message_ = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return;
    }
    int result = 0;
    do
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0) {
        state_ = State::held;
        writeHolder(fd_);
        return;
    }
    if (errno != EWOULDBLOCK) {
        message_ = "cannot lock " + path + ": " + std::strerror(errno);
        ::close(fd_);
        fd_ = -1;
        return;
    }
    state_ = State::taken;
    holder_ = readHolder(fd_);
    ::close(fd_);
    fd_ = -1;
    message_ = "Ambrel is already running";
    if (holder_ > 0)
        message_ += " (process " + std::to_string(holder_) + ")";
    message_ += " with the index at " + indexPath + ".";
}

IndexLock::~IndexLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::string IndexLock::pathFor(const std::string& indexPath)
{
    return indexPath + ".lock";
}

} // namespace ambrel
