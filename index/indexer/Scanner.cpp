#include "index/indexer/Scanner.h"

#include "index/indexer/FolderStatusReader.h"
#include "index/platform/MetadataReader.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <span>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace ambrel {
namespace {

// Folder descriptors the walk holds at most. Past that many, the shallowest folder gives its
// descriptor back and gets one again from its child ("..") when the walk returns to it, so a
// deep tree never runs the process out of descriptors.
constexpr std::size_t maxHeldFolders = 16;

// Threads that read a folder's attributes beside the walk, and the entries read at once (the
// attributes of two such stretches are held: half a megabyte).
constexpr std::size_t statusHelpers = 3;
constexpr std::size_t statusWindow = 1024;

struct DirectoryCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

// The entry no longer exists, or no longer is a folder: nothing is left there to read.
bool isGone(int error)
{
    return error == ENOENT || error == ENOTDIR || error == ELOOP;
}

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
};

struct Subfolder {
    std::string name;
    Identity identity; // as its listing saw it
};

struct Folder {
    std::string path;
    Identity identity;
    Directory dir; // empty while its descriptor is given back
    std::vector<Subfolder> subfolders; // to walk, in listing order
    std::size_t next = 0;
};

// Waits for the reader's read, when one runs, before what it reads into goes: a visit or a
// test that throws ends the walk in the middle of a folder.
struct StatusReadEnd {
    FolderStatusReader& reader;
    ~StatusReadEnd() { reader.wait(); }
};

class Walk {
public:
    Walk(const std::set<std::string>& excluded, const Scanner::Visit& visit,
        const Scanner::UnchangedTest& unchanged, const Scanner::Unreadable& unreadable)
        : excluded_(excluded)
        , visit_(visit)
        , unchanged_(unchanged)
        , unreadable_(unreadable)
    {
    }

    void run(std::string root)
    {
        while (root.size() > 1 && root.back() == '/')
            root.pop_back();
        const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat status { };
        if (fd < 0 || fstat(fd, &status) != 0) {
            const int error = errno;
            if (fd >= 0)
                close(fd);
            if (!isGone(error))
                report(root);
            return;
        }
        enter(std::move(root), {status.st_dev, status.st_ino}, fd);
        while (!stack_.empty()) {
            Folder& top = stack_.back();
            if (top.next == top.subfolders.size()) {
                leave();
                continue;
            }
            const Subfolder& sub = top.subfolders[top.next++];
            std::string path = top.path == "/" ? "/" + sub.name : top.path + "/" + sub.name;
            const int child = openHeld(dirfd(top.dir.get()), sub.name.c_str());
            if (child < 0) {
                if (!isGone(errno))
                    report(path);
                continue;
            }
            enter(std::move(path), sub.identity, child);
        }
    }

private:
    // Takes the open folder `fd` onto the stack and reads its entries.
    void enter(std::string path, Identity identity, int fd)
    {
        Directory dir(fdopendir(fd));
        if (!dir) {
            close(fd);
            report(path);
            return;
        }
        stack_.push_back({std::move(path), identity, std::move(dir), {}, 0});
        ++held_;
        while (held_ > maxHeldFolders && giveBackOne()) { }
        list(stack_.back());
    }

    // Visits the folder's files and notes its subfolders, in the byte order of their names;
    // the descriptor stays open for the subfolders.
    void list(Folder& folder)
    {
        // The listing comes in the file system's own order (a hash of the name on most). The
        // files are visited, and so written to the index, in path order instead: the index's
        // unique key on the path then takes each batch's rows at a few neighbouring places. In
        // hash order a batch from a folder of tens of thousands of files landed all over that
        // folder's part of the key, and every commit wrote a page of it per few rows (at
        // 1,000,000 files half of a first scan's page writes).
        DIR* dir = folder.dir.get();
        std::vector<std::string> names;
        bool failed = false;
        for (;;) {
            errno = 0;
            const dirent* entry = readdir(dir);
            if (!entry) {
                failed = errno != 0 && !isGone(errno);
                break;
            }
            if (entry->d_name[0] != '.') // hidden, and "." and ".."
                names.emplace_back(entry->d_name);
        }
        // One buffer for every child path: most children are unchanged files that need no
        // path of their own.
        std::string childPath = folder.path == "/" ? folder.path : folder.path + "/";
        const std::size_t prefixLength = childPath.size();
        const auto pathOf = [&](const std::string& name) -> const std::string& {
            childPath.resize(prefixLength);
            childPath += name;
            return childPath;
        };
        if (unchanged_) {
            listAgainstStored(folder, names, pathOf);
        } else {
            std::sort(names.begin(), names.end());
            for (const std::string& name : names) {
                struct statx status { };
                const std::string& path = pathOf(name);
                if (readStatus(folder, path, name, status))
                    take(folder, path, name, status);
            }
        }
        if (failed)
            report(folder.path);
    }

