/*
 * Opens a user's file read-only through openQuietly, which tries O_NOATIME first and plainly
 * reopens on EPERM. Both constructors go through open(), which opens non-blocking so a FIFO cannot
 * stall the open, keeps the descriptor only for a regular file, then switches reads back to
 * blocking. size, readPrefix and map all work on that one descriptor, and the destructor unmaps
 * and closes what they left.
 */
#include "index/platform/QuietFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ambrel {
namespace {

int openQuietly(int directoryFd, const char* path, int flags)
{
    const int fd = ::openat(directoryFd, path, flags | O_NOATIME);
    if (fd < 0 && errno == EPERM)
        return ::openat(directoryFd, path, flags); // O_NOATIME needs ownership of the file
    return fd;
}

} // namespace

QuietFile::QuietFile(const std::string& path)
{
    open(AT_FDCWD, path.c_str(), 0);
}

QuietFile::QuietFile(int directoryFd, const std::string& pathOrName)
{
    open(directoryFd, pathOrName.c_str(), O_NOFOLLOW);
}

void QuietFile::open(int directoryFd, const char* path, int extraFlags)
{
    fd_ = openQuietly(directoryFd, path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | extraFlags);
    if (fd_ < 0)
        return;
    struct stat st { };
    // The type is checked on the open descriptor, so it is that of the file actually opened and
    // not of whatever the path names later.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

QuietFile::~QuietFile()
{
    if (mapping_)
        ::munmap(mapping_, mappedSize_);
    if (fd_ >= 0)
        ::close(fd_);
}

std::int64_t QuietFile::size() const
{
    struct stat st { };
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return -1;
    return st.st_size;
}

std::optional<std::string> QuietFile::readPrefix(std::size_t limit) const
{
    if (fd_ < 0)
        return std::nullopt;
    std::string data(limit, '\0');
    std::size_t done = 0;
    while (done < limit) {
        // pread at offset done leaves the descriptor's own offset untouched; a return of 0 is end
        // of file, so a file shorter than limit gives only its bytes.
        const ssize_t n = ::pread(fd_, data.data() + done, limit - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    data.resize(done);
    return data;
}

std::span<const std::uint8_t> QuietFile::map()
{
    // The first successful mapping is kept and returned again by later calls, with the size the
    // file had then.
    if (!mapping_) {
        const std::int64_t length = size();
        // An empty file or a failed size query maps nothing, as mmap rejects a length of 0.
        if (length <= 0)
            return {};
        void* address
            = ::mmap(nullptr, static_cast<std::size_t>(length), PROT_READ, MAP_PRIVATE, fd_, 0);
        if (address == MAP_FAILED)
            return {};
        mapping_ = address;
        mappedSize_ = static_cast<std::size_t>(length);
    }
    return {static_cast<const std::uint8_t*>(mapping_), mappedSize_};
}

int QuietFile::openFolder(int directoryFd, const std::string& pathOrName, bool followLink)
{
    return openQuietly(directoryFd, pathOrName.c_str(),
        O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
}

} // namespace ambrel
