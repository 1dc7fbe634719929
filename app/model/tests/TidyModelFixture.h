#pragma once
// A model over a real index in a temporary home folder, with a Trash of its own
// (XDG_DATA_HOME points into the temporary folder), a fake clock and scheduler, a fake indexing
// engine (the test hands the model its events), and a clipboard, beep and announcer that record
// what they were asked to do. Background work runs at once on the test's
// thread, or is held until the test runs it, so a test decides the order in which results land.

#include "app/model/AppModel.h"
#include "app/model/AppSettings.h"
#include "app/model/tests/FakeScheduler.h"
#include "app/model/tests/ModelFixture.h"
#include "app/model/tests/WriteAndIndex.h"
#include "index/platform/MetadataReader.h"
#include "index/platform/tests/TreeFixture.h"
#include "index/store/IndexStore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ambrel::test {

// Runs background jobs at once on the calling thread, or, while `hold` is set, keeps them
// until the test runs them.
struct ManualRunner {
    bool hold = false;
    std::deque<std::function<void()>> jobs;

    void run(std::function<void()> job)
    {
        if (hold)
            jobs.push_back(std::move(job));
        else
            job();
    }
    // Runs the held job at `index` (in the order they were started).
    void runJob(std::size_t index)
    {
        auto job = std::move(jobs.at(index));
        jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(index));
        job();
    }
};

// Runs `action` just before the model receives its `nth` (from 1) result of background work,
// so that work started later can land first.
class BeforeResult : public QObject {
public:
    BeforeResult(QObject* model, int nth, std::function<void()> action)
        : model_(model)
        , remaining_(nth)
        , action_(std::move(action))
    {
        model_->installEventFilter(this);
    }
    ~BeforeResult() override { model_->removeEventFilter(this); }
    bool fired() const { return remaining_ <= 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == model_ && event->type() == QEvent::MetaCall && remaining_ > 0
            && --remaining_ == 0)
            action_();
        return false;
    }

private:
    QObject* model_;
    int remaining_;
    std::function<void()> action_;
};

class TidyModelFixture {
public:
    TidyModelFixture()
        : home(directory.filePath("home").toStdString())
        , downloads(home + "/Downloads")
        , store(std::make_shared<IndexStore>(directory.filePath("index.sqlite").toStdString()))
    {
        qputenv("XDG_DATA_HOME", directory.filePath("data-home").toLocal8Bit());
        makeFolder(downloads);
        makeFolder(home + "/Documents");
    }

    ~TidyModelFixture()
    {
        model.reset();
        qunsetenv("XDG_DATA_HOME");
    }

    AppEnvironment environment()
    {
        AppEnvironment environment;
        environment.scheduler = scheduler;
        environment.clock = scheduler->clock();
        environment.runInBackground
            = [runner = runner](std::function<void()> job) { runner->run(std::move(job)); };
        if (analysisRunner) {
            environment.runAnalysisInBackground
                = [runner = analysisRunner](
                      std::function<void()> job) { runner->run(std::move(job)); };
        }
        environment.copyText = [recorder = recorder](const std::string& text) {
            recorder->clipboard.push_back(text);
        };
        environment.beep = [recorder = recorder] { ++recorder->beeps; };
        environment.announce = [recorder = recorder](const std::string& text) {
            recorder->announcements.push_back(text);
        };
        environment.settings = settings;
        environment.trash = TrashService::defaultTrash();
        environment.trash.reserve
            = [refused = refused, reserve = environment.trash.reserve](const std::string& path) {
                  if (refused->contains(path))
                      return std::optional<FreedesktopTrash::Reservation>();
                  return reserve(path);
              };
        environment.lastUsed = [](const std::string&) { return std::optional<double>(); };
        environment.bundleIdentifier
            = [](const std::string&) { return std::optional<std::string>(); };
        environment.makeIndexer = [](std::shared_ptr<IndexStore>, const IndexConfiguration& c) {
            return std::unique_ptr<IndexingEngine>(new FakeIndexingEngine(c));
        };
        environment.fatal = [](const std::string& message) { qFatal("%s", message.c_str()); };
        return environment;
    }

    // The model over the index, showing a destination that asks for no analysis.
    AppModel& makeModel()
    {
        model = std::make_unique<AppModel>(store,
            IndexConfiguration(
                {home, downloads}, IndexConfiguration::defaultExcludedFolderNames(), downloads),
            false, environment());
        model->setDestination(Destination::library().at(1)); // recents
        settle();
        return *model;
    }

    // Writes home/relative and indexes it as a scan would; `adjust` may change the record
    // first (an old date, the screenshot flag).
    FileRecord add(const std::string& relative, const std::string& bytes,
        const std::function<void(FileRecord&)>& adjust = {})
    {
        return writeAndIndex(*store, home + "/" + relative, bytes, adjust);
    }

    // An old screenshot: a clean-up item of the screenshots card.
    FileRecord addOldScreenshot(const std::string& relative, std::int64_t size)
    {
        return add(relative, std::string(static_cast<std::size_t>(size), 's'), [&](FileRecord& r) {
            r.isScreenshot = true;
            r.addedAt.reset();
            r.createdAt.reset();
            r.modifiedAt = scheduler->now() - 40 * 86400.0;
        });
    }

    // The scan ended: the index is ready and the reports are stale.
    void finishScan()
    {
        model->handleIndexerEvent(Indexer::Event::scanFinished(0, 0));
        settle();
    }

    // Delivers every result of background work that has landed, and what those start.
    static void settle()
    {
        for (int round = 0; round < 20; ++round)
            QCoreApplication::sendPostedEvents();
    }

    // Seconds passing on the fake clock, with the results of what their timers started.
    void advance(double seconds)
    {
        scheduler->advance(seconds);
        settle();
    }

    QTemporaryDir directory;
    std::string home;
    std::string downloads;
    std::shared_ptr<IndexStore> store;
    std::shared_ptr<FakeScheduler> scheduler = std::make_shared<FakeScheduler>();
    std::shared_ptr<ManualRunner> runner = std::make_shared<ManualRunner>();
    // Set before makeModel: the analyses' own runner. Unset, they run on `runner`.
    std::shared_ptr<ManualRunner> analysisRunner;
    std::shared_ptr<Recorded> recorder = std::make_shared<Recorded>();
    std::shared_ptr<AppSettings> settings
        = std::make_shared<AppSettings>(QStringList {}, std::make_unique<MemorySettingsStore>());
    // Paths whose move to the Trash fails, as for a locked file.
    std::shared_ptr<std::set<std::string>> refused = std::make_shared<std::set<std::string>>();
    std::unique_ptr<AppModel> model;
};

// A record of a path alone, with a size.
inline FileRecord record(const std::string& path, std::int64_t size = 1)
{
    FileRecord made;
    made.path = path;
    made.name = path;
    made.size = size;
    return made;
}

} // namespace ambrel::test
