#pragma once
// A pool of SQLite connections on one database file in write-ahead-log mode: one writer, up
// to a fixed number of readers and, when configured, one reader with a large page cache. A read
// runs its work in one read transaction (a consistent snapshot of the last commit, not blocked by
// the writer); a write runs its work in one IMMEDIATE transaction on the single writer, committed
// when the work returns and rolled back when it throws. The log is copied into the file on a thread
// of its own (WalCheckpointer). Either returns the work's value or passes its error on. Safe to use
// from any thread; a read or write must not be started from inside another one's work. The
// large reader's cache is filled again on a thread of its own (see readWithLargeCache).

#include "index/sql/DatabaseConnection.h"
#include "index/sql/DatabaseError.h"
#include "index/sql/WalCheckpointer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace ambrel {

class DatabasePool {
public:
    struct Configuration {
        // How long a statement waits for a lock held by another connection or process.
        std::chrono::milliseconds busyTimeout {10000};
        int maximumReaderCount = 5;
        // Run on every connection right after it is opened, before its first use.
        std::function<void(DatabaseConnection&)> prepareConnection;
        // Reads only: the file must exist, no connection may write it (write() throws) and its
        // journal mode is left as it is.
        bool readOnly = false;
        // When the log is copied into the file (not for reads only): see WalCheckpointer.
        WalCheckpointer::Limits checkpoints;
        // The writer's page cache in KiB; 0 keeps SQLite's default (2 MB). Readers keep theirs.
        int writerCacheKibibytes = 0;
        // The page cache in KiB of one more reader, kept apart for readWithLargeCache; 0: no such
        // reader, and readWithLargeCache reads as read does.
        int largeReaderCacheKibibytes = 0;
        // The large reader's cache in KiB until a fill gives it its full size, and again once a
        // commit emptied it (see readWithLargeCache); 0: its full size from its first read.
        int largeReaderColdCacheKibibytes = 0;
        // How long no write must have run before the large reader's cache is filled again in
        // the background after a commit (see readWithLargeCache).
        std::chrono::milliseconds largeReaderWarmUpQuiet {500};
        // How long no read through readWithLargeCache must have run before that reader's cache
        // is filled, whoever asked for the fill. A fill beside a search slows that search down
        // (both fault in fresh memory and read the same pages), and searches come in bursts: one
        // per pause in typing, a few reads each. So the searches of a burst read on ordinary
        // readers, and the fill they asked for runs once the user looks at the results.
        std::chrono::milliseconds largeReaderSearchQuiet {1000};
        // The clock the quiet times are counted by; the steady clock when empty.
        std::function<std::chrono::steady_clock::time_point()> clock;
    };

    // Opens (creating when missing) the file, switches it to WAL and reads its schema, so a
    // file that is not a database, or is damaged, fails here with a Corrupt error. Throws
    // DatabaseError; never deletes, renames or repairs the file.
    // Read-only, the file must exist and is only read.
    DatabasePool(std::string path, Configuration configuration);
    ~DatabasePool();
    DatabasePool(const DatabasePool&) = delete;
    DatabasePool& operator=(const DatabasePool&) = delete;

    const std::string& path() const { return path_; }

    template<typename Work>
    auto read(Work&& work) -> std::invoke_result_t<Work&, DatabaseConnection&>
    {
        ReaderLease lease(*this);
        return inTransaction(*lease.connection, "BEGIN DEFERRED", std::forward<Work>(work));
    }

    // A read on the writer's connection, waiting for the writer as a write does (a reader's when
    // the pool is read-only). A reader's page cache is dropped whenever another connection has
    // committed, the writer's outlives its own commits: a thread that alternates writes with
    // reads of the rows it writes finds their pages in memory this way.
    template<typename Work>
    auto readOnWriter(Work&& work) -> std::invoke_result_t<Work&, DatabaseConnection&>
    {
        std::unique_lock lock(writerMutex_);
        if (!writer_) {
            lock.unlock();
            return read(std::forward<Work>(work));
        }
        return inTransaction(*writer_, "BEGIN DEFERRED", std::forward<Work>(work));
    }

