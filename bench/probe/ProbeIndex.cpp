// ambrel-probe index ROOT... --db FILE [--upsert-only] [--enrich]: one full scan of the roots
// into the database, printing files, seconds, files per second, peak memory, and the pace of the
// first and the last tenth of the files. When the index
// could not be written or read (by the scan or, with --enrich, by the follow-on work), the
// store's first error goes to standard error and the exit code is 1. An index whose first scan
// was cut short is resumed as the application resumes it: the rest of the rows written without
// the indexes still waiting, which are built at the scan's end.
//
// After a scan it also prints the writer's page counts and the process's bytes read and written.
// --upsert-only walks the roots first (timed apart: "walk seconds") and then times only the
// store's upsert of the same records, in batches of 500, as the baseline of the scan's writes
// (into an empty index, as a first scan writes: the secondary indexes built at the end).
// --enrich waits, after the scan, for the follow-on work that the scan started, with the
// background policy held at "run", and prints the files with media metadata, with text and
// with nothing found, and the seconds until enrichment and text extraction had ended.
#include "bench/probe/ModelTimings.h"
#include "bench/probe/Probe.h"

#include "index/indexer/Indexer.h"
#include "index/indexer/Scanner.h"
#include "index/platform/BackgroundWorkPolicy.h"
#include "index/platform/BootClock.h"
#include "index/sql/DatabasePool.h"
#include "index/sql/SqlRow.h"
#include "index/store/IndexStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ambrel::probe {
namespace {

void report(std::int64_t files, double seconds)
{
    std::printf("files %lld\nseconds %.3f\nfiles/s %.0f\npeak memory %.1f MB\n",
        static_cast<long long>(files), seconds,
        seconds > 0 ? static_cast<double>(files) / seconds : 0, bench::peakMegabytes());
}

int upsertOnly(const std::vector<std::string>& roots, IndexStore& store)
{
    std::vector<FileRecord> records;
    const double walkStartedAt = BootClock::now();
    for (const auto& root : roots)
        Scanner::scan(root, IndexConfiguration::defaultExcludedFolderNames(),
            [&](FileRecord&& record) { records.push_back(std::move(record)); });
    std::printf("walk seconds %.3f\n", BootClock::now() - walkStartedAt);
    std::fflush(stdout);
    const double startedAt = BootClock::now();
    // As a scan writes into an empty index.
    const bool deferred = store.deferIndexesForFirstScan(true);
    std::vector<FileRecord> batch;
    for (auto& record : records) {
        batch.push_back(std::move(record));
        if (batch.size() == Indexer::batchSize) {
            store.upsert(batch);
            batch.clear();
        }
    }
    store.upsert(batch);
    if (deferred)
        store.restoreDeferredIndexes();
    report(static_cast<std::int64_t>(records.size()), BootClock::now() - startedAt);
    return 0;
}

// Whether the cost per file grows with the index: the seconds of the first and of the last
// tenth of the files seen (each from the progress event nearest its bound), and of the end of
// the scan after its last progress event (the last batch, vanished rows, indexes built).
void reportPace(const std::vector<std::pair<std::int64_t, double>>& progress, double startedAt)
{
    if (progress.size() < 3)
        return;
    const std::int64_t total = progress.back().first;
    const auto at = [&](std::int64_t files) {
        const auto found = std::lower_bound(progress.begin(), progress.end(), files,
            [](const auto& entry, std::int64_t value) { return entry.first < value; });
        return found == progress.end() ? progress.back() : *found;
    };
    const auto firstTenth = at(total / 10);
    const auto lastTenth = at(total - total / 10);
    const auto& lastProgress = progress[progress.size() - 2];
    const auto& end = progress.back();
    std::printf("first tenth %lld files %.3f s\nlast tenth %lld files %.3f s\n"
                "after the last progress %.3f s\n",
        static_cast<long long>(firstTenth.first), firstTenth.second - startedAt,
        static_cast<long long>(lastProgress.first - lastTenth.first),
        lastProgress.second - lastTenth.second, end.second - lastProgress.second);
}

// What the writer's page cache did over the scan (pages found in it, pages read from the file
// or the log, pages written), and the bytes and system calls of the process's reads and writes
// (/proc/self/io): counts, unlike times, hardly move with the machine's load.
void reportPages(IndexStore& store)
{
    store.pool().readOnWriter([](DatabaseConnection& db) {
        const auto count = [&](int operation) {
            int current = 0;
            int highest = 0;
            sqlite3_db_status(db.handle(), operation, &current, &highest, 0);
            return current;
        };
        std::printf("writer pages hit %d\nwriter pages missed %d\nwriter pages written %d\n",
            count(SQLITE_DBSTATUS_CACHE_HIT), count(SQLITE_DBSTATUS_CACHE_MISS),
            count(SQLITE_DBSTATUS_CACHE_WRITE));
    });
    std::ifstream io("/proc/self/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value)
        if (name == "rchar:" || name == "wchar:" || name == "syscr:" || name == "syscw:")
            std::printf("io %s %lld\n", name.substr(0, name.size() - 1).c_str(), value);
}

// Files with media facts stored (1) and with nothing found (2), read from the index of
// finished rows.
std::pair<std::int64_t, std::int64_t> mediaStatusCounts(IndexStore& store)
{
    return store.pool().read([](DatabaseConnection& db) {
        std::pair<std::int64_t, std::int64_t> counts;
        db.forEachRow("SELECT mediaStatus, COUNT(*) AS n FROM file WHERE mediaStatus > 0 GROUP "
                      "BY mediaStatus",
            {}, [&](const SqlRow& row) {
                (row.integer("mediaStatus") == 1 ? counts.first : counts.second) = row.integer("n");
            });
        return counts;
    });
}

// After the scan: waits for the follow-on work the scan started (sizing runs beside them).
void enrich(Indexer& indexer, IndexStore& store)
{
    const double startedAt = BootClock::now();
    indexer.waitForEnrichment().wait();
    const double enrichment = BootClock::now() - startedAt;
    indexer.waitForTextExtraction().wait();
    const double text = BootClock::now() - startedAt;
    const auto [withText, nothingFound] = store.textStatusCounts();
    const auto [withMedia, noMedia] = mediaStatusCounts(store);
    std::printf("media %lld\nmedia nothing found %lld\ntext %lld\ntext nothing found %lld\n"
                "enrichment seconds %.3f\ntext seconds %.3f\nfollow-on seconds %.3f\n",
        static_cast<long long>(withMedia), static_cast<long long>(noMedia),
        static_cast<long long>(withText), static_cast<long long>(nothingFound), enrichment, text,
        BootClock::now() - startedAt);
}

int run(std::span<char*> args)
{
    std::vector<std::string> roots;
    std::string database;
    bool onlyUpsert = false;
    bool withEnrichment = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (std::strcmp(args[i], "--db") == 0 && i + 1 < args.size())
            database = args[++i];
        else if (std::strcmp(args[i], "--upsert-only") == 0)
            onlyUpsert = true;
        else if (std::strcmp(args[i], "--enrich") == 0)
            withEnrichment = true;
        else
            roots.emplace_back(args[i]);
    }
    if (roots.empty() || database.empty())
        return 2;
    try {
        IndexStore::Options options;
        options.leaveDeferredIndexesToScan = true;
        auto store = std::make_shared<IndexStore>(database, options);
        if (onlyUpsert)
            return upsertOnly(roots, *store);
        Indexer indexer(store,
            IndexConfiguration(roots, IndexConfiguration::defaultExcludedFolderNames()),
            [] { return BackgroundWorkPolicy::Decision::run; });
        // Events are taken as they come, on a thread of their own, as an application would.
        std::mutex mutex;
        std::condition_variable scanned;
        std::optional<std::int64_t> files; // once the scan's end was taken
        std::string failure; // the first store failure
        std::vector<std::pair<std::int64_t, double>> progress; // files seen, when
        auto note = [&](const Indexer::Event& event) {
            std::lock_guard lock(mutex);
            if (event.kind == Indexer::Event::Kind::scanProgress)
                progress.emplace_back(event.filesSeen, BootClock::now());
            if (event.kind == Indexer::Event::Kind::scanFinished) {
                progress.emplace_back(event.files, BootClock::now());
                files = event.files;
                scanned.notify_all();
            }
            if (event.kind == Indexer::Event::Kind::storeFailed && failure.empty())
                failure = event.message;
        };
        std::jthread consumer([&](std::stop_token stop) {
            while (auto event = indexer.events().take(stop))
                note(*event);
        });
        // Every event sent so far has been taken; the first failure, if any, is reported.
        const auto failed = [&] {
            consumer.request_stop();
            consumer.join();
            while (auto event = indexer.events().tryTake())
                note(*event);
            if (failure.empty())
                return false;
            std::fprintf(stderr, "ambrel-probe index: %s\n", failure.c_str());
            return true;
        };
        const double startedAt = BootClock::now();
        indexer.scanAll().get();
        const double seconds = BootClock::now() - startedAt;
        // The scan's events come in order: once its end was taken, so was its failure.
        const auto scanFailed = [&] {
            std::unique_lock lock(mutex);
            scanned.wait(lock, [&] { return files.has_value(); });
            return !failure.empty();
        };
        if (!scanFailed()) {
            report(*files, seconds);
            reportPace(progress, startedAt);
            reportPages(*store);
            // Follow-on work that meets a failing store ends its run and is tried again later;
            // the probe ends with the failure instead.
            if (withEnrichment)
                enrich(indexer, *store);
        }
        if (failed())
            return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ambrel-probe index: %s\n", error.what());
        return 1;
    }
    return 0;
}

const Registration registration("index", "ROOT... --db FILE [--upsert-only] [--enrich]", run);

} // namespace
} // namespace ambrel::probe
