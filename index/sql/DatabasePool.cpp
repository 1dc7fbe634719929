#include "index/sql/DatabasePool.h"

#include <sqlite3.h>

#include <algorithm>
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

std::optional<std::int64_t> dataVersion(DatabaseConnection& connection)
{
    const auto value = connection.fetchValue("PRAGMA data_version");
    return value ? value->toInteger() : std::nullopt;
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
    {
        std::lock_guard lock(warmUpMutex_);
        stopping_ = true;
        stopWarmUp();
        warmUpWake_.notify_all();
    }
    if (warmUpThread_.joinable())
        warmUpThread_.join();
    {
        std::lock_guard lock(pageThreadMutex_);
        pageThreadStopping_ = true;
        pageThreadWake_.notify_all();
    }
    if (pageThread_.joinable())
        pageThread_.join();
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
    largeReaderCacheKibibytesSet_ = 0;
    return connection;
}

bool DatabasePool::largeReaderCacheIsSmall() const
{
    return !largeReaderCacheFull_ && configuration_.largeReaderColdCacheKibibytes > 0
        && configuration_.largeReaderColdCacheKibibytes < configuration_.largeReaderCacheKibibytes;
}

bool DatabasePool::sizeLargeReaderCache(bool askForFill)
{
    if (askForFill && largeReaderCacheIsSmall()) {
        std::lock_guard warmUpLock(warmUpMutex_);
        startWarmUp(false);
    }
    const int kibibytes = largeReaderCacheIsSmall() ? configuration_.largeReaderColdCacheKibibytes
                                                    : configuration_.largeReaderCacheKibibytes;
    if (kibibytes == largeReaderCacheKibibytesSet_)
        return false;
    largeReader_->executeScript("PRAGMA cache_size = -" + std::to_string(kibibytes));
    const bool grown = kibibytes > largeReaderCacheKibibytesSet_;
    largeReaderCacheKibibytesSet_ = kibibytes;
    return grown;
}

bool DatabasePool::beginOnLargeReader(bool warmUp)
{
    if (!largeReader_) {
        if (warmUp)
            return false;
        largeReader_ = openLargeReader();
    }
    // The version changes exactly when the connection dropped its cache for another
    // connection's commit, which it does as this transaction's read begins.
    largeReader_->executeScript("BEGIN DEFERRED");
    std::optional<std::int64_t> version;
    try {
        version = dataVersion(*largeReader_);
    } catch (...) {
        rollback(*largeReader_);
        throw;
    }
    const bool current = version && version == largeReaderVersion_;
    // A cache that holds no current pages (emptied by another connection's commit as this
    // read began, or never filled) is read cold until the next fill; the small cache holds too
    // few of a search's pages to count as filled.
    if (!current)
        largeReaderCacheFull_ = false;
    if (!warmUp || (current && !largeReaderCacheIsSmall())) {
        largeReaderVersion_ = version;
        return true;
    }
    rollback(*largeReader_);
    largeReaderVersion_.reset();
    return false;
}