    // A read on the reader with the large page cache when it is free and its pages are current,
    // else as read does. For reads that pass over the same large part of the file again and
    // again (searches through the full-text index): the pages stay in that cache from one such
    // read to the next as long as no other connection commits, where the ordinary readers, taken
    // in turn by every read, would each hold a different part of them. Never waits for that
    // reader: a read that finds it busy runs on an ordinary reader at once, so a long read never
    // holds up the next one.
    // A commit by any connection empties that cache. Its pages are always taken on the pool's
    // page thread, whoever reads: the memory a commit frees stays with that thread's heap and
    // takes the pages of the next read again; read on the reading thread, each emptied cache
    // was filled in fresh memory of another thread's heap.
    // A read that finds the reader free reads on it, whether its cache is current, emptied by a
    // commit or never filled: its pages stay there for the next search. Sent to an ordinary
    // reader until a fill had run, the searches typed soon after opening each read their pages
    // from the file again (1,000,000 files: 120-340 ms each, 35-55 ms on the search reader
    // from the second on); the first one takes the fresh memory the fill would have taken.
    // That cache takes its full size only with a fill; until then, and again once a commit
    // emptied it, the reader reads through its cold cache (largeReaderColdCacheKibibytes), whose
    // few places each page read takes in turn, and a read with a warm-up asks for a fill (as it
    // does after a commit). Each page a cache takes first costs fresh memory, and on a machine
    // where the first write to a page is dear (a virtual machine's fault: about 25 µs for 4 KiB)
    // the first search at 1,000,000 files spent most of its 465-920 ms taking them, its 11,600
    // pages read through the small cache in about 60 ms. The fill takes that memory on the
    // pool's thread once searches paused.
    // A read with a warm-up that finds a fill holding the reader stops it and reads on the
    // reader as soon as the fill let go (at once: the fill looks at its stop flag every
    // thousand steps), its pages so far kept: read beside the fill, on an ordinary reader, both
    // faulted in fresh memory and read the same pages.
    // With a warm-up (a read that passes over the same pages as the work, holding copies of
    // what it needs), the latest warm-up fills the cache on the pool's own thread after a
    // commit once no write has run for largeReaderWarmUpQuiet and no such read for
    // largeReaderSearchQuiet (so a scan's stream of commits costs no fill after each one), as
    // long as a read with a warm-up came since the last fill. A write that begins meanwhile
    // stops the fill (its commit would leave the pages stale), a read without a warm-up that
    // begins meanwhile runs on an ordinary reader as it does whenever the large one is busy:
    // neither waits for it.
    template<typename Work>
    auto readWithLargeCache(Work&& work, std::function<void(DatabaseConnection&)> warmUp = {})
        -> std::invoke_result_t<Work&, DatabaseConnection&>
    {
        if (configuration_.largeReaderCacheKibibytes <= 0)
            return read(std::forward<Work>(work));
        LargeRead running(*this, std::move(warmUp));
        std::unique_lock lock(largeReaderMutex_, std::try_to_lock);
        if (!lock.owns_lock() && running.hasWarmUp)
            lock = takeLargeReaderFromFill();
        if (lock.owns_lock() && beginOnLargeReader(false)) {
            return onPageThread([&] {
                sizeLargeReaderCache(running.hasWarmUp);
                return finishTransaction(*largeReader_, std::forward<Work>(work));
            });
        }
        return read(std::forward<Work>(work));
    }

    // Whether readWithLargeCache would now read on the large reader with its pages in memory
    // (false while that reader is busy).
    bool largeCacheIsCurrent();

    // After the work's commit, the pages other connections hold in their caches are stale
    // (each drops them all as its next read begins): the idle ones hand them back at once, so
    // that a window left open while the index is written holds no search cache and reader caches
    // of pages nobody will read (64 MB and up to 16 MB per reader at 1,000,000 files).
    template<typename Work>
    auto write(Work&& work) -> std::invoke_result_t<Work&, DatabaseConnection&>
    {
        return writeBegunWithin(configuration_.busyTimeout, std::forward<Work>(work));
    }

