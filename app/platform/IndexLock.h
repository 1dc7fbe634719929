#pragma once
// IndexLock: one running Ambrel per index, with or without a session bus. The application takes
// an exclusive lock (flock) on a file of its own beside the index, "<index>.lock", before it
// opens the index, and holds it for as long as it runs; a later launch on the same index finds
// it taken, says that Ambrel is running and exits. The kernel lets the lock go when its holder
// ends in any way (a crash, kill -9), so a lock file left behind never holds a launch back. The
// descriptor is closed on exec (the helpers the application starts never hold it), and the file
// holds the holder's process id for the later launch's message. The command line's readers
// (find, latest-download) never take it.
//
//   IndexLock lock(indexPath);
//   if (lock.state() == IndexLock::State::taken) { print(lock.message()); return 1; }

#include <string>
#include <sys/types.h>

namespace ambrel {

class IndexLock {
public:
    enum class State {
        held, // this process holds the lock
        taken, // another process holds it (holder() tells which, when it wrote its id)
        unavailable, // no index named, or the lock file cannot be made or locked (message())
    };

    // Takes the lock of the index at `indexPath` at once (without waiting), making its folder
    // as opening the index does.
    explicit IndexLock(const std::string& indexPath);
    // Lets the lock go (the file stays: removing it would race a launch that opened it).
    ~IndexLock();
    IndexLock(const IndexLock&) = delete;
    IndexLock& operator=(const IndexLock&) = delete;

    State state() const { return state_; }
    // The process that holds it when taken; 0 when it is not known.
    pid_t holder() const { return holder_; }
    // What the user is told when the lock is taken or unavailable; empty when held.
    const std::string& message() const { return message_; }

    // "<indexPath>.lock".
    static std::string pathFor(const std::string& indexPath);

private:
    int fd_ = -1;
    State state_ = State::unavailable;
    pid_t holder_ = 0;
    std::string message_;
};

} // namespace ambrel
