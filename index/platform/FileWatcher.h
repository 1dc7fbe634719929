#pragma once
// Watches the index roots for changes and hands each delivery, gathered for `latency` seconds and
// reduced to three facts per path, to a handler on the watcher's own thread. On Linux this is one
// inotify watch per directory below the roots (see InotifyWatchTree).

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ambrel {

class InotifyWatchTree;

class FileWatcher {
public:
    struct Event {
        std::string path; // absolute path the event is about
        // Events below this path may have been lost (queue overflow, a lost watch, a root that
        // changed, directories left unwatched at the watch limit): the receiver should rescan.
        bool mustRescan = false;
        bool isNewFolder = false; // a folder was created or moved to this path
        bool operator==(const Event&) const = default;
    };

    using Handler = std::function<void(std::vector<Event>)>;
    // Whether to watch the directory at `path` (named `name`) below a root, and so its contents.
    // Roots themselves are always watched.
    using DirectoryFilter = std::function<bool(const std::string& path, std::string_view name)>;

    struct Options {
        double latency = 1.0; // seconds a delivery may gather events
        // How often roots with unwatched directories (the watch limit was reached) get a
        // must-rescan event and another try at watching. A root that vanished is looked for
        // every `latency` seconds instead, and watched and rescanned once it is back.
        double rescanInterval = 600.0;
        DirectoryFilter watchDirectory; // absent: every directory is watched
    };

    FileWatcher(std::vector<std::string> paths, Options options, Handler handler);
    // Stops watching first when still watching.
    ~FileWatcher();

    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // Adds the watches and starts the delivery thread; returns when the watches are in place, so
    // a change made after start() returns is reported. Does nothing while watching, or without
    // paths; when inotify cannot be had at all, nothing is watched and nothing is reported.
    // Must not be called from the handler.
    void start();
    // Stops the delivery thread and removes every watch; undelivered events are dropped. Does
    // nothing when not watching. Must not be called from the handler.
    void stop();

    bool isWatching() const;

private:
    void loop();

    const std::vector<std::string> paths_;
    const Options options_;
    const Handler handler_;
    mutable std::mutex mutex_;
    int inotifyFd_ = -1;
    int wakeFd_ = -1;
    std::unique_ptr<InotifyWatchTree> tree_;
    std::thread thread_;
};

} // namespace ambrel
