#pragma once
// Test helper: a child process that opens a database file and holds an exclusive lock on it
// until the helper is destroyed, as another program using the index would.

#include <sqlite3.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace ambrel::test {

class DatabaseLockHolder {
public:
    explicit DatabaseLockHolder(const std::string& path)
    {
        int ready[2];
        int release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        child_ = fork();
        if (child_ == 0) {
            close(ready[0]);
            close(release[1]);
            sqlite3* db = nullptr;
            char ok = 0;
            if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
                && sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                       nullptr, nullptr)
                    == SQLITE_OK)
                ok = 1;
            (void)!write(ready[1], &ok, 1);
            char byte;
            (void)!read(release[0], &byte, 1);
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        releaseFd_ = release[1];
        char ok = 0;
        locked_ = read(ready[0], &ok, 1) == 1 && ok == 1;
        close(ready[0]);
    }

    ~DatabaseLockHolder()
    {
        if (releaseFd_ >= 0)
            close(releaseFd_);
        if (child_ > 0)
            waitpid(child_, nullptr, 0);
    }

    bool locked() const { return locked_; }

private:
    pid_t child_ = -1;
    int releaseFd_ = -1;
    bool locked_ = false;
};

} // namespace ambrel::test
