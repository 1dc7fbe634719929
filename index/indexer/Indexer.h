#pragma once
// Indexer: keeps the index database in step with the root folders. A full scan at start, live
// updates from file-system events, and three kinds of follow-on work (package sizing, media
// enrichment, text extraction) that run in the background after a scan or an update. It reports
// what it does on one event stream that keeps the newest 64 waiting events.
//
// Concurrency. The indexer's operations run one at a time, in the order they were asked for, on
// its own serial executor thread; its mutable state is touched only there, so it has no locks.
// Public operations may be called from any thread: the asynchronous ones return a future of
// their end; stop() blocks until it has run. A full scan holds the executor from scanStarted to
// scanFinished, so file-system batches wait behind it. Follow-on work runs on long-lived worker
// threads at lowered CPU and I/O priority (sizing lowest), never on the executor, and is
// cancelled through std::stop_token. Nothing in the engine waits for the consumer of events.

#include "index/indexer/IndexConfiguration.h"
#include "index/indexer/LatestQueue.h"
#include "index/indexer/StoreAttempt.h"
#include "index/platform/BackgroundWorkPolicy.h"
#include "index/platform/FileWatcher.h"
#include "index/sql/DatabaseError.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace ambrel {

class IndexStore;
class SerialExecutor;
class WorkerThread;

class Indexer {
public:
    struct Event {
        enum class Kind {
            scanStarted, // a full scan began
            scanProgress, // filesSeen so far in the running full scan (or a new folder's scan)
            scanFinished, // files seen by the whole full scan, and its duration in seconds
            filesChanged, // rows were written or deleted: readers of the index should reload
            textProgress, // files still waiting for text, and whether extraction is paused
            // The index could not be written or read (disk full, read-only, locked by another
            // process): `message` says why. What was not stored waits for the next event or scan.
            storeFailed,
        };
        Kind kind = Kind::filesChanged;
        std::int64_t filesSeen = 0;
        std::int64_t files = 0;
        double seconds = 0;
        std::int64_t remaining = 0;
        bool paused = false;
        std::string message {};
        // storeFailed: what the user is told, in place of `message` (the database's words,
        // for the log).
        FailureCause cause = FailureCause::other;
        // filesChanged: what was written. `rows`: files came, went or changed, or any of their
        // facts; `text`: only the extracted text of files (its words, tags, keywords and text
        // status); `media`: only the media facts (pixel size, duration, device) of `paths`.
        enum class Change : std::uint8_t { rows, text, media };
        Change change = Change::rows;
        std::vector<std::string> paths {};

        static Event scanStarted() { return {Kind::scanStarted}; }
        static Event scanProgress(std::int64_t filesSeen)
        {
            return {Kind::scanProgress, filesSeen};
        }
        static Event scanFinished(std::int64_t files, double seconds)
        {
            return {Kind::scanFinished, 0, files, seconds};
        }
        static Event filesChanged() { return {Kind::filesChanged}; }
        static Event textWritten()
        {
            Event event {Kind::filesChanged};
            event.change = Change::text;
            return event;
        }
        static Event mediaWritten(std::vector<std::string> paths)
        {
            Event event {Kind::filesChanged};
            event.change = Change::media;
            event.paths = std::move(paths);
            return event;
        }
        static Event textProgress(std::int64_t remaining, bool paused)
        {
            return {Kind::textProgress, 0, 0, 0, remaining, paused};
        }
        static Event storeFailed(const std::exception& error)
        {
            return {Kind::storeFailed, 0, 0, 0, 0, false, error.what(), failureCause(error)};
        }
        // Same case and equal payload.
        bool operator==(const Event&) const = default;

        // Makes room in a full stream. The oldest event goes; a change that goes lives on in
        // the next waiting change, widened to say both, or else takes the place of a progress
        // event that a later one of its kind supersedes. A reader that missed a change would
        // keep showing what it no longer holds.
        static void makeRoom(std::deque<Event>& waiting);
    };

    // Single consumer; putting in never blocks; beyond its capacity the oldest event makes room
    // as Event::makeRoom says.
    class EventStream : public LatestQueue<Event> {
    public:
        explicit EventStream(std::size_t capacity)
            : LatestQueue(capacity, &Event::makeRoom)
        {
        }
    };

    static constexpr std::size_t eventCapacity = 64;
    static constexpr std::size_t batchSize = 500; // records per write of a scan
    static constexpr std::int64_t progressInterval = 2000; // files seen between scanProgress
    static constexpr double watcherLatency = 1.0; // seconds a file-system batch gathers
    // Media, text and live updates that met a failing store (full, read-only, locked by another
    // process) are tried again after storeRetryFirst, then twice as long while the store keeps
    // failing, up to storeRetryLongest. Each failed try sends storeFailed.
    static constexpr std::chrono::milliseconds storeRetryFirst {1000};
    static constexpr std::chrono::milliseconds storeRetryLongest {60000};

    // What text extraction asks before each batch; callable from any thread.
    using BackgroundPolicy = std::function<BackgroundWorkPolicy::Decision()>;

    // Starts nothing and reads nothing. The application passes BackgroundWorkPolicy::current.
    Indexer(
        std::shared_ptr<IndexStore> store, IndexConfiguration configuration,
        BackgroundPolicy backgroundPolicy = [] { return BackgroundWorkPolicy::current(); });
    // Stops watching, cancels the follow-on work and waits for the running operation.
    ~Indexer();

    Indexer(const Indexer&) = delete;
    Indexer& operator=(const Indexer&) = delete;

    const IndexConfiguration& configuration() const { return configuration_; }
    EventStream& events() { return events_; }

