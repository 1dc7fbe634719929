#include "bench/probe/ModelTimings.h"

#include "app/model/AppModel.h"
#include "app/model/AppSettings.h"
#include "index/sql/DatabaseConnection.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <sys/resource.h>
#include <thread>

namespace ambrel::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Timers that fire when the benchmark says so, at once.
class ManualScheduler : public Scheduler {
public:
    TaskHandle schedule(double, std::function<void()> action) override
    {
        auto task = std::make_shared<Task>();
        tasks_.emplace_back(task, std::move(action));
        return task;
    }
    double continuousNow() const override { return 0; }

    void fireAll()
    {
        auto due = std::move(tasks_);
        tasks_.clear();
        for (auto& [task, action] : due) {
            if (task->pending) {
                task->pending = false;
                action();
            }
        }
    }

private:
    struct Task : ScheduledTask {
        bool pending = true;
        void cancel() override { pending = false; }
        bool isPending() const override { return pending; }
    };
    std::vector<std::pair<std::shared_ptr<Task>, std::function<void()>>> tasks_;
};

// An engine that never scans: the benchmark measures reads of an index that stands still.
class IdleEngine : public IndexingEngine {
public:
    explicit IdleEngine(IndexConfiguration configuration)
        : configuration_(std::move(configuration))
    {
    }
    const IndexConfiguration& configuration() const override { return configuration_; }
    Indexer::EventStream& events() override { return events_; }
    std::future<void> start() override { return ready(); }
    std::future<void> rebuild() override { return ready(); }

private:
    static std::future<void> ready()
    {
        std::promise<void> done;
        done.set_value();
        return done.get_future();
    }
    IndexConfiguration configuration_;
    Indexer::EventStream events_ {Indexer::eventCapacity};
};

// Counts the background jobs given and ended, so the benchmark knows when every load landed.
struct JobCounter {
    std::atomic<int> given {0};
    std::atomic<int> ended {0};

    // Waits for every job, then applies what they posted to the main thread.
    void settle()
    {
        while (ended.load() < given.load())
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        QCoreApplication::sendPostedEvents();
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The folder holding the first indexed path with a "Downloads" component, as the root the
// application would take for the Downloads folder.
std::optional<std::string> downloadsFolder(IndexStore& store)
{
    const auto path = store.pool().read([](DatabaseConnection& db) {
        return db.fetchValue("SELECT path FROM file WHERE path LIKE '%/Downloads/%' LIMIT 1");
    });
    if (!path || !path->toText())
        return std::nullopt;
    const std::string text = *path->toText();
    return text.substr(0, text.find("/Downloads/") + std::string("/Downloads").size());
}

// Indexed words of four letters or more, the ones whose row counts come nearest to 1 % first.
// The vocabulary table lives in the writer's temporary schema; the index itself is not written.
std::vector<std::string> candidateWords(IndexStore& store, long long rows)
{
    return store.pool().write([&](DatabaseConnection& db) {
        db.executeScript("CREATE VIRTUAL TABLE IF NOT EXISTS temp.probe_vocabulary USING "
                         "fts5vocab(main, 'file_fts', 'row')");
        std::vector<std::string> words;
        db.forEachRow(
            "SELECT term FROM temp.probe_vocabulary WHERE length(term) >= 4 AND term GLOB "
            "'[a-z]*' ORDER BY abs(doc - ?) LIMIT 50",
            {static_cast<std::int64_t>(rows / 100)},
            [&](const SqlRow& row) { words.push_back(row.text("term")); });
        return words;
    });
}

} // namespace

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB
}

