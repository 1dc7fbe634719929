#pragma once
// The inotify side of FileWatcher: keeps one watch per directory below the roots and translates
// raw inotify event buffers into FileWatcher events. Created and moved-in folders come as
// new-folder events and are watched at once; queue overflow, a lost watch and a root that is
// removed, moved or unmounted come as must-rescan. When the kernel's watch limit is reached the
// root is marked uncovered, and retryUncovered() (called periodically) re-watches it and asks for
// a rescan of it; a root that is missing is looked for more often (retryReturnedRoots()) and
// watched and rescanned once it is back. Kept apart from the thread and file descriptors so that
// synthetic buffers can be fed to it.

#include "index/platform/FileWatcher.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace ambrel {

class InotifyWatchTree {
public:
    // The two inotify calls, injectable so tests can run out of watches on purpose.
    struct Calls {
        // Returns the watch descriptor, or -errno.
        std::function<int(const std::string& path, std::uint32_t mask)> addWatch;
        std::function<void(int watch)> removeWatch;
    };

    // The events asked for on every directory.
    static const std::uint32_t watchMask;

    InotifyWatchTree(
        std::vector<std::string> roots, Calls calls, FileWatcher::DirectoryFilter watchDirectory);

    // Watches every directory below every root; roots left incomplete become uncovered.
    void watchAll();

    // Translates one buffer of whole inotify_event records, in order, and adjusts the watches
    // (new folders are watched, moved-away ones forgotten).
    std::vector<FileWatcher::Event> translate(std::span<const std::byte> buffer);

    // Tries again to watch each uncovered root and gives a must-rescan event for each one that
    // exists, since its unwatched changes were missed. Roots fully watched afterwards are covered.
    std::vector<FileWatcher::Event> retryUncovered();
    // The same for the roots that were missing (never there, deleted, moved away or unmounted)
    // and exist again; cheap enough to call every few moments while a root is missing.
    std::vector<FileWatcher::Event> retryReturnedRoots();

    bool hasUncoveredRoots() const { return !uncovered_.empty(); }
    bool hasMissingRoots() const { return !missing_.empty(); }
    std::size_t watchCount() const { return pathOfWatch_.size(); }
    // The watched directory of a descriptor, or empty.
    std::string pathOfWatch(int watch) const;

private:
    // Watches `directory` and everything below it; false when the watch limit was hit.
    bool addTree(const std::string& directory);
    // Forgets and removes the watches of `directory` and everything below it.
    void removeTree(const std::string& directory);
    // Index of the root `path` lies in (or is), or -1.
    int rootIndexOf(const std::string& path) const;
    void markUncovered(const std::string& path);
    // Watches root `i` afresh; gives a must-rescan event when it exists.
    void retryRoot(std::size_t i, std::vector<FileWatcher::Event>& out);
    void translateOne(std::uint32_t mask, int watch, const std::string& name,
        std::vector<FileWatcher::Event>& out);

    const std::vector<std::string> roots_;
    const Calls calls_;
    const FileWatcher::DirectoryFilter watchDirectory_;
    std::unordered_map<int, std::string> pathOfWatch_;
    std::map<std::string, int> watchOfPath_; // ordered, so a subtree is one range
    std::set<std::size_t> uncovered_; // root indexes
    std::set<std::size_t> missing_; // uncovered roots whose own folder was not there
};

} // namespace ambrel