    // A write that waits at most `wait` (or the pool's busy timeout when shorter) for a lock
    // another process holds on the file, then fails as busy: for a write the user waits on,
    // which should rather give up and say so than keep the window silent. (Once begun, the
    // transaction holds the write lock and waits for no other.)
    template<typename Work>
    auto writeWaitingAtMost(std::chrono::milliseconds wait, Work&& work)
        -> std::invoke_result_t<Work&, DatabaseConnection&>
    {
        return writeBegunWithin(
            std::min(wait, configuration_.busyTimeout), std::forward<Work>(work));
    }

    // The bytes of pages the idle readers (the large one included) hold in their caches.
    std::int64_t idleReaderCacheBytes();

private:
    // The write, its transaction begun waiting at most `wait` for another process's lock.
    template<typename Work>
    auto writeBegunWithin(std::chrono::milliseconds wait, Work&& work)
        -> std::invoke_result_t<Work&, DatabaseConnection&>
    {
        std::lock_guard lock(writerMutex_);
        if (!writer_)
            throwReadOnly();
        const WriteActivity activity(*this);
        const BusyWait patience(*writer_, wait, configuration_.busyTimeout);
        if constexpr (std::is_void_v<std::invoke_result_t<Work&, DatabaseConnection&>>) {
            inTransaction(*writer_, "BEGIN IMMEDIATE", std::forward<Work>(work));
            releaseStalePages();
        } else {
            auto result = inTransaction(*writer_, "BEGIN IMMEDIATE", std::forward<Work>(work));
            releaseStalePages();
            return result;
        }
    }

    // The writer's busy timeout set to `wait` while it lives, when that differs from the pool's.
    struct BusyWait {
        BusyWait(DatabaseConnection& writer, std::chrono::milliseconds wait,
            std::chrono::milliseconds usual)
            : writer(writer)
            , usual(usual)
            , changed(wait != usual)
        {
            if (changed)
                writer.setBusyTimeout(wait);
        }
        ~BusyWait()
        {
            if (changed)
                writer.setBusyTimeout(usual);
        }
        BusyWait(const BusyWait&) = delete;
        BusyWait& operator=(const BusyWait&) = delete;
        DatabaseConnection& writer;
        std::chrono::milliseconds usual;
        bool changed;
    };

    struct ReaderLease {
        explicit ReaderLease(DatabasePool& pool);
        ~ReaderLease();
        DatabasePool& pool;
        std::unique_ptr<DatabaseConnection> connection;
    };

    std::unique_ptr<DatabaseConnection> openConnection(DatabaseConnection::Mode mode);
    std::unique_ptr<DatabaseConnection> openReader();
    std::unique_ptr<DatabaseConnection> openLargeReader();
    // With largeReaderMutex_ held and the large reader open: gives it the size its cache is
    // meant to have now (largeReaderCacheFull_). Returns whether the cache grew. Asked by a
    // read with a warm-up, a fill is started for a cache left small.
    bool sizeLargeReaderCache(bool askForFill = false);
    // Whether the large reader's cache keeps its small size: no fill since it was opened or
    // emptied by a commit.
    bool largeReaderCacheIsSmall() const;

    // Marks a write as running until it ends, for the large reader's warm-up to wait for.
    struct WriteActivity {
        explicit WriteActivity(DatabasePool& pool);
        ~WriteActivity();
        DatabasePool& pool;
    };
    // With largeReaderMutex_ held: begins a read transaction on the large reader (opening it when
    // it is to be read: no warm-up given) and returns true when the work is to run in it: its
    // cache still holds the pages of its last read, or there is no warm-up. Else it ends that
    // transaction and returns false.
    bool beginOnLargeReader(bool warmUp);
    // Stops the fill that holds the large reader and returns its lock once the fill let go;
    // an empty lock when no fill holds it (a read or a look at it does).
    std::unique_lock<std::mutex> takeLargeReaderFromFill();
    void startWarmUp(bool afterQuiet); // with warmUpMutex_ held
    // A call of readWithLargeCache while it runs: keeps its warm-up as the latest.
    struct LargeRead {
        LargeRead(DatabasePool& pool, std::function<void(DatabaseConnection&)> warmUp);
        ~LargeRead();
        DatabasePool& pool;
        bool hasWarmUp;
    };
    void stopWarmUp(); // with warmUpMutex_ held
    std::chrono::steady_clock::time_point now() const;
    // With warmUpMutex_ held: when the pending fill may begin.
    std::chrono::steady_clock::time_point warmUpQuietFrom() const;
    bool warmUpWaitsForReads() const; // with warmUpMutex_ held
    static int warmUpStopped(void* pool);
    void warmUpLoop();
    void warmUpLargeReader(const std::function<void(DatabaseConnection&)>& warmUp);