ModelTimings measureModel(const std::string& database, const ModelTimingOptions& options)
{
    auto store = std::make_shared<IndexStore>(database);
    ModelTimings result;
    result.rows = store->count();

    const QueryParser parser;
    if (options.word) {
        result.word = *options.word;
    } else {
        // A word the parser keeps as a plain term (not a kind, date or source word).
        for (const auto& word : candidateWords(*store, result.rows)) {
            const SearchQuery query = parser.parse(word);
            if (query.terms == std::vector<std::string> {word} && query.kinds.empty() && !query.date
                && !query.source && !query.device && !query.minSize) {
                result.word = word;
                break;
            }
        }
        if (result.word.empty())
            throw std::runtime_error("no indexed word to search for; give one with --word");
    }

    auto scheduler = std::make_shared<ManualScheduler>();
    auto jobs = std::make_shared<JobCounter>();
    AppEnvironment environment;
    environment.scheduler = scheduler;
    environment.clock = [] { return QueryParser::systemNow(); };
    environment.runInBackground = [jobs](std::function<void()> job) {
        ++jobs->given;
        (void)QtConcurrent::run(QThreadPool::globalInstance(), [jobs, job = std::move(job)] {
            job();
            ++jobs->ended;
        });
    };
    environment.copyText = [](const std::string&) {};
    environment.beep = [] {};
    environment.announce = [](const std::string&) {};
    environment.settings
        = std::make_shared<AppSettings>(QStringList {}, std::make_unique<MemorySettingsStore>());
    environment.trash = {
        [](const std::string&) { return std::optional<FreedesktopTrash::Reservation>(); },
        [](const FreedesktopTrash::Reservation&) { return false; },
        [](const FreedesktopTrash::Reservation&) {},
        [](const std::string&, const std::string&) { return FreedesktopTrash::PutBack::failed; },
        [](const std::string&, const std::string&) {}};
    environment.lastUsed = [](const std::string&) { return std::optional<double>(); };
    environment.bundleIdentifier = [](const std::string&) { return std::optional<std::string>(); };
    environment.makeIndexer = [](std::shared_ptr<IndexStore>, const IndexConfiguration& c) {
        return std::unique_ptr<IndexingEngine>(std::make_unique<IdleEngine>(c));
    };
    environment.fatal = [](const std::string& message) { throw std::runtime_error(message); };

    const auto downloads = downloadsFolder(*store);
    IndexConfiguration configuration(
        downloads ? std::vector<std::string> {*downloads} : std::vector<std::string> {},
        IndexConfiguration::defaultExcludedFolderNames(), downloads);
    AppModel model(store, configuration, false, std::move(environment));

    // From the moment a destination is set to the moment its load is applied, each run starting
    // from the clean-up screen (which lists no files).
    const std::optional<Destination> cleanup = Destination::cleanup();
    const auto timeLoad = [&](const Destination& destination) {
        std::vector<double> runs;
        for (int run = 0; run < options.repeat; ++run) {
            model.setDestination(cleanup);
            jobs->settle();
            const auto start = Clock::now();
            model.setDestination(destination);
            jobs->settle();
            runs.push_back(millisecondsSince(start));
        }
        return median(runs);
    };

    // Searches one right after another, as a user types them.
    bool firstSearches = true;
    const auto timeSearches = [&] {
        std::vector<double> searches;
        for (int run = 0; run < options.repeat; ++run) {
            model.setDestination(Destination::home());
            model.setSearchText("");
            scheduler->fireAll();
            jobs->settle();
            if (firstSearches && options.typingAfterSeconds)
                std::this_thread::sleep_for(std::chrono::seconds(*options.typingAfterSeconds));
            firstSearches = false;
            if (options.afterCommit) {
                store->pool().write([](DatabaseConnection& db) {
                    db.executeScript("CREATE TABLE IF NOT EXISTS probe_commit (at INTEGER);"
                                     "INSERT INTO probe_commit VALUES (unixepoch('now'));");
                });
            }
            model.setSearchText(result.word);
            const auto start = Clock::now();
            scheduler->fireAll();
            jobs->settle();
            searches.push_back(millisecondsSince(start));
        }
        return searches;
    };
    const std::vector<double> searches = timeSearches();
    result.timings.push_back({"search", median(searches)});
    // The first search of a process reads a cold index: no reader holds its pages yet.
    result.timings.push_back({"first-search", searches.front()});
    if (options.typingAfterSeconds) {
        result.timings.push_back(
            {"first-search-typed-after-" + std::to_string(*options.typingAfterSeconds) + "s",
                searches.front()});
    }
    if (!options.afterCommit) {
        // Once searches pause, the search reader's cache is filled with the last one's pages
        // in the background; the same searches then read on it.
        const auto waitFrom = Clock::now();
        while (!store->pool().largeCacheIsCurrent()
            && Clock::now() - waitFrom < std::chrono::seconds(60))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        result.timings.push_back({"search-after-pause", median(timeSearches())});
    }
    model.setSearchText("");
    scheduler->fireAll();
    jobs->settle();

    result.timings.push_back({"load-home", timeLoad(Destination::home())});
    result.timings.push_back({"load-recents", timeLoad(Destination::recents())});
    result.timings.push_back(
        {"load-documents", timeLoad(Destination::category(FileCategory::documents))});
    result.timings.push_back(
        {"load-images", timeLoad(Destination::category(FileCategory::images))});
    result.timings.push_back({"load-downloads", timeLoad(Destination::downloads())});
    result.timings.push_back({"load-large-files", timeLoad(Destination::largeFiles())});
    result.timings.push_back(
        {"load-collection", timeLoad(Destination::collection(ShelfCollection::pdfs))});
    // The Images screen's collections: each summary with its samples as a load reads it, and
    // the lists of two of them, on the error stream beside the lines the budgets hold.
    for (ShelfCollection collection : ShelfCollection::collections(FileCategory::images)) {
        const SearchQuery query = collection.query(parser);
        std::vector<double> runs;
        std::int64_t count = 0;
        for (int run = 0; run < options.repeat; ++run) {
            const auto start = Clock::now();
            count = store->summary(query, LoadRequest::collectionSamples).count;
            runs.push_back(millisecondsSince(start));
        }
        std::fprintf(stderr, "summary-%s %.1f (first %.1f, %lld files)\n",
            std::string(collection.rawValue()).c_str(), median(runs), runs.front(),
            static_cast<long long>(count));
    }
    for (FileCategory category : {FileCategory::videos, FileCategory::archives}) {
        std::fprintf(stderr, "load-%s %.1f\n", std::string(category.rawValue()).c_str(),
            timeLoad(Destination::category(category)));
    }
    for (ShelfCollection collection : {ShelfCollection::iphonePhotos, ShelfCollection::largeImages,
             ShelfCollection::iphoneVideos}) {
        std::fprintf(stderr, "load-collection-%s %.1f\n",
            std::string(collection.rawValue()).c_str(),
            timeLoad(Destination::collection(collection)));
    }

    std::vector<double> stats;
    for (int run = 0; run < options.repeat; ++run) {
        const auto start = Clock::now();
        (void)store->stats();
        stats.push_back(millisecondsSince(start));
    }
    result.timings.push_back({"stats", median(stats)});

    // The search's own store read, for comparison with the whole search above.
    const SearchQuery query = parser.parse(result.word);
    std::vector<double> reads;
    for (int run = 0; run < options.repeat; ++run) {
        const auto start = Clock::now();
        (void)store->search(query, FileSort::relevance, LoadRequest::fileLimit);
        reads.push_back(millisecondsSince(start));
    }
    result.timings.push_back({"search-read", median(reads)});

    // The one read a search without filters makes: its list, totals and source groups.
    std::vector<double> together;
    for (int run = 0; run < options.repeat; ++run) {
        const auto start = Clock::now();
        (void)store->searchWithTotals(query, FileSort::relevance, LoadRequest::fileLimit, false);
        together.push_back(millisecondsSince(start));
    }
    result.timings.push_back({"search-totals-read", median(together)});

    // Counted last: a text read is the pool's cue to fill its search reader's cache in the
    // background. Counted first, that fill ran beside the first timed search and filled the
    // cache with the count's pages rather than the search's, where the application reads no
    // text before the user's first search.
    result.wordRows = store->summary(query, 0).count;
    return result;
}

} // namespace ambrel::bench
