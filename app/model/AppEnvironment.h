#pragma once
// What the application model asks of the world, gathered in one struct so that tests can hand it
// fakes: timers on the main thread, the wall clock, a place to run work off the main thread, the
// clipboard, the system beep, spoken announcements, the stored settings, the Trash, the two
// lookups of the clean-up rules, the indexing engine, and what to do when the index cannot be
// opened at all. `AppEnvironment::standard()` fills it with the real services that QtCore alone
// can give; the interface layer replaces the clipboard, the beep and the announcer with its own.

#include "index/indexer/IndexConfiguration.h"
#include "index/indexer/Indexer.h"
#include "index/tidy/TrashService.h"

#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

namespace ambrel {

class AppSettings;
class IndexStore;

// A timer started by a Scheduler. Cancelling it before it fires keeps its action from running;
// cancelling it later does nothing. The model compares handles by identity.
class ScheduledTask {
public:
    virtual ~ScheduledTask() = default;
    virtual void cancel() = 0;
    // Neither fired nor cancelled yet.
    virtual bool isPending() const = 0;
};
using TaskHandle = std::shared_ptr<ScheduledTask>;

// Delayed actions on the main thread, timed on a clock that keeps counting while the machine
// sleeps. The scheduler keeps a task alive until it fires or is cancelled, whether or not anyone
// holds its handle.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Runs `action` on the main thread once `seconds` have passed, unless cancelled first. Call
    // on the main thread.
    virtual TaskHandle schedule(double seconds, std::function<void()> action) = 0;
    // Seconds on the continuous clock since an arbitrary start.
    virtual double continuousNow() const = 0;
};

// The engine behind the model's index lifecycle: the real Indexer, or a fake in tests.
class IndexingEngine {
public:
    virtual ~IndexingEngine() = default;
    // Fixed at creation; readable from any thread.
    virtual const IndexConfiguration& configuration() const = 0;
    // Single consumer: the model drains it on the main thread.
    virtual Indexer::EventStream& events() = 0;
    // Starts watching, then runs a full scan; ready when that scan has ended. May carry an error.
    virtual std::future<void> start() = 0;
    // Deletes every row, then runs a full scan; ready when it has ended.
    virtual std::future<void> rebuild() = 0;
};

struct AppEnvironment {
    // Timers of the debounced search, the coalesced reload and the toasts.
    std::shared_ptr<Scheduler> scheduler;
    // The current date in seconds since 1970; callable from any thread.
    std::function<double()> clock;
    // Runs a job on a worker thread at user priority; the job posts its own result back.
    std::function<void(std::function<void()>)> runInBackground;
    // The same for the long analyses of the whole library (clean-up, duplicates), on threads of
    // their own at utility priority, so that neither the interface thread nor the reads the user
    // asked for wait for a processor behind them. Unset: runInBackground.
    std::function<void(std::function<void()>)> runAnalysisInBackground;
    // Replaces the clipboard's contents with plain text.
    std::function<void(const std::string&)> copyText;
    // The system's alert sound.
    std::function<void()> beep;
    // An announcement for assistive technology (a screen reader speaks it).
    std::function<void(const std::string&)> announce;
    // The stored settings with the launch arguments over them.
    std::shared_ptr<AppSettings> settings;
    // Moves one file to the Trash, in the trash service's steps.
    TrashService::Trash trash;
    // When the file at a path was last opened; none when never.
    std::function<std::optional<double>(const std::string&)> lastUsed;
    // The identifier of the application at a path; none when it has none.
    std::function<std::optional<std::string>(const std::string&)> bundleIdentifier;
    // Creates the indexing engine over the opened store; starts nothing.
    std::function<std::unique_ptr<IndexingEngine>(
        std::shared_ptr<IndexStore>, const IndexConfiguration&)>
        makeIndexer;
    // Stops the process with a message for the user; called only when the index cannot be
    // opened. When it returns (tests), the factory gives up and returns no model.
    std::function<void(const std::string&)> fatal;

    // QTimer timers, the system clock, QtConcurrent on a user-priority pool, the Trash and
    // lookups of the engine, the real Indexer with the machine's background-work policy, and
    // the stored settings with `launchArguments` over them. The clipboard, beep and announcer
    // do nothing until the interface layer replaces them; `fatal` prints the message and exits.
    static AppEnvironment standard(const QStringList& launchArguments = {});
};

} // namespace ambrel
