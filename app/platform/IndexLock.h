#pragma once
// IndexLock: one running Ambrel per index, with or without a session bus. The application takes
// an exclusive lock (flock) on a file of its own beside the index, "<index>.lock", before it
// opens the index, and holds it for as long as it runs; a later launch on the same index finds
// it taken, says that Ambrel is running and exits. The index is the file its path leads to:
// a symbolic link to it, or a path through a linked folder, finds the same lock (also before
// the index is made). The kernel lets the lock go when its holder ends in any way (a crash,
// kill -9), so a lock file left behind never holds a launch back; a holder that lets go removes
// the file. The descriptor is closed on exec (the helpers the application starts never hold
// it), and the file holds the holder's process id for the later launch's message. The command
// line's readers (find, latest-download) never take it.
//
//   IndexLock lock(indexPath);
//   if (lock.state() == IndexLock::State::taken) { print(lock.message()); return 1; }

#include <functional>
#include <string>
#include <sys/types.h>

namespace ambrel {

class IndexLock {
public:
    enum class State {
        held, // this process holds the lock
        taken, // another process holds it (holder() tells which, when it is known)
        unavailable, // no index named, or the lock file cannot be made or locked (message())
    };

    // Takes the lock of the index at `indexPath` at once (without waiting), making its folder
    // as opening the index does. `beforeLocking` runs each time the lock file has been opened
    // and is about to be locked: where another launch may act meanwhile.
    explicit IndexLock(
        const std::string& indexPath, const std::function<void()>& beforeLocking = {});
    // Lets the lock go and removes the lock file, while still holding it: a launch that opened
    // the file just before finds it gone once it has the lock, and takes the lock of a new one.
    ~IndexLock();
    IndexLock(const IndexLock&) = delete;
    IndexLock& operator=(const IndexLock&) = delete;

    State state() const { return state_; }
    // The live process that holds it when taken; 0 when it is not known (the holder has not
    // written its id yet, or the id written is of a process that has ended).
    pid_t holder() const { return holder_; }
    // What the user is told when the lock is taken or unavailable; empty when held.
    const std::string& message() const { return message_; }

    // The lock file of the index at `indexPath`: "<file>.lock" beside the file the path leads
    // to, its symbolic links followed (one that leads to no file yet too) as far as they lead.
    static std::string pathFor(const std::string& indexPath);

private:
    std::string path_;
    int fd_ = -1;
    State state_ = State::unavailable;
    pid_t holder_ = 0;
    std::string message_;
};

} // namespace ambrel
