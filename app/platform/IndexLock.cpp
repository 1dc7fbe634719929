#include "app/platform/IndexLock.h"

#include "index/store/IndexStore.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <signal.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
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

// Whether a process of that id runs (one of another user's too).
bool isAlive(pid_t process)
{
    return process > 0 && (::kill(process, 0) == 0 || errno == EPERM);
}

// Whether `path` still names the file open at `fd`: a holder that let go removed it, and
// another launch may have made a new one since.
bool namesOpenFile(const std::string& path, int fd)
{
    struct stat open { };
    struct stat named { };
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0
        && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

std::string realPath(const std::string& path)
{
    const std::unique_ptr<char, decltype(&std::free)> real(
        ::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

// The file `path` leads to, as SQLite opens it: every symbolic link followed, of its folders
// and of the file itself, also a link to a file not made yet (by hand: the system follows
// only links to files that exist). What cannot be followed is kept as it is.
std::string resolvedIndexPath(const std::string& path)
{
    std::filesystem::path current(path);
    for (int links = 0; links < 40; ++links) {
        if (std::string real = realPath(current); !real.empty())
            return real;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target);
        if (length > 0 && std::size_t(length) < sizeof target) {
            current = current.parent_path() / std::string_view(target, std::size_t(length));
            continue;
        }
        const std::filesystem::path folder
            = current.has_parent_path() ? current.parent_path() : std::filesystem::path(".");
        if (std::string real = realPath(folder); !real.empty())
            return (std::filesystem::path(real) / current.filename()).string();
        break;
    }
    return current.string();
}

} // namespace

IndexLock::IndexLock(const std::string& indexPath, const std::function<void()>& beforeLocking)
{
    // No file named: the index's own open says so.
    if (indexPath.empty())
        return;
    try {
        IndexStore::createFolderFor(indexPath);
    } catch (const std::exception& error) {
        message_
            = std::string("cannot make the lock file ") + pathFor(indexPath) + ": " + error.what();
        return;
    }
    path_ = pathFor(indexPath);
    // A holder removes the file as it lets go, while it still holds the lock: the lock taken
    // counts only while the path names the file it was taken on, else it is taken again on
    // what the path names now. Each round is another launch letting go; a few hundred of them
    // meanwhile are not a desktop's.
    for (int round = 0; round < 1000; ++round) {
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            message_ = "cannot open the lock file " + path_ + ": " + std::strerror(errno);
            return;
        }
        if (beforeLocking)
            beforeLocking();
        int result = 0;
        do
            result = ::flock(fd_, LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);
        const int error = errno;
        if (result != 0 && error != EWOULDBLOCK) {
            message_ = "cannot lock " + path_ + ": " + std::strerror(error);
            break;
        }
        if (!namesOpenFile(path_, fd_)) {
            ::close(fd_);
            fd_ = -1;
            continue;
        }
        if (result == 0) {
            state_ = State::held;
            writeHolder(fd_);
            return;
        }
        state_ = State::taken;
        // The id is of the process that held the file before when the holder has not written
        // its own yet: named only while it runs.
        holder_ = readHolder(fd_);
        if (!isAlive(holder_))
            holder_ = 0;
        message_ = "Ambrel is already running";
        if (holder_ > 0)
            message_ += " (process " + std::to_string(holder_) + ")";
        message_ += " with the index at " + indexPath + ".";
        break;
    }
    if (state_ == State::unavailable && message_.empty())
        message_ = "cannot lock " + path_ + ": it is made and removed again all the time";
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

IndexLock::~IndexLock()
{
    if (fd_ < 0)
        return;
    if (namesOpenFile(path_, fd_))
        ::unlink(path_.c_str());
    ::close(fd_);
}

std::string IndexLock::pathFor(const std::string& indexPath)
{
    return resolvedIndexPath(indexPath) + ".lock";
}

} // namespace ambrel
