/*
 * Watches paths with inotify on a background thread. start opens an inotify descriptor and an
 * eventfd, has InotifyWatchTree add the watches, then launches loop. loop polls both descriptors,
 * turns raw inotify records into Events through the tree, and retries uncovered and vanished roots
 * on their own timers. It hands a batch to the handler once the batch's first event is latency
 * seconds old. stop wakes the loop through the eventfd, joins it, then drops the tree and closes
 * both descriptors. mutex_ orders start, stop and isWatching against each other.
 */
#include "index/platform/FileWatcher.h"

#include "index/platform/BootClock.h"
#include "index/platform/InotifyWatchTree.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace ambrel {

FileWatcher::FileWatcher(std::vector<std::string> paths, Options options, Handler handler)
    : paths_(std::move(paths))
    , options_(std::move(options))
    , handler_(std::move(handler))
{
}

FileWatcher::~FileWatcher()
{
    stop();
}

bool FileWatcher::isWatching() const
{
    std::lock_guard lock(mutex_);
    return thread_.joinable();
}

void FileWatcher::start()
{
    std::lock_guard lock(mutex_);
    if (thread_.joinable() || paths_.empty())
        return;
    inotifyFd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotifyFd_ < 0)
        return;
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        close(inotifyFd_);
        inotifyFd_ = -1;
        return;
    }
    const int fd = inotifyFd_;
    // Returns the watch descriptor, or the negated errno on failure, so the tree receives the
    // reason.
    InotifyWatchTree::Calls calls {
        [fd](const std::string& path, std::uint32_t mask) {
            const int watch = inotify_add_watch(fd, path.c_str(), mask);
            return watch >= 0 ? watch : -errno;
        },
        [fd](int watch) { inotify_rm_watch(fd, watch); },
    };
    tree_ = std::make_unique<InotifyWatchTree>(paths_, std::move(calls), options_.watchDirectory);
    // Watches are added before the thread starts, which is why a change made after start returns
    // is reported.
    tree_->watchAll();
    thread_ = std::thread([this] { loop(); });
}

void FileWatcher::stop()
{
    std::lock_guard lock(mutex_);
    if (!thread_.joinable())
        return;
    const std::uint64_t one = 1;
    // Any write makes the eventfd readable, and loop returns as soon as it sees that; the write's
    // result is ignored.
    [[maybe_unused]] const auto written = write(wakeFd_, &one, sizeof one);
    thread_.join();
    // The tree is released while the inotify descriptor its calls use is still open.
    tree_.reset();
    close(inotifyFd_);
    close(wakeFd_);
    inotifyFd_ = wakeFd_ = -1;
}

void FileWatcher::loop()
{
    alignas(inotify_event) std::byte buffer[64 * 1024];
    std::vector<Event> pending;
    double firstPendingAt = 0;
    double nextRetryAt = BootClock::now() + options_.rescanInterval;
    // A missing root is looked for again at the pace of deliveries.
    double nextReturnCheckAt = BootClock::now() + options_.latency;
    // Sleeps until the earliest deadline: batch delivery, uncovered-root retry or missing-root
    // check; with none, the timeout is -1 and poll blocks. First pending at 10.0, latency 1.0 and
    // now 10.3 give 700 ms, and ceil keeps it from waking just short of the deadline.
    for (;;) {
        const double now = BootClock::now();
        double wakeAt = INFINITY;
        if (!pending.empty())
            wakeAt = firstPendingAt + options_.latency;
        if (tree_->hasUncoveredRoots())
            wakeAt = std::min(wakeAt, nextRetryAt);
        if (tree_->hasMissingRoots())
            wakeAt = std::min(wakeAt, nextReturnCheckAt);
        int timeoutMs = -1;
        if (std::isfinite(wakeAt))
            timeoutMs = static_cast<int>(std::ceil(std::max(0.0, wakeAt - now) * 1000));

        pollfd fds[2] = {{inotifyFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        // An interrupted poll goes round again; any other poll failure ends the loop without
        // delivering pending events.
        if (poll(fds, 2, timeoutMs) < 0 && errno != EINTR)
            return;
        if (fds[1].revents & POLLIN)
            return;
        const bool hadPending = !pending.empty();
        if (fds[0].revents & POLLIN) {
            // Drains the nonblocking descriptor until read returns 0 or -1 (nothing left).
            for (;;) {
                const ssize_t count = read(inotifyFd_, buffer, sizeof buffer);
                if (count <= 0)
                    break;
                auto events = tree_->translate(
                    std::span<const std::byte>(buffer, static_cast<std::size_t>(count)));
                pending.insert(pending.end(), std::make_move_iterator(events.begin()),
                    std::make_move_iterator(events.end()));
            }
        }
        const double after = BootClock::now();
        // Once no root is uncovered, the retry timer keeps being pushed ahead, so a root left
        // uncovered later waits a full rescanInterval.
        if (tree_->hasUncoveredRoots() && after >= nextRetryAt) {
            auto events = tree_->retryUncovered();
            pending.insert(pending.end(), std::make_move_iterator(events.begin()),
                std::make_move_iterator(events.end()));
            nextRetryAt = after + options_.rescanInterval;
        } else if (!tree_->hasUncoveredRoots()) {
            nextRetryAt = after + options_.rescanInterval;
        }
        if (tree_->hasMissingRoots() && after >= nextReturnCheckAt) {
            auto events = tree_->retryReturnedRoots();
            pending.insert(pending.end(), std::make_move_iterator(events.begin()),
                std::make_move_iterator(events.end()));
        }
        if (after >= nextReturnCheckAt || !tree_->hasMissingRoots())
            nextReturnCheckAt = after + options_.latency;
        // The batch clock starts only when pending goes from empty to non-empty, so later events
        // never postpone a delivery.
        if (!hadPending && !pending.empty())
            firstPendingAt = after;
        if (!pending.empty() && after >= firstPendingAt + options_.latency) {
            // The handler runs on this thread, and no inotify reads happen while it runs.
            handler_(std::move(pending));
            pending.clear();
        }
    }
}

} // namespace ambrel
