#include "index/sql/WalCheckpointer.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace ambrel {

namespace {

int milliseconds(std::chrono::milliseconds duration)
{
    return int(std::clamp<std::chrono::milliseconds::rep>(
        duration.count(), 0, std::numeric_limits<int>::max()));
}

} // namespace

WalCheckpointer::WalCheckpointer(DatabaseConnection& writer, std::chrono::milliseconds busyTimeout,
    std::unique_ptr<DatabaseConnection> connection, Limits limits)
    : limits_(limits)
    , busyTimeout_(busyTimeout)
    , writer_(writer)
    , connection_(std::move(connection))
    , nextLimitAttempt_(limits.logPageLimit)
{
    // A restarted log is cut back to the limit's size rather than keeping its longest length.
    const auto pageSize = writer_.fetchValue("PRAGMA page_size");
    const std::int64_t limitBytes = std::int64_t(limits_.logPageLimit)
        * (pageSize ? pageSize->toInteger().value_or(4096) : 4096);
    writer_.executeScript("PRAGMA journal_size_limit = " + std::to_string(limitBytes));
    // A connection finds the file in log mode at its first read; until then a checkpoint
    // through it does nothing.
    connection_->fetchValue("SELECT COUNT(*) FROM sqlite_master");
    // Replaces the automatic checkpoint, which is itself a commit hook.
    sqlite3_wal_hook(writer_.handle(), &WalCheckpointer::onCommit, this);
    thread_ = std::thread([this] { loop(); });
}

WalCheckpointer::~WalCheckpointer()
{
    sqlite3_wal_hook(writer_.handle(), nullptr, nullptr);
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        wake_.notify_one();
    }
    thread_.join();
    connection_.reset();
}

int WalCheckpointer::onCommit(void* self, sqlite3* db, const char*, int pages)
{
    static_cast<WalCheckpointer*>(self)->committed(db, pages);
    return SQLITE_OK; // the commit itself succeeded whatever happens here
}

void WalCheckpointer::committed(sqlite3* db, int pages)
{
    if (pages < lastPages_)
        nextLimitAttempt_ = limits_.logPageLimit; // the log started over
    lastPages_ = pages;
    if (pages >= nextLimitAttempt_) {
        // Copies what the checkpointer has not yet copied and waits for older readers; the next
        // write then starts the log over.
        sqlite3_busy_timeout(db, milliseconds(limits_.limitWait));
        int logPages = 0;
        const int result
            = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_RESTART, &logPages, nullptr);
        sqlite3_busy_timeout(db, milliseconds(busyTimeout_));
        if (result == SQLITE_OK)
            nextLimitAttempt_ = limits_.logPageLimit;
        else if (result == SQLITE_BUSY && logPages < 0)
            // The checkpointer's own copy held the checkpoint lock, which SQLite never waits
            // for: that copy ends soon, so the next commit tries again.
            nextLimitAttempt_ = pages + 1;
        else
            nextLimitAttempt_ = pages + std::max(1, limits_.logPageLimit / 2);
        return;
    }
    std::lock_guard lock(mutex_);
    if (pages < copiedUpTo_)
        copiedUpTo_ = 0; // the log started over
    if (!wanted_ && pages - copiedUpTo_ >= limits_.checkpointPages) {
        wanted_ = true;
        wake_.notify_one();
    }
}

void WalCheckpointer::loop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return wanted_ || closing_; });
        if (closing_)
            return;
        lock.unlock();
        // Copies up to the oldest reader's snapshot without waiting for readers or the writer.
        int logPages = 0;
        int copied = 0;
        const int result = sqlite3_wal_checkpoint_v2(
            connection_->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied);
        lock.lock();
        wanted_ = false;
        if (result == SQLITE_OK && copied >= 0)
            copiedUpTo_ = copied;
    }
}

} // namespace ambrel
