/*
 * Keeps a two-way map between inotify watch descriptors and the paths of the directories below
 * each root, and turns raw event buffers into FileWatcher events while keeping that map current.
 * addTree walks a tree and adds watches, removeTree drops a directory's subtree, and translateOne
 * applies one event to both maps before emitting a plain, must-rescan or new-folder event. When a
 * root hits the watch limit its index goes into uncovered_; when it vanishes, into missing_. The
 * retry methods rebuild those roots' watches and emit must-rescan events. Every watch call goes
 * through calls_, so no descriptor is opened here.
 */
#include "index/platform/InotifyWatchTree.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ambrel {
namespace {

std::string joinPath(const std::string& directory, const std::string& name)
{
    // Keeps the root from giving "//name": "/" and "etc" give "/etc", while "/home" and "a" give
    // "/home/a".
    return directory == "/" ? "/" + name : directory + "/" + name;
}

std::string withoutTrailingSlash(std::string path)
{
    // Roots are later compared to watched paths by string equality, so "/data//" must become
    // "/data"; a lone "/" is kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::vector<std::string> normalizedRoots(std::vector<std::string> roots)
{
    for (auto& root : roots)
        root = withoutTrailingSlash(std::move(root));
    return roots;
}

bool isAtOrBelow(const std::string& path, const std::string& directory)
{
    // Below "/", every absolute path counts.
    if (directory == "/")
        return !path.empty() && path.front() == '/';
    // The character after the prefix must be '/' or absent, so "/home/ab" is not below "/home/a".
    return path.size() >= directory.size() && path.compare(0, directory.size(), directory) == 0
        && (path.size() == directory.size() || path[directory.size()] == '/');
}

bool exists(const std::string& path)
{
    struct stat status { };
    return stat(path.c_str(), &status) == 0;
}

// The subdirectories of `directory`, without following symbolic links.
std::vector<std::string> subdirectoryNames(const std::string& directory)
{
    std::vector<std::string> names;
    // O_NOFOLLOW keeps a link to a directory from being opened. Once fdopendir succeeds, the DIR
    // owns fd and closedir closes it; on failure it is closed here.
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return names;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        bool isDirectory = entry->d_type == DT_DIR;
        // Some file systems leave the type unknown; fstatat without following links decides, so
        // links to directories are skipped.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status { };
            isDirectory
                = fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
        }
        if (isDirectory)
            names.emplace_back(name);
    }
    closedir(dir);
    return names;
}

} // namespace

// IN_ONLYDIR and IN_DONT_FOLLOW make adding a watch fail on anything but a real directory;
// IN_EXCL_UNLINK stops events for children already unlinked.
const std::uint32_t InotifyWatchTree::watchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE
    | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR
    | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

InotifyWatchTree::InotifyWatchTree(
    std::vector<std::string> roots, Calls calls, FileWatcher::DirectoryFilter watchDirectory)
    : roots_(normalizedRoots(std::move(roots)))
    , calls_(std::move(calls))
    , watchDirectory_(std::move(watchDirectory))
{
}

void InotifyWatchTree::watchAll()
{
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        // A root counts as uncovered if the walk hit the limit or the root itself got no watch. It
        // counts as missing only if it got no watch and does not exist; each pass settles that
        // afresh.
        const bool complete = addTree(roots_[i]);
        const bool watched = watchOfPath_.contains(roots_[i]);
        if (!complete || !watched)
            uncovered_.insert(i);
        missing_.erase(i);
        if (!watched && !exists(roots_[i]))
            missing_.insert(i);
    }
}

std::string InotifyWatchTree::pathOfWatch(int watch) const
{
    const auto found = pathOfWatch_.find(watch);
    return found == pathOfWatch_.end() ? std::string() : found->second;
}

bool InotifyWatchTree::addTree(const std::string& directory)
{
    // Walks depth first with an explicit stack of paths.
    std::vector<std::string> pending {directory};
    while (!pending.empty()) {
        const std::string path = std::move(pending.back());
        pending.pop_back();
        const int watch = calls_.addWatch(path, watchMask);
        // The watch limit ends the whole walk, leaving the rest of the tree unwatched; other
        // errors skip just that one directory.
        if (watch == -ENOSPC) {
            markUncovered(path);
            return false;
        }
        if (watch < 0)
            continue; // gone, unreadable or not a directory any more: nothing to watch
        const auto known = pathOfWatch_.find(watch);
        if (known != pathOfWatch_.end() && known->second != path)
            continue; // the same directory reached twice (a bind mount): never loop
        pathOfWatch_[watch] = path;
        watchOfPath_[path] = watch;
        for (const auto& name : subdirectoryNames(path)) {
            std::string child = joinPath(path, name);
            // A directory the filter refuses is never queued, so none of its subtree gets a watch.
            if (!watchDirectory_ || watchDirectory_(child, name))
                pending.push_back(std::move(child));
        }
    }
    return true;
}

void InotifyWatchTree::removeTree(const std::string& directory)
{
    // The directory itself, then every path that continues it with "/": those sort in
    // [directory + "/", directory + "0"), as "0" is the character after "/".
    std::vector<int> watches;
    if (const auto self = watchOfPath_.find(directory); self != watchOfPath_.end()) {
        watches.push_back(self->second);
        watchOfPath_.erase(self);
    }
    // For "/" the stem is empty, so the range is ["/", "0"), which holds every absolute path. For
    // "/a", "/a/b" lies in ["/a/", "/a0"), while "/a-x" ('-' sorts before '/') and "/ab" ('b'
    // after '0') fall outside.
    const std::string stem = directory == "/" ? std::string() : directory;
    const auto first = watchOfPath_.lower_bound(stem + "/");
    const auto last = watchOfPath_.lower_bound(stem + "0");
    for (auto it = first; it != last; ++it)
        watches.push_back(it->second);
    watchOfPath_.erase(first, last);
    for (const int watch : watches) {
        // A descriptor is removed only if it was still mapped, so one is never removed twice.
        if (pathOfWatch_.erase(watch) > 0)
            calls_.removeWatch(watch);
    }
}

