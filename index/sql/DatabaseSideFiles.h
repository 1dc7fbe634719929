#pragma once
// The files SQLite keeps beside a database in write-ahead-log mode, "<file>-wal" and
// "<file>-shm". Opening a database, even for reading only, creates them when they are missing;
// a reader that gives up on the file (it is damaged, or of another version) removes what its
// open created, so a failed look leaves the folder as it found it.
//
//   DatabaseSideFiles sideFiles(path);   // before the first connection opens
//   ... opening fails, every connection of this process to the file is closed ...
//   sideFiles.removeCreated();
//
// Only files that were missing before are removed, a log only while it is empty, and only while
// no other process has the shared memory open: SQLite holds a lock on its byte 128 for as long
// as a connection uses it, and this takes that lock itself for the time of the removal, so a
// process that opens the database meanwhile waits and then makes fresh files.

#include <string>

namespace ambrel {

class DatabaseSideFiles {
public:
    explicit DatabaseSideFiles(std::string databasePath);

    // Removes the side files created since construction; never throws.
    void removeCreated() const noexcept;

private:
    std::string log_;
    std::string sharedMemory_;
    bool logExisted_;
    bool sharedMemoryExisted_;
};

} // namespace ambrel
