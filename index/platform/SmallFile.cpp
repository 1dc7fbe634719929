/*
 * Reads a whole regular file in 64 KiB chunks after a non-blocking open, returning the contents
 * only when end of file came within maximumSize bytes.
 */
#include "index/platform/SmallFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ambrel {

std::optional<QByteArray> readSmallFile(const std::string& path, qint64 maximumSize)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> contents;
    struct stat status { };
    // The size test up front rejects a large file without reading it; the loop's own check catches
    // one that grows while read, and only a clean end of file (n == 0) keeps the bytes.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= maximumSize) {
        QByteArray bytes;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || bytes.size() + n > maximumSize) {
                if (n == 0)
                    contents = std::move(bytes);
                break;
            }
            bytes.append(buffer, n);
        }
    }
    ::close(fd);
    return contents;
}

} // namespace ambrel