int InotifyWatchTree::rootIndexOf(const std::string& path) const
{
    // With nested roots, the first one listed wins.
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        if (isAtOrBelow(path, roots_[i]))
            return static_cast<int>(i);
    }
    return -1;
}

void InotifyWatchTree::markUncovered(const std::string& path)
{
    const int root = rootIndexOf(path);
    if (root >= 0)
        uncovered_.insert(static_cast<std::size_t>(root));
}

std::vector<FileWatcher::Event> InotifyWatchTree::translate(std::span<const std::byte> buffer)
{
    std::vector<FileWatcher::Event> events;
    std::size_t offset = 0;
    // Each record is a fixed header plus header.len name bytes padded with NULs; strnlen drops the
    // padding.
    while (offset + sizeof(inotify_event) <= buffer.size()) {
        inotify_event header {};
        // Copied out because the buffer need not be aligned for inotify_event.
        std::memcpy(&header, buffer.data() + offset, sizeof header);
        const std::size_t nameStart = offset + sizeof(inotify_event);
        if (nameStart + header.len > buffer.size())
            break; // a cut record: the kernel never delivers one
        const char* nameBytes = reinterpret_cast<const char*>(buffer.data() + nameStart);
        const std::string name(nameBytes, strnlen(nameBytes, header.len));
        translateOne(header.mask, header.wd, name, events);
        offset = nameStart + header.len;
    }
    return events;
}

void InotifyWatchTree::translateOne(
    std::uint32_t mask, int watch, const std::string& name, std::vector<FileWatcher::Event>& out)
{
    if (mask & IN_Q_OVERFLOW) {
        // Events were lost, moves among them, so the watch paths may be stale: watch afresh.
        out.push_back({roots_.empty() ? std::string() : roots_.front(), true, false});
        for (const auto& root : roots_)
            removeTree(root);
        watchAll();
        return;
    }
    const auto known = pathOfWatch_.find(watch);
    // The IN_IGNORED that follows removeWatch lands here, since removeTree has already erased its
    // descriptor.
    if (known == pathOfWatch_.end())
        return; // a watch already forgotten (its folder was moved away or deleted)
    const std::string directory = known->second;

    if (mask & IN_IGNORED) {
        // The kernel dropped a watch that no delete or move of ours explains.
        pathOfWatch_.erase(known);
        watchOfPath_.erase(directory);
        markUncovered(directory);
        out.push_back({directory, true, false});
        return;
    }
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
        const int root = rootIndexOf(directory);
        const bool isRoot = root >= 0 && roots_[static_cast<std::size_t>(root)] == directory;
        // A vanished root, or any unmount, drops the whole subtree. A root also goes into
        // missing_, so retryReturnedRoots looks for its return.
        if (isRoot || (mask & IN_UNMOUNT)) {
            // Watches follow the inode: a moved root's watches would report another place.
            removeTree(directory);
            markUncovered(directory);
            if (isRoot)
                missing_.insert(static_cast<std::size_t>(root));
            out.push_back({directory, true, false});
        } else if (mask & IN_DELETE_SELF) {
            // A deleted folder below a root forgets only its own entries.
            pathOfWatch_.erase(known);
            watchOfPath_.erase(directory);
        }
        // A folder below a root that moved is handled by its parent's moved-from event.
        return;
    }

    const std::string path = name.empty() ? directory : joinPath(directory, name);
    const bool isDirectory = mask & IN_ISDIR;
    // Watches follow the inode, so a folder moved away would go on reporting its old path unless
    // its subtree is forgotten.
    if (isDirectory && (mask & (IN_MOVED_FROM | IN_DELETE)))
        removeTree(path);
    if (isDirectory && (mask & (IN_CREATE | IN_MOVED_TO))) {
        removeTree(path); // an earlier folder at this path may have left watches
        if (!watchDirectory_ || watchDirectory_(path, name))
            addTree(path);
        out.push_back({path, false, true});
        return;
    }
    out.push_back({path, false, false});
}

std::vector<FileWatcher::Event> InotifyWatchTree::retryUncovered()
{
    std::vector<FileWatcher::Event> events;
    // Copied because retryRoot erases from uncovered_ while the loop runs.
    const std::set<std::size_t> retry = uncovered_;
    for (const std::size_t i : retry)
        retryRoot(i, events);
    return events;
}

std::vector<FileWatcher::Event> InotifyWatchTree::retryReturnedRoots()
{
    std::vector<FileWatcher::Event> events;
    const std::set<std::size_t> retry = missing_;
    for (const std::size_t i : retry) {
        if (exists(roots_[i]))
            retryRoot(i, events);
    }
    return events;
}

void InotifyWatchTree::retryRoot(std::size_t i, std::vector<FileWatcher::Event>& out)
{
    const std::string& root = roots_[i];
    // Clears watches left by an earlier partial walk so addTree starts from nothing.
    removeTree(root);
    const bool complete = addTree(root);
    if (exists(root)) {
        out.push_back({root, true, false});
        // There again; when it still cannot be watched in full, the periodic retry goes on.
        missing_.erase(i);
    }
    // A root that exists but still hits the limit stays uncovered; each retry gives it another
    // must-rescan event.
    if (complete && watchOfPath_.contains(root))
        uncovered_.erase(i);
}

} // namespace ambrel