std::unique_lock<std::mutex> DatabasePool::takeLargeReaderFromFill()
{
    {
        std::lock_guard warmUpLock(warmUpMutex_);
        // Stops a fill that is filling; one not yet filling gives up by itself, this search
        // counting as running. Nothing when no fill holds the reader.
        stopWarmUp();
    }
    for (;;) {
        std::unique_lock lock(largeReaderMutex_, std::try_to_lock);
        if (lock.owns_lock())
            return lock;
        {
            std::lock_guard warmUpLock(warmUpMutex_);
            // The fill lets go of the reader before it says so: one more try, or a search that
            // looked in between would read on an ordinary reader. Taken by another read since,
            // the reader is busy and this search reads on an ordinary one.
            if (!fillHoldsReader_)
                return std::unique_lock(largeReaderMutex_, std::try_to_lock);
        }
        // The fill looks at its stop flag every thousand steps of its statement.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

bool DatabasePool::largeCacheIsCurrent()
{
    std::unique_lock lock(largeReaderMutex_, std::try_to_lock);
    if (!lock.owns_lock() || !largeReader_ || !largeReaderVersion_)
        return false;
    try {
        if (!beginOnLargeReader(true))
            return false;
        rollback(*largeReader_);
        return true;
    } catch (const DatabaseError&) {
        return false;
    }
}

DatabasePool::LargeRead::LargeRead(
    DatabasePool& pool, std::function<void(DatabaseConnection&)> warmUp)
    : pool(pool)
    , hasWarmUp(static_cast<bool>(warmUp))
{
    std::lock_guard lock(pool.warmUpMutex_);
    ++pool.largeReadsRunning_;
    if (hasWarmUp) {
        pool.warmUp_ = std::move(warmUp);
        pool.readSinceWarmUp_ = true;
    }
}

DatabasePool::LargeRead::~LargeRead()
{
    std::lock_guard lock(pool.warmUpMutex_);
    --pool.largeReadsRunning_;
    pool.lastLargeReadEnd_ = pool.now();
    pool.warmUpWake_.notify_all();
}

void DatabasePool::stopWarmUp()
{
    if (!warming_)
        return;
    warmUpStopping_ = true;
    startWarmUp(true); // goes on once the writer is quiet again
}

int DatabasePool::warmUpStopped(void* pool)
{
    return static_cast<DatabasePool*>(pool)->warmUpStopping_.load(std::memory_order_relaxed) ? 1
                                                                                             : 0;
}

std::chrono::steady_clock::time_point DatabasePool::now() const
{
    return configuration_.clock ? configuration_.clock() : std::chrono::steady_clock::now();
}

std::chrono::steady_clock::time_point DatabasePool::warmUpQuietFrom() const
{
    auto quietFrom = lastLargeReadEnd_ + configuration_.largeReaderSearchQuiet;
    if (!warmUpAfterQuiet_)
        return quietFrom;
    return std::max(quietFrom, lastWriteEnd_ + configuration_.largeReaderWarmUpQuiet);
}

bool DatabasePool::warmUpWaitsForReads() const
{
    return largeReadsRunning_ > 0;
}

void DatabasePool::startWarmUp(bool afterQuiet)
{
    if (stopping_ || !warmUp_)
        return;
    warmUpAfterQuiet_ = warmUpPending_ ? warmUpAfterQuiet_ && afterQuiet : afterQuiet;
    warmUpPending_ = true;
    if (!warmUpThread_.joinable())
        warmUpThread_ = std::thread([this] { warmUpLoop(); });
    warmUpWake_.notify_all();
}

DatabasePool::WriteActivity::WriteActivity(DatabasePool& pool)
    : pool(pool)
{
    std::lock_guard lock(pool.warmUpMutex_);
    ++pool.writesRunning_;
    pool.stopWarmUp();
}

DatabasePool::WriteActivity::~WriteActivity()
{
    std::lock_guard lock(pool.warmUpMutex_);
    --pool.writesRunning_;
    pool.lastWriteEnd_ = pool.now();
    // A commit empties the large reader's cache: it is filled again once the writer is quiet,
    // but only for reads that came since the last fill, so that a long scan with nobody
    // searching costs no fill after every commit.
    if (pool.readSinceWarmUp_)
        pool.startWarmUp(true);
    pool.warmUpWake_.notify_all();
}

void DatabasePool::warmUpLoop()
{
    std::unique_lock lock(warmUpMutex_);
    for (;;) {
        if (stopping_)
            return;
        if (!warmUpPending_ || writesRunning_ > 0 || warmUpWaitsForReads()) {
            warmUpWake_.wait(lock);
            continue;
        }
        const auto quietFrom = warmUpQuietFrom();
        const auto current = now();
        if (current < quietFrom) {
            // Looked at again now and then: a clock of the configuration's own moves without
            // waking this thread.
            warmUpWake_.wait_for(lock,
                std::min<std::chrono::steady_clock::duration>(
                    quietFrom - current, std::chrono::milliseconds(50)));
            continue;
        }
        warmUpPending_ = false;
        readSinceWarmUp_ = false;
        const auto warmUp = warmUp_;
        lock.unlock();
        runOnPageThread([&] { warmUpLargeReader(warmUp); });
        lock.lock();
    }
}

void DatabasePool::warmUpLargeReader(const std::function<void(DatabaseConnection&)>& warmUp)
{
    // Nobody waits for this one. A read that holds the large reader (its pages are current) or
    // a look at whether they are (largeCacheIsCurrent) leaves the fill to be tried again once
    // it is free: given up, a look at the wrong moment left the cache empty until the next
    // search.
    // Marked before the reader is taken: a search that finds it taken by the fill waits for the
    // fill to let go (takeLargeReaderFromFill); marked after, a search that looked in between
    // read on an ordinary reader, its pages read cold.
    {
        std::lock_guard warmUpLock(warmUpMutex_);
        fillHoldsReader_ = true;
    }
    std::unique_lock lock(largeReaderMutex_, std::try_to_lock);
    if (!lock.owns_lock()) {
        std::lock_guard warmUpLock(warmUpMutex_);
        fillHoldsReader_ = false;
        startWarmUp(warmUpAfterQuiet_);
        return;
    }
    // A search waits for the fill to let go of the reader (takeLargeReaderFromFill): it lets go
    // before it counts as ended, on every way out.
    struct LetGo {
        DatabasePool& pool;
        std::unique_lock<std::mutex>& lock;
        ~LetGo()
        {
            lock.unlock();
            std::lock_guard warmUpLock(pool.warmUpMutex_);
            pool.fillHoldsReader_ = false;
            pool.warming_ = false;
        }
    } letGo {*this, lock};
    try {
        if (!largeReader_)
            largeReader_ = openLargeReader();
        if (beginOnLargeReader(true)) {
            rollback(*largeReader_);
            return;
        }
        largeReader_->executeScript("BEGIN DEFERRED");
        {
            std::lock_guard warmUpLock(warmUpMutex_);
            if (stopping_ || writesRunning_ > 0 || warmUpWaitsForReads()
                || now() < warmUpQuietFrom()) {
                startWarmUp(writesRunning_ > 0 || warmUpAfterQuiet_);
                rollback(*largeReader_);
                return;
            }
            warming_ = true;
            warmUpStopping_ = false;
        }
        largeReaderCacheFull_ = true;
        sizeLargeReaderCache();
        sqlite3_progress_handler(largeReader_->handle(), 1000, &DatabasePool::warmUpStopped, this);
        std::optional<std::int64_t> version;
        try {
            version = dataVersion(*largeReader_);
            warmUp(*largeReader_);
        } catch (...) {
            version.reset();
        }
        sqlite3_progress_handler(largeReader_->handle(), 0, nullptr, nullptr);
        rollback(*largeReader_);
        largeReaderVersion_ = version;
    } catch (...) {
        // A fill that fails leaves the cache as stale as it was: reads keep to the ordinary
        // readers, and the next one asks for another fill.
        largeReaderVersion_.reset();
    }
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

void DatabasePool::releaseStalePages()
{
    {
        std::lock_guard lock(readerMutex_);
        for (const auto& reader : idleReaders_)
            sqlite3_db_release_memory(reader->handle());
    }
    // A read or a fill on the large reader holds the lock: that one began after the commit, or
    // its pages are dropped as its next read begins.
    std::unique_lock lock(largeReaderMutex_, std::try_to_lock);
    if (lock.owns_lock() && largeReader_) {
        sqlite3_db_release_memory(largeReader_->handle());
        largeReaderVersion_.reset();
        largeReaderCacheFull_ = false;
    }
}

std::int64_t DatabasePool::idleReaderCacheBytes()
{
    const auto cacheBytes = [](const DatabaseConnection& connection) {
        int current = 0;
        int highest = 0;
        sqlite3_db_status(connection.handle(), SQLITE_DBSTATUS_CACHE_USED, &current, &highest, 0);
        return std::int64_t {current};
    };
    std::int64_t total = 0;
    {
        std::lock_guard lock(readerMutex_);
        for (const auto& reader : idleReaders_)
            total += cacheBytes(*reader);
    }
    std::lock_guard lock(largeReaderMutex_);
    if (largeReader_)
        total += cacheBytes(*largeReader_);
    return total;
}

void DatabasePool::runOnPageThread(std::function<void()> job)
{
    std::promise<void> done;
    auto finished = done.get_future();
    {
        std::lock_guard lock(pageThreadMutex_);
        pageThreadJobs_.push_back([&job, &done] {
            job();
            done.set_value();
        });
        if (!pageThread_.joinable())
            pageThread_ = std::thread([this] { pageThreadLoop(); });
        pageThreadWake_.notify_all();
    }
    finished.wait();
}

void DatabasePool::pageThreadLoop()
{
    std::unique_lock lock(pageThreadMutex_);
    for (;;) {
        pageThreadWake_.wait(lock, [&] { return pageThreadStopping_ || !pageThreadJobs_.empty(); });
        if (pageThreadJobs_.empty())
            return;
        auto jobs = std::move(pageThreadJobs_);
        pageThreadJobs_.clear();
        lock.unlock();
        for (auto& job : jobs)
            job();
        lock.lock();
    }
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
