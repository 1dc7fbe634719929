#pragma once
// The lock by which a first scan holds the indexes it dropped
// (IndexStore::deferIndexesForFirstScan) until it builds them again: an advisory lock (flock) on
// "<index>-scan" beside the index. A scan holds it shared from before it drops them until they are
// built, so scans may run side by side; an open for writing that finds indexes waiting builds them
// only while it can take the lock exclusively, and holds it so until they are built. A process's
// locks end with it, so a scan killed in its middle leaves nothing that keeps the next open from
// building what it left. A descriptor of the file is never handed to a child process.

#include <chrono>
#include <string>

namespace ambrel {

class DeferredIndexLock {
public:
    explicit DeferredIndexLock(const std::string& databasePath);
    ~DeferredIndexLock();
    DeferredIndexLock(const DeferredIndexLock&) = delete;
    DeferredIndexLock& operator=(const DeferredIndexLock&) = delete;

    // For a scan about to drop indexes: takes the lock shared, waiting up to `patience` while an
    // open builds indexes under it. False when it was not taken (the file cannot be made, or the
    // wait ran out); the scan then goes on unmarked.
    bool holdForScan(std::chrono::milliseconds patience);
    // For an open that found indexes waiting: takes the lock exclusively, without waiting. False
    // while a scan holds it (in this process or another); true without a lock where the file
    // cannot be made, as no scan can hold it then.
    bool holdToBuild();
    // Lets go of either hold; nothing when none is held.
    void release();

private:
    bool open();
    bool take(int operation);

    std::string path_;
    int fd_ = -1;
};

} // namespace ambrel