    template<typename Work>
    static auto inTransaction(DatabaseConnection& connection, const char* begin, Work&& work)
        -> std::invoke_result_t<Work&, DatabaseConnection&>
    {
        connection.executeScript(begin);
        return finishTransaction(connection, std::forward<Work>(work));
    }
    // Runs the work in the transaction begun on the connection, then commits (rolls back when
    // the work throws).
    template<typename Work>
    static auto finishTransaction(DatabaseConnection& connection, Work&& work)
        -> std::invoke_result_t<Work&, DatabaseConnection&>
    {
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Work&, DatabaseConnection&>>) {
                work(connection);
                connection.executeScript("COMMIT");
            } else {
                auto result = work(connection);
                connection.executeScript("COMMIT");
                return result;
            }
        } catch (...) {
            rollback(connection);
            throw;
        }
    }
    static void rollback(DatabaseConnection& connection) noexcept;
    // Runs the task on the pool's page thread and returns its value or passes its error on.
    template<typename Task> auto onPageThread(Task&& task) -> std::invoke_result_t<Task&>
    {
        std::packaged_task<std::invoke_result_t<Task&>()> packaged(std::forward<Task>(task));
        auto result = packaged.get_future();
        runOnPageThread([&packaged] { packaged(); });
        return result.get();
    }
    void runOnPageThread(std::function<void()> job);
    void pageThreadLoop();
    [[noreturn]] void throwReadOnly() const;
    // Frees the cached pages of the readers nobody uses now; a busy one keeps them until its
    // next read drops them.
    void releaseStalePages();

    std::string path_;
    Configuration configuration_;
    std::mutex writerMutex_;
    std::unique_ptr<DatabaseConnection> writer_;
    std::unique_ptr<WalCheckpointer> checkpointer_;

    std::mutex readerMutex_;
    std::condition_variable readerAvailable_;
    std::vector<std::unique_ptr<DatabaseConnection>> idleReaders_;
    int readerCount_ = 0;

    std::mutex largeReaderMutex_;
    std::unique_ptr<DatabaseConnection> largeReader_; // opened at its first read
    // Its data version when its cache last held current pages; none while it holds none.
    std::optional<std::int64_t> largeReaderVersion_;
    int largeReaderCacheKibibytesSet_ = 0; // its cache's size, in KiB
    // Set by a fill, cleared by a commit that empties the cache.
    bool largeReaderCacheFull_ = false;

    std::mutex warmUpMutex_;
    std::condition_variable warmUpWake_;
    std::function<void(DatabaseConnection&)> warmUp_; // the latest read's
    bool warmUpPending_ = false;
    bool warmUpAfterQuiet_ = false; // the pending fill waits for largeReaderWarmUpQuiet
    bool readSinceWarmUp_ = false;
    bool warming_ = false; // a warm-up runs on the large reader
    bool fillHoldsReader_ = false; // a fill has the large reader's lock
    std::atomic<bool> warmUpStopping_ = false; // asks the running warm-up to stop
    bool stopping_ = false;
    int writesRunning_ = 0;
    int largeReadsRunning_ = 0;
    std::chrono::steady_clock::time_point lastWriteEnd_
        = std::chrono::steady_clock::time_point::min();
    std::chrono::steady_clock::time_point lastLargeReadEnd_
        = std::chrono::steady_clock::time_point::min();
    std::thread warmUpThread_; // started with the first warm-up

    std::mutex pageThreadMutex_;
    std::condition_variable pageThreadWake_;
    std::vector<std::function<void()>> pageThreadJobs_;
    bool pageThreadStopping_ = false;
    std::thread pageThread_; // started with the first job
};

} // namespace ambrel
