/*
 * Records at construction whether the "-wal" and "-shm" files beside the database exist, so
 * removeCreated can later delete only the ones that appeared since. Before deleting, it takes a
 * write lock on byte 128 of the shared-memory file without waiting; if that fails, it removes
 * nothing. The log goes only when it is an empty regular file.
 */
#include "index/sql/DatabaseSideFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ambrel {

namespace {

bool exists(const std::string& path)
{
    // lstat does not follow links, so a symbolic link counts as existing whatever it points to.
    struct stat info { };
    return ::lstat(path.c_str(), &info) == 0;
}

bool isEmptyFile(const std::string& path)
{
    struct stat info { };
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
}

// The byte of the shared-memory file that every SQLite connection using it keeps locked.
constexpr off_t inUseLockByte = 128;

} // namespace

DatabaseSideFiles::DatabaseSideFiles(std::string databasePath)
    : log_(databasePath + "-wal")
    , sharedMemory_(databasePath + "-shm")
    , logExisted_(exists(log_))
    , sharedMemoryExisted_(exists(sharedMemory_))
{
}

void DatabaseSideFiles::removeCreated() const noexcept
{
    // Both files were there before, so neither is ours to remove.
    if (logExisted_ && sharedMemoryExisted_)
        return;
    int guard = -1;
    // With no shared-memory file there is no lock to take: guard stays -1, so only the log may be
    // removed.
    if (exists(sharedMemory_)) {
        guard = ::open(sharedMemory_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (guard < 0)
            return;
        struct flock lock { };
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = inUseLockByte;
        lock.l_len = 1;
        // Another process uses the database: its files stay, whoever made them.
        if (::fcntl(guard, F_SETLK, &lock) != 0) {
            ::close(guard);
            return;
        }
    }
    if (!logExisted_ && isEmptyFile(log_))
        ::unlink(log_.c_str());
    // The shared-memory file is removed only while this descriptor holds the lock; closing it
    // below releases the lock.
    if (!sharedMemoryExisted_ && guard >= 0)
        ::unlink(sharedMemory_.c_str());
    if (guard >= 0)
        ::close(guard);
}

} // namespace ambrel
