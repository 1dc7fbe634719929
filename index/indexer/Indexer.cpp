#include "index/indexer/Indexer.h"

#include "core/ContentType.h"
#include "index/indexer/ScanWriter.h"
#include "index/indexer/Scanner.h"
#include "index/indexer/SerialExecutor.h"
#include "index/platform/BootClock.h"
#include "index/platform/InterruptibleSleep.h"
#include "index/platform/MetadataReader.h"
#include "index/platform/ThreadPriority.h"
#include "index/platform/WorkerThread.h"
#include "index/store/FingerprintTable.h"
#include "index/store/IndexStore.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unordered_map>

namespace ambrel {
namespace {

// Thrown through the walk to end a scan when the indexer is being destroyed.
struct ScanCancelled { };

std::string withoutFinalSlash(std::string path)
{
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

std::string extensionOf(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string()
                                                     : std::string(name.substr(dot + 1));
}

bool isPackageName(std::string_view name)
{
    return ContentType::packageType(extensionOf(name)).has_value();
}

// True when a folder named like a package lies between `root` and the last component of `rel`
// (which starts with "/"): the item is part of a package, which is indexed as one file.
bool isInsidePackage(const std::string& root, std::string_view rel)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = rel.find('/', start + 1);
        if (slash == std::string_view::npos)
            return false;
        const std::string_view piece = rel.substr(start + 1, slash - start - 1);
        if (!piece.empty() && isPackageName(piece)) {
            const std::string folder = root + std::string(rel.substr(0, slash));
            struct stat status { };
            if (lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
                return true;
        }
        start = slash;
    }
}

bool isPlainFolder(const std::string& path)
{
    struct stat status { };
    if (lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    const std::size_t slash = path.rfind('/');
    return !isPackageName(
        std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1));
}

// True when the path is one of the folders or lies below one of them.
bool isWithinAny(std::string_view path, const std::set<std::string, std::less<>>& folders)
{
    if (folders.empty())
        return false;
    if (folders.contains("/"))
        return true;
    for (;;) {
        if (folders.contains(path))
            return true;
        const std::size_t slash = path.rfind('/');
        if (slash == std::string_view::npos || slash == 0)
            return false;
        path = path.substr(0, slash);
    }
}

bool isProgress(const Indexer::Event& event)
{
    using Kind = Indexer::Event::Kind;
    return event.kind == Kind::scanProgress || event.kind == Kind::textProgress;
}

// `later` comes to say what `earlier` said as well: rows anywhere make rows; media facts bring
// their files. Text alone adds nothing: every change reloads the reader's views.
void widen(Indexer::Event& later, Indexer::Event&& earlier)
{
    using Change = Indexer::Event::Change;
    if (later.change == Change::rows || earlier.change == Change::text)
        return;
    if (earlier.change == Change::rows) {
        later.change = Change::rows;
        later.paths.clear();
        return;
    }
    later.change = Change::media;
    later.paths.insert(later.paths.end(), std::make_move_iterator(earlier.paths.begin()),
        std::make_move_iterator(earlier.paths.end()));
}

} // namespace

void Indexer::Event::makeRoom(std::deque<Event>& waiting)
{
    Event oldest = std::move(waiting.front());
    waiting.pop_front();
    if (oldest.kind != Kind::filesChanged)
        return;
    for (Event& later : waiting) {
        if (later.kind == Kind::filesChanged) {
            widen(later, std::move(oldest));
            return;
        }
    }
    for (auto event = waiting.begin(); event != waiting.end(); ++event) {
        const Kind kind = event->kind;
        if (isProgress(*event)
            && std::any_of(std::next(event), waiting.end(),
                [kind](const Event& later) { return later.kind == kind; })) {
            *event = std::move(oldest);
            return;
        }
    }
    // Every waiting event must stay: the change goes, as any oldest event would.
}

Indexer::Indexer(std::shared_ptr<IndexStore> store, IndexConfiguration configuration,
    BackgroundPolicy backgroundPolicy)
    : store_(std::move(store))
    , configuration_(std::move(configuration))
    , backgroundPolicy_(std::move(backgroundPolicy))
    , sizingWorker_(std::make_unique<WorkerThread>(WorkerThread::Priority::background))
    , enrichmentWorker_(std::make_unique<WorkerThread>(WorkerThread::Priority::utility))
    , textWorker_(std::make_unique<WorkerThread>(WorkerThread::Priority::utility))
    , retryWorker_(std::make_unique<WorkerThread>(WorkerThread::Priority::utility))
    , executor_(std::make_unique<SerialExecutor>())
{
    // Scans and live updates run while the window is in use: a scan's walk keeps a processor
    // busy for a minute at a million files, and at the interface's own priority it took the
    // interface thread's turns on a busy machine, so clicks waited. The first scan's writer
    // thread is started from this one and takes its priority with it. Nothing waits on this
    // thread from the interface but closing.
    executor_->post([] { lowerCallingThreadPriority(ThreadPriority::utility); });
}

Indexer::~Indexer()
{
    closing_ = true; // read by a running scan's walk, which then ends
    onExecutorAndWait([this] { stopNow(); });
    sizingWorker_->shutdown();
    enrichmentWorker_->shutdown();
    textWorker_->shutdown();
    retryWorker_->shutdown();
    executor_->shutdown();
}

void Indexer::onExecutor(std::function<void()> job)
{
    if (executor_->isCurrent())
        job();
    else
        executor_->post(std::move(job));
}

void Indexer::onExecutorAndWait(std::function<void()> job)
{
    if (executor_->isCurrent())
        job();
    else
        executor_->submit(std::move(job)).wait();
}

std::future<void> Indexer::start()
{
    return executor_->submit([this] {
        startWatchingNow();
        scanAllNow();
    });
}

void Indexer::stop()
{
    onExecutorAndWait([this] { stopNow(); });
}

std::future<void> Indexer::rebuild()
{
    return executor_->submit([this] {
        try {
            store_->removeAll();
        } catch (const std::exception& error) {
            // The scan below repairs what is left: it deletes the rows of files that are gone.
            publish(Event::storeFailed(error));
        }
        publish(Event::filesChanged());
        scanAllNow();
    });
}

std::future<void> Indexer::scanAll()
{
    return executor_->submit([this] { scanAllNow(); });
}

std::future<void> Indexer::handle(std::vector<FileWatcher::Event> batch)
{
    return executor_->submit([this, batch = std::move(batch)] { handleNow(batch); });
}

void Indexer::startSizing()
{
    onExecutor([this] { startSizingNow(); });
}

void Indexer::scheduleEnrichment()
{
    onExecutor([this] { scheduleNow(enrichment_, *enrichmentWorker_, &Indexer::runEnrichment); });
}

void Indexer::scheduleTextExtraction()
{
    onExecutor([this] { scheduleNow(text_, *textWorker_, &Indexer::runTextExtraction); });
}

std::future<void> Indexer::waitForEnrichment()
{
    return waitFor(enrichment_);
}

std::future<void> Indexer::waitForTextExtraction()
{
    return waitFor(text_);
}

// --- Executor side ---

void Indexer::startWatchingNow()
{
    if (watcher_)
        return;
    const std::uint64_t generation = ++watchGeneration_;
    const auto& excluded = configuration_.excludedFolderNames;
    FileWatcher::Options options;
    options.latency = watcherLatency;
    // Folders whose events the live updates would ignore need no watch of their own.
    options.watchDirectory = [&excluded](const std::string&, std::string_view name) {
        return !name.starts_with('.') && !excluded.contains(std::string(name))
            && !isPackageName(name);
    };
    watcher_ = std::make_unique<FileWatcher>(configuration_.roots, std::move(options),
        [this, generation](std::vector<FileWatcher::Event> batch) {
            executor_->post([this, generation, batch = std::move(batch)] {
                if (generation == watchGeneration_)
                    handleNow(batch);
            });
        });
    watcher_->start();
}

void Indexer::stopNow()
{
    if (watcher_)
        watcher_->stop();
    watcher_.reset();
    ++watchGeneration_; // batches already queued from the old watcher are dropped
    if (sizing_.running)
        sizingWorker_->requestStop();
    if (enrichment_.running)
        enrichmentWorker_->requestStop();
    if (text_.running)
        textWorker_->requestStop();
    // What waited for a retry is left to the next scan.
    retry_ = StoreRetry {{}, false, false, false, retry_.delay, retry_.generation + 1};
    retryWorker_->requestStop();
}

void Indexer::scanAllNow()
{
    if (isScanning_) {
        rescanRequested_ = true;
        return;
    }
    for (;;) {
        isScanning_ = true;
        publish(Event::scanStarted());
        const double startedAt = BootClock::now();
        // Into an empty index, the rows go in without the secondary indexes, which are built
        // once after the last root: written row by row, their pages made the scan's cost per
        // file grow with the library. So do the rest of a first scan that was cut short, whose
        // indexes still wait. The work queues' indexes go too unless a follow-on task still
        // runs: none starts before the scan's end, since starting one takes this context.
        try {
            indexesDeferred_
                = store_->deferIndexesForFirstScan(!enrichment_.running && !text_.running);
        } catch (const std::exception&) {
            // The scan goes on with the indexes in place; a store that cannot be written fails
            // its writes too, and those are reported.
        }
        std::int64_t total = 0;
        for (const auto& root : configuration_.roots) {
            std::int64_t files = 0;
            try {
                files = scan(root, total);
            } catch (const std::exception& error) {
                // A root whose scan failed counts no files; the next scan tries it again.
                publish(Event::storeFailed(error));
            } catch (const ScanCancelled&) {
            }
            total += files;
        }
        // A scan cut short by closing leaves the indexes to the next open or the next scan, so
        // that quitting does not wait for them.
        if (indexesDeferred_ && !closing_)
            restoreIndexesNow();
        // The files the scan left waiting for their text are told before the scan's end, so
        // that no reader takes the index for done while they wait for the text run to start
        // and write its first batch.
        try {
            publish(Event::textProgress(store_->pendingTextCount(), false));
        } catch (const std::exception&) {
            // The text run reports the count again once it reads.
        }
        publish(Event::scanFinished(total, BootClock::now() - startedAt));
        isScanning_ = false;
        startSizingNow();
        scheduleNow(enrichment_, *enrichmentWorker_, &Indexer::runEnrichment);
        scheduleNow(text_, *textWorker_, &Indexer::runTextExtraction);
        if (!rescanRequested_ || closing_)
            return;
        rescanRequested_ = false;
    }
}

std::int64_t Indexer::scan(const std::string& root, std::int64_t base)
{
    const std::string rootPath = withoutFinalSlash(root);
    // Stored rows under the root; each path the walk meets is taken out, so what is left at the
    // end has vanished. The walk meets each path once, so the count is that of distinct paths.
    auto fingerprints = FingerprintTable::read(*store_, rootPath);
    std::int64_t seen = 0;
    std::vector<FileRecord> batch;
    batch.reserve(batchSize);

    auto matches = [](const IndexStore::Fingerprint& stored, double modifiedAt, std::int64_t size) {
        return modifiedAt == stored.modifiedAt && (size == 0 || size == stored.size);
    };
    // Full batches are written while the walk goes on; each progress event follows the writes
    // handed over before it, so the stream reads as if walk and writes took turns.
    std::atomic<bool> changed = false; // by a batch's write
    ScanWriter writer; // after what its jobs use: a scan cut short waits for its running write
    auto reportProgress = [&] {
        if (seen % progressInterval == 0)
            writer.then([this, files = base + seen] { publish(Event::scanProgress(files)); });
    };
    auto visit = [&](FileRecord&& record) {
        if (closing_)
            throw ScanCancelled {};
        ++seen;
        bool unchanged = false;
        if (const auto stored = fingerprints.find(record.path)) {
            unchanged = matches(*stored, record.modifiedAt, record.size);
            fingerprints.erase(record.path);
        }
        if (!unchanged) {
            batch.push_back(std::move(record));
            if (batch.size() >= batchSize) {
                writer.write([this, &changed, full = std::move(batch)] {
                    store_->upsert(full);
                    changed = true;
                    publish(Event::filesChanged());
                });
                batch.clear();
                batch.reserve(batchSize);
            }
        }
        reportProgress();
    };
    // A regular file whose time and size match its row would be dropped by the test above:
    // skip reading its content type and attributes.
    auto skipUnchanged = [&](const std::string& path, double modifiedAt, std::int64_t size) {
        const auto stored = fingerprints.find(path);
        if (!stored || !matches(*stored, modifiedAt, size))
            return false;
        if (closing_)
            throw ScanCancelled {};
        fingerprints.erase(path);
        ++seen;
        reportProgress();
        return true;
    };
    // What the walk could not read keeps its rows: they are not known to be gone.
    std::set<std::string, std::less<>> unreadable;
    // With nothing stored under the root, no file can be unchanged: without the test the walk
    // holds no attributes aside for the files of a folder (see Scanner::UnchangedTest).
    // The root "/" has the empty text as its path stem; the walk itself needs "/".
    Scanner::scan(rootPath.empty() ? "/" : rootPath, configuration_.excludedFolderNames, visit,
        fingerprints.size() == 0 ? Scanner::UnchangedTest {}
                                 : Scanner::UnchangedTest(skipUnchanged),
        [&unreadable](const std::string& path) { unreadable.insert(path); });
    writer.finish();

    const bool wroteRest = !batch.empty();
    store_->upsert(batch);

    // Rows whose path is now a folder lose only their own row: the rows below it are either
    // files this scan just wrote or vanished paths of their own. Every other vanished path
    // goes with everything below it.
    std::vector<std::string> vanished;
    std::vector<std::string> nowFolders;
    for (const auto& path : fingerprints.remaining()) {
        if (!isWithinAny(path, unreadable))
            (isPlainFolder(path) ? nowFolders : vanished).push_back(path);
    }
    store_->remove(vanished);
    store_->removeExactly(nowFolders);
    if (changed || wroteRest || !vanished.empty() || !nowFolders.empty())
        publish(Event::filesChanged());
    return seen;
}

bool Indexer::isIgnored(const std::string& path) const
{
    for (const auto& root : configuration_.roots) {
        const std::string rootPath = withoutFinalSlash(root);
        const bool inRoot = path == rootPath
            || (path.size() > rootPath.size() && path.compare(0, rootPath.size(), rootPath) == 0
                && path[rootPath.size()] == '/');
        if (!inRoot)
            continue;
        const std::string_view rel = std::string_view(path).substr(rootPath.size());
        return Scanner::isExcluded(rel, configuration_.excludedFolderNames)
            || isInsidePackage(rootPath, rel);
    }
    return true;
}

void Indexer::handleNow(const std::vector<FileWatcher::Event>& batch)
{
    for (const auto& event : batch) {
        if (event.mustRescan) {
            scanAllNow();
            return;
        }
    }
    // One entry per path, in order of first appearance, with the new-folder flags of all its
    // events OR-ed: a folder made right after a delete at the same path is still scanned.
    std::vector<std::pair<std::string, bool>> paths;
    std::unordered_map<std::string, std::size_t> indexOfPath;
    for (const auto& event : batch) {
        const auto [found, inserted] = indexOfPath.try_emplace(event.path, paths.size());
        if (inserted)
            paths.emplace_back(event.path, event.isNewFolder);
        else
            paths[found->second].second = paths[found->second].second || event.isNewFolder;
    }

    std::vector<FileRecord> upserts;
    std::vector<std::string> deletes;
    std::vector<std::string> newFolders;
    // Rows of files that a new folder took the place of (a file deleted, a folder made at its
    // path); the folder's own scan only looks below it.
    std::vector<std::string> replacedFiles;
    for (const auto& [path, isNewFolder] : paths) {
        if (isIgnored(path))
            continue;
        const auto values = MetadataReader::resourceValues(path);
        if (!values) {
            deletes.push_back(path);
            continue;
        }
        if (values->isDirectory.value_or(false) && !values->isPackage.value_or(false)) {
            if (isNewFolder) {
                newFolders.push_back(path);
                try {
                    if (store_->record(path))
                        replacedFiles.push_back(path);
                } catch (...) {
                }
            }
            continue;
        }
        auto record = MetadataReader::read(path, *values);
        if (!record) {
            deletes.push_back(path);
            continue;
        }
        if (values->isPackage.value_or(false)) {
            // A package is read with size 0 and measured after the next full scan; while its
            // modification time is unchanged, its measured size still holds.
            try {
                const auto stored = store_->record(path);
                if (stored && stored->modifiedAt == record->modifiedAt)
                    record->size = stored->size;
            } catch (...) {
            }
        }
        // With a final "/" the deletion takes only the rows below the path: those of a folder
        // that stood there (moved away, then a file made in its place), whose files get no
        // events of their own.
        deletes.push_back(path + "/");
        upserts.push_back(std::move(*record));
    }
    // A stale row is corrected by the next event for the path or the next full scan; the first
    // failure of the batch is reported.
    std::optional<Event> failure;
    auto attempt = [&failure](auto&& write) {
        try {
            write();
        } catch (const std::exception& error) {
            if (!failure)
                failure = Event::storeFailed(error);
        } catch (const ScanCancelled&) {
        }
    };
    attempt([&] { store_->upsert(upserts); });
    attempt([&] { store_->remove(deletes); });
    attempt([&] { store_->removeExactly(replacedFiles); });
    for (const auto& folder : newFolders)
        attempt([&] { scan(folder, 0); });
    if (failure) {
        publish(std::move(*failure));
        std::vector<FileWatcher::Event> again;
        for (const auto& [path, isNewFolder] : paths)
            again.push_back({path, false, isNewFolder});
        retryLater(again, false, false);
    } else {
        retry_.delay = storeRetryFirst;
    }
    if (upserts.empty() && deletes.empty() && newFolders.empty())
        return;
    publish(Event::filesChanged());
    if (!upserts.empty() || !newFolders.empty()) {
        scheduleNow(enrichment_, *enrichmentWorker_, &Indexer::runEnrichment);
        scheduleNow(text_, *textWorker_, &Indexer::runTextExtraction);
    }
}

void Indexer::startSizingNow()
{
    if (sizing_.running || closing_)
        return;
    try {
        sizingPaths_ = store_->unsizedPackages();
    } catch (...) {
        return;
    }
    if (!sizingPaths_.empty())
        launch(sizing_, *sizingWorker_, &Indexer::runSizing, false);
}

bool Indexer::restoreIndexesNow()
{
    try {
        // Closing stops the build: quitting does not wait for it, and the next open builds
        // what is left.
        if (!store_->restoreDeferredIndexes(&closing_))
            return false;
        indexesDeferred_ = false;
        return true;
    } catch (const std::exception& error) {
        publish(Event::storeFailed(error));
        return false;
    }
}

void Indexer::scheduleNow(FollowOn& state, WorkerThread& worker, Body body)
{
    if (state.running) {
        state.requested = true;
        return;
    }
    if (closing_)
        return;
    // The work queues are read through indexes that a first scan may have left out: without
    // them the tasks wait and try again, as after any failing store call.
    if (indexesDeferred_ && !restoreIndexesNow()) {
        retryLater({}, &state == &text_, &state == &enrichment_);
        return;
    }
    launch(state, worker, body, true);
}

void Indexer::launch(FollowOn& state, WorkerThread& worker, Body body, bool servesRequests)
{
    state.running = true;
    worker.run([this, body](std::stop_token stop) { (this->*body)(stop); },
        [this, &state, &worker, body, servesRequests] {
            executor_->post([this, &state, &worker, body, servesRequests] {
                finished(state, worker, body, servesRequests);
            });
        });
}

void Indexer::finished(FollowOn& state, WorkerThread& worker, Body body, bool servesRequests)
{
    state.running = false;
    if (state.storeFailed.exchange(false))
        retryLater({}, &state == &text_, &state == &enrichment_);
    else
        retry_.delay = storeRetryFirst;
    if (servesRequests && state.requested && !closing_) {
        state.requested = false;
        launch(state, worker, body, true);
        return;
    }
    for (auto& waiter : state.waiters)
        waiter.set_value();
    state.waiters.clear();
}

void Indexer::retryLater(const std::vector<FileWatcher::Event>& events, bool text, bool media)
{
    if (closing_)
        return;
    retry_.events.insert(retry_.events.end(), events.begin(), events.end());
    retry_.text = retry_.text || text;
    retry_.media = retry_.media || media;
    if (retry_.armed)
        return;
    retry_.armed = true;
    const auto delay = retry_.delay;
    retry_.delay = std::min(delay * 2, storeRetryLongest);
    retryWorker_->run([delay](std::stop_token stop) { sleepUnlessStopped(delay, stop); },
        [this, generation = retry_.generation] {
            executor_->post([this, generation] { retryNow(generation); });
        });
}

void Indexer::retryNow(std::uint64_t generation)
{
    if (generation != retry_.generation || closing_)
        return;
    auto due = std::move(retry_);
    retry_ = StoreRetry {{}, false, false, false, due.delay, due.generation};
    if (!due.events.empty())
        handleNow(due.events);
    if (due.media)
        scheduleNow(enrichment_, *enrichmentWorker_, &Indexer::runEnrichment);
    if (due.text)
        scheduleNow(text_, *textWorker_, &Indexer::runTextExtraction);
}

StoreFailureSink Indexer::storeFailureSink(FollowOn& state)
{
    return [this, &state](const std::exception& error) {
        state.storeFailed = true;
        publish(Event::storeFailed(error));
    };
}

std::future<void> Indexer::waitFor(FollowOn& state)
{
    auto promise = std::make_shared<std::promise<void>>();
    auto future = promise->get_future();
    onExecutor([&state, promise] {
        if (state.running)
            state.waiters.push_back(std::move(*promise));
        else
            promise->set_value();
    });
    return future;
}

} // namespace ambrel
