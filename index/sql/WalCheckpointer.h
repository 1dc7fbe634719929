#pragma once
// Copies the write-ahead log into the database file off the writer's path. SQLite's own
// automatic checkpoint runs on the connection that commits, so every few thousand pages one
// write waits while the whole log is copied. Instead, the writer only notes how long the log is
// after each commit, and a connection of the checkpointer's own, on its own thread, copies what
// it can without waiting for anyone once `checkpointPages` new pages are in the log.
//
// Copying alone never shortens the log: SQLite starts it over only when a write begins with
// every page copied and no reader on an older snapshot, which a busy writer rarely meets. So
// once the log holds `logPageLimit` pages the writer itself, right after its commit, copies the
// rest and waits (at most `limitWait`) for the readers on older snapshots to finish, and the log
// starts over at the next write. A reader that holds its snapshot longer than that makes the
// attempt fail; the writer tries again after another half limit of pages, so the log grows
// only while such a reader lasts. An attempt that meets the checkpointer's own copy is tried
// again at the next commit.

#include "index/sql/DatabaseConnection.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

struct sqlite3;

namespace ambrel {

class WalCheckpointer {
public:
    struct Limits {
        int checkpointPages = 1000; // new pages in the log that wake the checkpointer
        int logPageLimit = 10000; // pages at which the writer makes the log start over
        std::chrono::milliseconds limitWait {1000}; // how long it waits for readers then
    };

    // Takes over the writer's checkpoints (SQLite's automatic ones end) and copies the log
    // through `connection`, a connection of its own on the same file.
    // `busyTimeout` is the writer's own, given back after its wait at the limit.
    WalCheckpointer(DatabaseConnection& writer, std::chrono::milliseconds busyTimeout,
        std::unique_ptr<DatabaseConnection> connection, Limits limits);
    // Stops the thread and closes its connection; the writer's automatic checkpoints stay off
    // (the last connection to close copies the log in any case).
    ~WalCheckpointer();

    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

private:
    static int onCommit(void* self, sqlite3* db, const char* schema, int pages);
    void committed(sqlite3* db, int pages);
    void loop();

    const Limits limits_;
    const std::chrono::milliseconds busyTimeout_;
    DatabaseConnection& writer_;
    std::unique_ptr<DatabaseConnection> connection_;
    // The writer's own, touched on its thread only.
    int nextLimitAttempt_;
    int lastPages_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    int copiedUpTo_ = 0; // log pages already in the file as of the last copy
    bool wanted_ = false;
    bool closing_ = false;
    std::thread thread_;
};

} // namespace ambrel
