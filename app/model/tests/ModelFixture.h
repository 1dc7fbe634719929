#pragma once
// Fixtures for tests of the application model: an environment of fakes (the fake scheduler and
// clock, memory settings, recorded beeps, announcements and clipboard, a background runner that
// counts or holds its jobs, a fake indexing engine), and a real temporary index built by the
// indexer from a small tree of files whose dates, sizes and download sources the fixture then
// fixes, so that every list has a known order.

#include "app/model/AppEnvironment.h"
#include "app/model/AppModel.h"
#include "app/model/AppSettings.h"
#include "app/model/tests/FakeScheduler.h"
#include "index/indexer/Indexer.h"
#include "index/platform/tests/TreeFixture.h"
#include "index/store/IndexStore.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ambrel::test {

// An indexing engine the test drives: it records start and rebuild calls and lets the test end
// them (or fail them) and put events into the stream.
class FakeIndexingEngine : public IndexingEngine {
public:
    explicit FakeIndexingEngine(IndexConfiguration configuration)
        : configuration_(std::move(configuration))
    {
    }

    const IndexConfiguration& configuration() const override { return configuration_; }
    Indexer::EventStream& events() override { return events_; }
    std::future<void> start() override
    {
        ++startCount;
        starts.emplace_back();
        if (failStart) {
            starts.back().set_exception(
                std::make_exception_ptr(std::runtime_error("the roots cannot be watched")));
        }
        return starts.back().get_future();
    }
    std::future<void> rebuild() override
    {
        ++rebuildCount;
        rebuilds.emplace_back();
        return rebuilds.back().get_future();
    }

    int startCount = 0;
    int rebuildCount = 0;
    bool failStart = false;
    std::vector<std::promise<void>> starts;
    std::vector<std::promise<void>> rebuilds;

private:
    IndexConfiguration configuration_;
    Indexer::EventStream events_ {Indexer::eventCapacity};
};

// Runs background jobs on the global pool (off the main thread, as the application does) and
// counts them; or, when holding, keeps them until the test runs them, each on a thread of its
// own, in the order the test chooses.
class BackgroundJobs : public std::enable_shared_from_this<BackgroundJobs> {
public:
    std::function<void(std::function<void()>)> runner()
    {
        return [self = shared_from_this()](std::function<void()> job) {
            std::function<void()> counted = [self, job = std::move(job)] {
                job();
                ++self->finished_;
            };
            std::lock_guard lock(self->mutex_);
            ++self->count_;
            if (self->holding_) {
                self->held_.push_back(std::move(counted));
                return;
            }
            (void)QtConcurrent::run(std::move(counted));
        };
    }

    void hold(bool holding)
    {
        std::lock_guard lock(mutex_);
        holding_ = holding;
    }
    // Jobs given so far.
    int count() const
    {
        std::lock_guard lock(mutex_);
        return count_;
    }
    int heldCount() const
    {
        std::lock_guard lock(mutex_);
        return static_cast<int>(held_.size());
    }
    // Runs the held job at `index` (in the order given) to its end, off the main thread.
    void runHeld(int index)
    {
        std::function<void()> job;
        {
            std::lock_guard lock(mutex_);
            job = held_.at(static_cast<std::size_t>(index));
        }
        std::thread(job).join();
    }
    // Waits until every job given has run, then delivers the results they posted.
    bool settle(int timeout = 30000)
    {
        const bool done = QTest::qWaitFor([&] { return finished_.load() == count(); }, timeout);
        QCoreApplication::sendPostedEvents();
        return done;
    }

private:
    mutable std::mutex mutex_;
    bool holding_ = false;
    int count_ = 0;
    std::atomic<int> finished_ {0};
    std::vector<std::function<void()>> held_;
};

// What the fake services recorded.
struct Recorded {
    int beeps = 0;
    std::vector<std::string> announcements;
    std::vector<std::string> clipboard;
};

struct ModelEnvironment {
    std::shared_ptr<FakeScheduler> scheduler = std::make_shared<FakeScheduler>();
    std::shared_ptr<BackgroundJobs> jobs = std::make_shared<BackgroundJobs>();
    std::shared_ptr<Recorded> recorded = std::make_shared<Recorded>();
    // Set when makeIndexer made a fake engine.
    FakeIndexingEngine* engine = nullptr;

