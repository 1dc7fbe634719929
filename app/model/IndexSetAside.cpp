/*
 * Recognises an SQLite database by its first 16 bytes, and renames a database together with its
 * -wal and -shm files to a name that is not yet taken.
 */
#include "app/model/IndexSetAside.h"

#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace ambrel::IndexSetAside {

namespace {

// The first bytes of every SQLite database file.
constexpr std::string_view sqliteHeader {"SQLite format 3\0", 16};

// lstat does not follow links, so a dangling symlink still counts as taking a name.
bool exists(const std::string& path)
{
    struct stat status { };
    return ::lstat(path.c_str(), &status) == 0;
}

} // namespace

bool isSQLiteFile(const std::string& path)
{
    // O_NOFOLLOW makes a symlink at the path fail to open, and it is reported as not SQLite.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    char header[16] = {};
    const ssize_t read = ::read(fd, header, sizeof header);
    ::close(fd);
    // A file shorter than 16 bytes is not SQLite.
    return read == static_cast<ssize_t>(sizeof header)
        && std::string_view(header, sizeof header) == sqliteHeader;
}

std::string setAside(const std::string& path, const std::string& time)
{
    const std::string stem = path + ".broken-" + time;
    std::string base = stem;
    // A base is taken if any of its three names exists. For example, when the stem is taken the
    // next try is the stem plus "-2", then "-3".
    for (int attempt = 2; exists(base) || exists(base + "-wal") || exists(base + "-shm"); ++attempt)
        base = stem + "-" + std::to_string(attempt);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::string from = path + suffix;
        // RENAME_NOREPLACE: a file that appeared at the new name meanwhile stays as it is.
        if (exists(from))
            ::renameat2(
                AT_FDCWD, from.c_str(), AT_FDCWD, (base + suffix).c_str(), RENAME_NOREPLACE);
    }
    return base;
}

} // namespace ambrel::IndexSetAside
