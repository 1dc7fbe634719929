#include "index/sql/DatabasePool.h"

#include <string>
#include <thread>

namespace ambrel {

namespace {

// Switching a new file to WAL needs a lock that the busy handler is not always asked to wait
// for (two processes creating one index at once), so the switch itself is retried until the
// busy timeout runs out.
void enableWriteAheadLog(DatabaseConnection& connection, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        try {
            auto mode = connection.fetchValue("PRAGMA journal_mode = WAL");
            auto text = mode ? mode->toText() : std::nullopt;
            if (!text || *text != "wal") {
                throw DatabaseError(DatabaseError::Kind::Other, 0,
                    "the database could not be switched to write-ahead logging");
            }
            return;
        } catch (const DatabaseError& error) {
            if (error.kind() != DatabaseError::Kind::Busy
                || std::chrono::steady_clock::now() >= deadline)
                throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

} // namespace

DatabasePool::DatabasePool(std::string path, Configuration configuration)
    : path_(std::move(path))
    , configuration_(std::move(configuration))
{
    if (configuration_.maximumReaderCount < 1)
        configuration_.maximumReaderCount = 1;
    if (configuration_.readOnly) {
        // Reading the schema makes a damaged file (a truncated one among them) fail now, not at
        // some later statement.
        read([](DatabaseConnection& connection) {
            connection.fetchValue("SELECT COUNT(*) FROM sqlite_master");
        });
        return;
    }
    writer_ = openConnection(DatabaseConnection::Mode::ReadWriteCreate);
    if (configuration_.writerCacheKibibytes > 0) {
        writer_->executeScript(
            "PRAGMA cache_size = -" + std::to_string(configuration_.writerCacheKibibytes));
    }
    enableWriteAheadLog(*writer_, configuration_.busyTimeout);
    writer_->fetchValue("SELECT COUNT(*) FROM sqlite_master");
    checkpointer_ = std::make_unique<WalCheckpointer>(*writer_, configuration_.busyTimeout,
        std::make_unique<DatabaseConnection>(
            path_, DatabaseConnection::Mode::ReadWrite, configuration_.busyTimeout),
        configuration_.checkpoints);
}

void DatabasePool::throwReadOnly() const
{
    throw DatabaseError(DatabaseError::Kind::Other, 0, path_ + " is open for reading only");
}

DatabasePool::~DatabasePool()
{
    // The writer last: the last connection to close checkpoints the log into the file.
    checkpointer_.reset();
    largeReader_.reset();
    idleReaders_.clear();
    writer_.reset();
}

std::unique_ptr<DatabaseConnection> DatabasePool::openConnection(DatabaseConnection::Mode mode)
{
    auto connection = std::make_unique<DatabaseConnection>(path_, mode, configuration_.busyTimeout);
    if (configuration_.prepareConnection)
        configuration_.prepareConnection(*connection);
    return connection;
}

std::unique_ptr<DatabaseConnection> DatabasePool::openReader()
{
    auto connection = openConnection(configuration_.readOnly ? DatabaseConnection::Mode::ReadOnly
                                                             : DatabaseConnection::Mode::ReadWrite);
    connection->executeScript("PRAGMA query_only = 1");
    return connection;
}

std::unique_ptr<DatabaseConnection> DatabasePool::openLargeReader()
{
    auto connection = openReader();
    connection->executeScript(
        "PRAGMA cache_size = -" + std::to_string(configuration_.largeReaderCacheKibibytes));
    return connection;
}

DatabasePool::ReaderLease::ReaderLease(DatabasePool& pool)
    : pool(pool)
{
    std::unique_lock lock(pool.readerMutex_);
    pool.readerAvailable_.wait(lock, [&] {
        return !pool.idleReaders_.empty()
            || pool.readerCount_ < pool.configuration_.maximumReaderCount;
    });
    if (!pool.idleReaders_.empty()) {
        connection = std::move(pool.idleReaders_.back());
        pool.idleReaders_.pop_back();
        return;
    }
    ++pool.readerCount_;
    lock.unlock();
    try {
        connection = pool.openReader();
    } catch (...) {
        lock.lock();
        --pool.readerCount_;
        pool.readerAvailable_.notify_one();
        throw;
    }
}

DatabasePool::ReaderLease::~ReaderLease()
{
    std::lock_guard lock(pool.readerMutex_);
    pool.idleReaders_.push_back(std::move(connection));
    pool.readerAvailable_.notify_one();
}

void DatabasePool::rollback(DatabaseConnection& connection) noexcept
{
    try {
        connection.executeScript("ROLLBACK");
    } catch (...) {
        // The transaction is already gone (SQLite rolls back by itself on some errors).
    }
}

} // namespace ambrel