    AppEnvironment make(const QStringList& launchArguments = {},
        std::unique_ptr<SettingsStore> store = std::make_unique<MemorySettingsStore>())
    {
        AppEnvironment environment;
        environment.scheduler = scheduler;
        environment.clock = scheduler->clock();
        environment.runInBackground = jobs->runner();
        environment.copyText = [recorded = recorded](const std::string& text) {
            recorded->clipboard.push_back(text);
        };
        environment.beep = [recorded = recorded] { ++recorded->beeps; };
        environment.announce = [recorded = recorded](const std::string& text) {
            recorded->announcements.push_back(text);
        };
        environment.settings = std::make_shared<AppSettings>(launchArguments, std::move(store));
        environment.trash = TrashService::defaultTrash();
        environment.lastUsed = [](const std::string&) { return std::optional<double>(); };
        environment.bundleIdentifier
            = [](const std::string&) { return std::optional<std::string>(); };
        environment.makeIndexer
            = [this](std::shared_ptr<IndexStore>, const IndexConfiguration& configuration) {
                  auto fake = std::make_unique<FakeIndexingEngine>(configuration);
                  engine = fake.get();
                  return std::unique_ptr<IndexingEngine>(std::move(fake));
              };
        environment.fatal = [](const std::string& message) { throw IndexOpenError(message); };
        return environment;
    }
};

// A small home folder indexed by the real indexer, with known dates, sizes and sources.
//
// Dates are days before the fake clock's start; the newest file is 1 day old.
struct TemporaryLibrary {
    static constexpr double now = 1'700'000'000.0;
    static constexpr double day = 86'400.0;

    struct File {
        const char* relative;
        double daysOld;
        std::int64_t size;
        const char* source = nullptr; // a known source id or "web"
        const char* host = nullptr;
    };

    static const std::vector<File>& files()
    {
        static const std::vector<File> table {
            {"Downloads/report.pdf", 1, 120'000, "gmail"},
            {"Downloads/photo.jpg", 2, 800'000, "web", "example.com"},
            {"Downloads/song.mp3", 3, 4'000'000, "web", "music.example.org"},
            {"Downloads/setup.zip", 4, 150'000'000, "slack"},
            {"Documents/budget.pdf", 5, 300'000},
            {"Documents/notes.txt", 6, 2'000},
            {"Documents/plan.docx", 7, 50'000},
            {"Pictures/Screenshot from 2023-11-01.png", 8, 600'000},
            {"Pictures/holiday.jpg", 9, 3'000'000},
            {"Pictures/panorama.png", 10, 25'000'000},
            {"Videos/clip.mp4", 11, 250'000'000},
            {"Music/track.mp3", 12, 5'000'000},
            {"Documents/old-report.pdf", 400, 70'000},
        };
        return table;
    }

    QTemporaryDir directory;
    std::string home = directory.path().toStdString() + "/home";
    std::string databasePath = directory.path().toStdString() + "/index.sqlite";
    std::shared_ptr<IndexStore> store;

    TemporaryLibrary()
    {
        for (const auto& file : files())
            writeFile(home + "/" + file.relative, "content of " + std::string(file.relative));
        store = std::make_shared<IndexStore>(databasePath);
        {
            Indexer indexer(store, configuration());
            indexer.start().get();
        }
        std::vector<FileRecord> fixed;
        for (const auto& file : files()) {
            auto record = store->record(path(file.relative));
            if (!record)
                throw std::runtime_error(std::string("not indexed: ") + file.relative);
            record->modifiedAt = now - file.daysOld * day;
            record->addedAt = record->modifiedAt;
            record->createdAt = record->modifiedAt;
            record->size = file.size;
            if (file.source) {
                record->source = file.source;
                record->sourceURL = std::string("https://")
                    + (file.host ? file.host : "mail.google.com") + "/file";
                if (file.host)
                    record->sourceHost = file.host;
            }
            fixed.push_back(*record);
        }
        store->upsert(fixed);
    }

    std::string path(const std::string& relative) const { return home + "/" + relative; }

    std::vector<std::string> roots() const
    {
        return {home + "/Downloads", home + "/Documents", home + "/Pictures", home + "/Videos",
            home + "/Music"};
    }

    IndexConfiguration configuration() const
    {
        return IndexConfiguration(
            roots(), IndexConfiguration::defaultExcludedFolderNames(), home + "/Downloads");
    }

    // A model over this index with the fake engine; nothing started.
    std::unique_ptr<AppModel> model(ModelEnvironment& environment, bool showsOnboarding = false)
    {
        return std::make_unique<AppModel>(
            store, configuration(), showsOnboarding, environment.make());
    }
};

inline std::vector<std::string> pathsOf(const std::vector<FileRecord>& records)
{
    std::vector<std::string> paths;
    for (const auto& record : records)
        paths.push_back(record.path);
    return paths;
}

} // namespace ambrel::test
