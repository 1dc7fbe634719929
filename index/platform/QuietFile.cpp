#include "index/platform/QuietFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ambrel {

QuietFile::QuietFile(const std::string& path)
{
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    fd_ = ::open(path.c_str(), flags | O_NOATIME);
    if (fd_ < 0 && errno == EPERM)
        fd_ = ::open(path.c_str(), flags); // O_NOATIME needs ownership of the file
    if (fd_ < 0)
        return;
    struct stat st { };
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        // FIFOs and devices could block or never end: only regular files are read.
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

std::string QuietFile::readPrefix(std::size_t limit) const
{
    std::string data;
    if (fd_ < 0)
        return data;
    data.resize(limit);
    std::size_t done = 0;
    while (done < limit) {
        const ssize_t n = ::pread(fd_, data.data() + done, limit - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    data.resize(done);
    return data;
}

std::span<const std::uint8_t> QuietFile::map()
{
    if (!mapping_) {
        const std::int64_t length = size();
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

} // namespace ambrel
