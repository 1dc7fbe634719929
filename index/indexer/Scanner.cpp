#include "index/indexer/Scanner.h"

#include "index/platform/MetadataReader.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ambrel {
namespace {

struct DirectoryCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

struct Walk {
    const std::set<std::string>& excluded;
    const Scanner::Visit& visit;
    const Scanner::UnchangedTest& unchanged;

    // Walks the open folder `fd` (taking ownership) whose path is `path`.
    void folder(int fd, const std::string& path) const
    {
        const Directory dir(fdopendir(fd));
        if (!dir) {
            close(fd);
            return;
        }
        // One buffer for every child path: most children are unchanged files that need no
        // path of their own.
        std::string childPath = path == "/" ? path : path + "/";
        const std::size_t prefixLength = childPath.size();
        const int dirFd = dirfd(dir.get());
        while (const dirent* entry = readdir(dir.get())) {
            const char* name = entry->d_name;
            if (name[0] == '.')
                continue; // hidden, and "." and ".."
            struct statx status { };
            if (!MetadataReader::readStatus(dirFd, name, status))
                continue;
            childPath.resize(prefixLength);
            childPath += name;
            if (unchanged && S_ISREG(status.stx_mode) && (status.stx_mask & STATX_MTIME)
                && unchanged(childPath, MetadataReader::seconds(status.stx_mtime),
                    static_cast<std::int64_t>(status.stx_size)))
                continue;
            auto values = MetadataReader::valuesOf(status, name);
            if (values.isDirectory.value_or(false) && !values.isPackage.value_or(false)) {
                if (excluded.contains(*values.name))
                    continue;
                const int child
                    = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (child >= 0)
                    folder(child, std::string(childPath));
                continue;
            }
            MetadataReader::addContentType(values, dirFd, name);
            if (auto record = MetadataReader::read(childPath, values))
                visit(std::move(*record));
        }
    }
};

} // namespace

void Scanner::scan(const std::string& root, const std::set<std::string>& excluded,
    const Visit& visit, const UnchangedTest& unchanged)
{
    const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    std::string path = root;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    Walk {excluded, visit, unchanged}.folder(fd, path);
}

bool Scanner::isExcluded(std::string_view relativePath, const std::set<std::string>& excluded)
{
    while (!relativePath.empty()) {
        const std::size_t slash = relativePath.find('/');
        const std::string_view piece = relativePath.substr(0, slash);
        relativePath
            = slash == std::string_view::npos ? std::string_view() : relativePath.substr(slash + 1);
        if (piece.empty())
            continue;
        if (piece.front() == '.' || excluded.contains(std::string(piece)))
            return true;
    }
    return false;
}

} // namespace ambrel
