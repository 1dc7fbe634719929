#pragma once
// Small helpers for tests that build real file trees in a temporary folder. Paths are raw bytes,
// as the engine sees them.

#include <QTest>

#include <algorithm>
#include <vector>

#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ambrel::test {

// Creates (or replaces) a file with these bytes, making missing parent folders.
inline bool writeFile(const std::string& path, const std::string& bytes = {})
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written
        = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return close(fd) == 0 && written;
}

inline bool makeFolder(const std::string& path)
{
    return writeFile(path + "/.keep") && unlink((path + "/.keep").c_str()) == 0;
}

// Sets the modification time, in seconds since 1970, without following a symbolic link.
inline bool setModified(const std::string& path, double seconds)
{
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = static_cast<long>((seconds - static_cast<double>(times[1].tv_sec)) * 1e9);
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// The paths of `relative` below `root`, sorted.
inline std::vector<std::string> under(const std::string& root, std::vector<std::string> relative)
{
    for (auto& path : relative)
        path = root + "/" + path;
    std::sort(relative.begin(), relative.end());
    return relative;
}

// Removes a tree whatever bytes its names hold (QDir cannot remove names that are not UTF-8).
inline void removeTree(const std::string& path)
{
    nftw(
        path.c_str(),
        [](const char* item, const struct stat*, int, FTW*) { return std::remove(item); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

// Removes its tree when it goes out of scope.
struct TreeRemover {
    std::string path;
    ~TreeRemover() { removeTree(path); }
};

} // namespace ambrel::test