    // A scan that holds stored files reads the attributes in the listing's order and settles
    // the unchanged files at once: looking a name up in a large folder costs the kernel less in
    // the order it keeps them (a re-scan of 1,000,000 unchanged files spent most of its time in
    // those lookups, and about a tenth more of it in name order). The attributes of a stretch
    // of the listing are read on a few threads at once, then taken in the listing's order as if
    // read one by one. Only what is left is visited in name order, so the records come as they
    // would otherwise.
    template<typename PathOf>
    void listAgainstStored(Folder& folder, const std::vector<std::string>& names, PathOf& pathOf)
    {
        std::vector<std::size_t> left; // of names
        std::vector<struct statx> statuses; // of those, in the same order
        // The next stretch is read while the walk settles this one.
        std::vector<FolderStatusReader::Status> reading;
        std::vector<FolderStatusReader::Status> read;
        const auto startReading = [&](std::size_t start) {
            if (start < names.size())
                statusReader_.start(dirfd(folder.dir.get()),
                    std::span<const std::string>(names).subspan(
                        start, std::min(statusWindow, names.size() - start)),
                    reading);
        };
        const StatusReadEnd end {statusReader_};
        startReading(0);
        for (std::size_t start = 0; start < names.size(); start += statusWindow) {
            statusReader_.wait();
            std::swap(read, reading);
            startReading(start + statusWindow);
            for (std::size_t i = start; i < start + read.size(); ++i) {
                const FolderStatusReader::Status& status = read[i - start];
                const std::string& path = pathOf(names[i]);
                if (status.error != 0) {
                    if (!isGone(status.error))
                        report(path);
                    continue;
                }
                if (isUnchanged(path, status.status))
                    continue;
                left.push_back(i);
                statuses.push_back(status.status);
            }
        }
        std::vector<std::size_t> order(left.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return names[left[a]] < names[left[b]]; });
        for (const std::size_t i : order) {
            const std::string& path = pathOf(names[left[i]]);
            take(folder, path, names[left[i]], statuses[i]);
        }
    }

    // Reads the attributes of `name` in `folder` (whose path is `path`); false, after reporting
    // what is there but unreadable, when they cannot be read.
    bool readStatus(Folder& folder, const std::string& path, const std::string& name,
        struct statx& status) const
    {
        if (MetadataReader::readStatus(dirfd(folder.dir.get()), name.c_str(), status))
            return true;
        if (!isGone(errno))
            report(path);
        return false;
    }

    bool isUnchanged(const std::string& path, const struct statx& status) const
    {
        return S_ISREG(status.stx_mode) && (status.stx_mask & STATX_MTIME)
            && unchanged_(path, MetadataReader::seconds(status.stx_mtime),
                static_cast<std::int64_t>(status.stx_size));
    }

    // An entry whose attributes were read and that is not an unchanged file: a subfolder to
    // walk later, or a record to visit.
    void take(Folder& folder, const std::string& path, const std::string& name,
        const struct statx& status)
    {
        auto values = MetadataReader::valuesOf(status, name.c_str());
        if (values.isDirectory.value_or(false) && !values.isPackage.value_or(false)) {
            if (!excluded_.contains(*values.name))
                folder.subfolders.push_back(
                    {name, {makedev(status.stx_dev_major, status.stx_dev_minor), status.stx_ino}});
            return;
        }
        const int dirFd = dirfd(folder.dir.get());
        MetadataReader::addContentType(values, dirFd, name.c_str());
        if (auto record = MetadataReader::read(path, values))
            visit_(std::move(*record));
    }

    // Pops the finished top folder. Its parent, when it gave its descriptor back, takes one
    // again: the child's "..", else its path, checked to be the folder that was listed. A
    // parent with more to walk that cannot be reached again is reported.
    void leave()
    {
        Folder child = std::move(stack_.back());
        stack_.pop_back();
        if (child.dir)
            --held_;
        lowestHeld_ = std::min(lowestHeld_, stack_.size());
        if (stack_.empty() || stack_.back().dir)
            return;
        Folder& parent = stack_.back();
        int fd = child.dir ? openHeld(dirfd(child.dir.get()), "..") : -1;
        child.dir.reset();
        if (fd < 0)
            fd = openHeld(AT_FDCWD, parent.path.c_str(), 0);
        struct stat status { };
        if (fd >= 0 && fstat(fd, &status) == 0
            && Identity {status.st_dev, status.st_ino} == parent.identity)
            parent.dir.reset(fdopendir(fd));
        if (parent.dir) {
            ++held_;
            lowestHeld_ = stack_.size() - 1;
            return;
        }
        if (fd >= 0)
            close(fd);
        if (parent.next < parent.subfolders.size()) {
            report(parent.path);
            parent.next = parent.subfolders.size();
        }
    }

    // Opens a folder, by default without following a final symbolic link; when the process is
    // out of descriptors, gives held ones back and tries again.
    int openHeld(int at, const char* name, int follow = O_NOFOLLOW)
    {
        for (;;) {
            const int fd = openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | follow);
            if (fd >= 0 || (errno != EMFILE && errno != ENFILE) || !giveBackOne())
                return fd;
        }
    }

    // Closes the descriptor of the shallowest folder that holds one, never the top's (the
    // walk is reading or opening from it). False when there is none.
    bool giveBackOne()
    {
        while (lowestHeld_ + 1 < stack_.size() && !stack_[lowestHeld_].dir)
            ++lowestHeld_;
        if (lowestHeld_ + 1 >= stack_.size())
            return false;
        stack_[lowestHeld_].dir.reset();
        --held_;
        return true;
    }

    void report(const std::string& path) const
    {
        if (unreadable_)
            unreadable_(path);
    }

    const std::set<std::string>& excluded_;
    const Scanner::Visit& visit_;
    const Scanner::UnchangedTest& unchanged_;
    const Scanner::Unreadable& unreadable_;
    FolderStatusReader statusReader_ {statusHelpers};
    std::vector<Folder> stack_;
    std::size_t held_ = 0; // folders on the stack that hold a descriptor
    std::size_t lowestHeld_ = 0; // no folder below this index holds one
};

} // namespace

void Scanner::scan(const std::string& root, const std::set<std::string>& excluded,
    const Visit& visit, const UnchangedTest& unchanged, const Unreadable& unreadable)
{
    Walk(excluded, visit, unchanged, unreadable).run(root);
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
