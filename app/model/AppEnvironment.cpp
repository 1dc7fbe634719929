#include "app/model/AppEnvironment.h"

#include "app/model/AppSettings.h"
#include "index/platform/BootClock.h"
#include "index/platform/ThreadPriority.h"
#include "index/store/IndexStore.h"
#include "index/tidy/CleanupAnalyzer.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ambrel {

namespace {

// A QTimer per task, parented to the scheduler's own object so none outlives it.
class TimerScheduler : public Scheduler {
public:
    TaskHandle schedule(double seconds, std::function<void()> action) override
    {
        auto task = std::make_shared<TimerTask>();
        auto* timer = new QTimer(&owner_);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        task->timer = timer;
        QObject::connect(timer, &QTimer::timeout, timer, [task, timer, action = std::move(action)] {
            timer->deleteLater();
            if (!task->pending)
                return;
            task->pending = false;
            action();
        });
        const double milliseconds = std::max(0.0, seconds * 1000.0);
        timer->start(static_cast<int>(std::min(milliseconds, 2'000'000'000.0)));
        return task;
    }

    double continuousNow() const override { return BootClock::now(); }

private:
    struct TimerTask : ScheduledTask {
        bool pending = true;
        QPointer<QTimer> timer;

        void cancel() override
        {
            pending = false;
            if (timer)
                timer->deleteLater();
        }
        bool isPending() const override { return pending; }
    };

    QObject owner_;
};

// The real engine, with the machine's background-work policy.
class IndexerEngine : public IndexingEngine {
public:
    IndexerEngine(std::shared_ptr<IndexStore> store, const IndexConfiguration& configuration)
        : indexer_(std::move(store), configuration)
    {
    }

    const IndexConfiguration& configuration() const override { return indexer_.configuration(); }
    Indexer::EventStream& events() override { return indexer_.events(); }
    std::future<void> start() override { return indexer_.start(); }
    std::future<void> rebuild() override { return indexer_.rebuild(); }

private:
    Indexer indexer_;
};

double systemClock()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

AppEnvironment AppEnvironment::standard(const QStringList& launchArguments)
{
    AppEnvironment environment;
    environment.scheduler = std::make_shared<TimerScheduler>();
    environment.clock = &systemClock;
    environment.runInBackground = [](std::function<void()> job) {
        // The result of the future is the job's posted call; the future itself is not needed.
        (void)QtConcurrent::run(QThreadPool::globalInstance(), std::move(job));
    };
    // Threads of their own that run nothing but analyses, so each is lowered for good (a thread
    // cannot raise its priority again). The model runs at most one analysis of each kind at a
    // time. The pool goes with the last copy of this runner, the model's, which has stopped and
    // waited for its analyses by then: no thread of it is left for the process's exit, where a
    // function-local pool was torn down after the statics a running finder used.
    environment.runAnalysisInBackground
        = [analyses = std::make_shared<QThreadPool>()](std::function<void()> job) {
              (void)QtConcurrent::run(analyses.get(), [job = std::move(job)] {
                  lowerCallingThreadPriority(ThreadPriority::utility);
                  job();
              });
          };
    environment.copyText = [](const std::string&) {};
    environment.beep = [] {};
    environment.announce = [](const std::string&) {};
    environment.settings = std::make_shared<AppSettings>(launchArguments, makeFileSettingsStore());
    environment.trash = TrashService::defaultTrash();
    environment.lastUsed = &CleanupAnalyzer::Environment::defaultLastUsed;
    environment.bundleIdentifier = &CleanupAnalyzer::Environment::defaultBundleIdentifier;
    environment.makeIndexer
        = [](std::shared_ptr<IndexStore> store, const IndexConfiguration& configuration) {
              return std::unique_ptr<IndexingEngine>(
                  std::make_unique<IndexerEngine>(std::move(store), configuration));
          };
    environment.fatal = [](const std::string& message) {
        std::fprintf(stderr, "%s\n", message.c_str());
        std::exit(EXIT_FAILURE);
    };
    return environment;
}

} // namespace ambrel