    // Starts watching the roots (once), then runs a full scan; the future is ready when that
    // scan, and any scan asked for during it, has ended. Follow-on work runs on.
    std::future<void> start();
    // Stops watching (batches not yet handled are dropped) and asks the running follow-on work
    // to stop; requests noted meanwhile are kept. Blocks until done.
    void stop();
    // Deletes every row (a failure is reported as storeFailed), sends filesChanged, then runs a
    // full scan.
    std::future<void> rebuild();

    // A full scan of every root. Asked for during a scan, it runs once more after it. A root
    // whose scan failed on the store counts no files and sends storeFailed.
    std::future<void> scanAll();
    // Applies one batch of file-system events: a must-rescan event anywhere in it means a full
    // scan; otherwise each path's item is read again, new folders are scanned. Store failures
    // send one storeFailed for the batch, and the batch is applied again later (see
    // storeRetryFirst).
    std::future<void> handle(std::vector<FileWatcher::Event> batch);
    // True for paths outside every root, below a hidden or excluded folder, or inside a package.
    bool isIgnored(const std::string& path) const;

    // Follow-on work. Each kind runs as at most one run at a time. startSizing does nothing
    // while sizing runs, and otherwise starts a run when packages wait for their size. The two
    // schedule calls start a run, or, while one runs, note one request that one more run serves
    // when it ends. Callable from any thread; they only start a run or note a request.
    void startSizing();
    void scheduleEnrichment();
    void scheduleTextExtraction();
    // Ready when no run of that kind is left (one started by a pending request included).
    std::future<void> waitForEnrichment();
    std::future<void> waitForTextExtraction();

private:
    // --- For the bodies of the follow-on runs (IndexerBackgroundWork.cpp) ---
    // Each body runs on its worker thread, off the executor: it may use store() (the store is
    // safe from any thread) and publish() freely, must return soon after `stop` is requested,
    // and must never wait for the executor. The bookkeeping (clearing the run, serving a noted
    // request, waking waiters) happens after the body returns.

    // Measures the packages of sizingPaths() and stores their sizes; worker at lowest priority.
    void runSizing(std::stop_token stop);
    // Fills in media metadata of the waiting files; worker at utility priority.
    void runEnrichment(std::stop_token stop);
    // Extracts text of the waiting files; worker at utility priority.
    void runTextExtraction(std::stop_token stop);
    // Puts an event into the stream; never blocks, from any thread.
    void publish(Event event) { events_.put(event); }
    IndexStore& store() const { return *store_; }
    // The background-work policy given at construction.
    BackgroundWorkPolicy::Decision backgroundDecision() const { return backgroundPolicy_(); }
    // The paths read from the store when the running sizing run was started; unchanged until
    // that run ends.
    const std::vector<std::string>& sizingPaths() const { return sizingPaths_; }

    // --- Executor side ---
    struct FollowOn {
        bool running = false;
        bool requested = false;
        std::vector<std::promise<void>> waiters;
        std::atomic<bool> storeFailed = false; // set by the running body
    };

    // What met a failing store and is tried again when the retry timer fires.
    struct StoreRetry {
        std::vector<FileWatcher::Event> events;
        bool text = false;
        bool media = false;
        bool armed = false;
        std::chrono::milliseconds delay = storeRetryFirst;
        std::uint64_t generation = 0; // a stop drops the retry that is armed
    };

    using Body = void (Indexer::*)(std::stop_token);

    // Runs the job on the executor: at once when already there, else queued.
    void onExecutor(std::function<void()> job);
    void onExecutorAndWait(std::function<void()> job);
    void startWatchingNow();
    void stopNow();
    void scanAllNow();
    // Walks one root (or a new folder) against its stored fingerprints; returns the files seen.
    // Throws the first store error; base is added to the progress counts only.
    std::int64_t scan(const std::string& root, std::int64_t base);
    void handleNow(const std::vector<FileWatcher::Event>& batch);
    void startSizingNow();
    // Builds the indexes a first scan left out; false (the failure sent) when it failed.
    bool restoreIndexesNow();
    void scheduleNow(FollowOn& state, WorkerThread& worker, Body body);
    void launch(FollowOn& state, WorkerThread& worker, Body body, bool servesRequests);
    void finished(FollowOn& state, WorkerThread& worker, Body body, bool servesRequests);
    std::future<void> waitFor(FollowOn& state);
    // Notes the work to try again and arms the retry timer unless it is armed.
    void retryLater(const std::vector<FileWatcher::Event>& events, bool text, bool media);
    void retryNow(std::uint64_t generation);
    // The sink a follow-on body gives its store calls: the failure is sent and noted.
    StoreFailureSink storeFailureSink(FollowOn& state);

    const std::shared_ptr<IndexStore> store_;
    const IndexConfiguration configuration_;
    const BackgroundPolicy backgroundPolicy_;
    EventStream events_ {eventCapacity};

    std::unique_ptr<FileWatcher> watcher_;
    std::uint64_t watchGeneration_ = 0; // batches of an earlier watching period are dropped
    bool isScanning_ = false;
    bool rescanRequested_ = false;
    // By a first scan, and not built again yet; until a scan or a build asks the store, a first
    // scan of an earlier run may have left them (a store opened with leaveDeferredIndexesToScan).
    bool indexesDeferred_ = true;
    std::atomic<bool> closing_ = false; // set by the destructor; ends a running scan
    FollowOn sizing_;
    FollowOn enrichment_;
    FollowOn text_;
    std::vector<std::string> sizingPaths_;
    StoreRetry retry_;

    std::unique_ptr<WorkerThread> sizingWorker_;
    std::unique_ptr<WorkerThread> enrichmentWorker_;
    std::unique_ptr<WorkerThread> textWorker_;
    std::unique_ptr<WorkerThread> retryWorker_; // sleeps until a retry is due
    std::unique_ptr<SerialExecutor> executor_;
};

} // namespace ambrel
