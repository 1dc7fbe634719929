#include "index/tidy/WorkerPool.h"

#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <sys/resource.h>
#include <vector>

using namespace ambrel;

namespace {

// A gate tasks wait at until it is opened.
class Gate {
public:
    void pass()
    {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }
    void open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

} // namespace

class WorkerPoolTest : public QObject {
    Q_OBJECT

private slots:
    // Copies run at once, up to the pool's threads; the crew's end waits for those running.
    void copiesRunTogether_data()
    {
        QTest::addColumn<unsigned>("threads");
        QTest::addColumn<unsigned>("copies");
        QTest::addColumn<int>("together");
        QTest::newRow("as many threads as copies") << 4u << 4u << 4;
        QTest::newRow("fewer threads") << 2u << 5u << 2;
        QTest::newRow("one copy") << 3u << 1u << 1;
    }

    void copiesRunTogether()
    {
        QFETCH(unsigned, threads);
        QFETCH(unsigned, copies);
        QFETCH(int, together);
        WorkerPool pool(threads);
        Gate gate;
        std::atomic<int> started = 0;
        std::atomic<int> finished = 0;
        {
            WorkerPool::Crew crew(pool, copies, [&] {
                ++started;
                gate.pass();
                ++finished;
            });
            QTRY_COMPARE_WITH_TIMEOUT(started.load(), together, 20000);
            gate.open();
            // The crew lives until every copy a thread took has returned.
            QTRY_COMPARE_WITH_TIMEOUT(finished.load(), int(copies), 20000);
        }
        QCOMPARE(started.load(), int(copies));
    }

    // Ending a crew withdraws the copies no thread has taken and waits for the running ones;
    // the pool's threads then serve the next crew.
    void finishWithdrawsWaitingCopies()
    {
        WorkerPool pool(1);
        Gate gate;
        std::atomic<int> firstRan = 0;
        std::atomic<int> secondRan = 0;
        std::atomic<bool> firstReturned = false;
        {
            WorkerPool::Crew first(pool, 1, [&] {
                ++firstRan;
                gate.pass();
                firstReturned = true;
            });
            QTRY_COMPARE_WITH_TIMEOUT(firstRan.load(), 1, 20000);
            {
                WorkerPool::Crew second(pool, 3, [&] { ++secondRan; });
                second.finish();
            }
            QCOMPARE(secondRan.load(), 0);
            gate.open();
            first.finish();
            QVERIFY(firstReturned);
        }
        WorkerPool::Crew third(pool, 2, [&] { ++secondRan; });
        QTRY_COMPARE_WITH_TIMEOUT(secondRan.load(), 2, 20000);
    }

    // Every copy runs at the pool's priority (the caller's without one); the process's shared
    // pool hashes at utility priority, below the interface thread.
    void copiesRunAtThePoolsPriority_data()
    {
        QTest::addColumn<int>("priority"); // -1: none, 99: the shared pool
        QTest::addColumn<int>("lowest");
        QTest::newRow("no priority") << -1 << 0;
        QTest::newRow("utility") << static_cast<int>(ThreadPriority::utility) << 10;
        QTest::newRow("background") << static_cast<int>(ThreadPriority::background) << 19;
        QTest::newRow("the shared pool") << 99 << 10;
    }

    void copiesRunAtThePoolsPriority()
    {
        QFETCH(int, priority);
        QFETCH(int, lowest);
        const int own = getpriority(PRIO_PROCESS, 0);
        std::optional<WorkerPool> made;
        if (priority != 99) {
            made.emplace(3,
                priority < 0 ? std::nullopt : std::optional(static_cast<ThreadPriority>(priority)));
        }
        WorkerPool& pool = made ? *made : WorkerPool::shared();
        std::mutex mutex;
        std::vector<int> seen;
        std::atomic<int> ran = 0;
        {
            WorkerPool::Crew crew(pool, 3, [&] {
                std::lock_guard lock(mutex);
                seen.push_back(getpriority(PRIO_PROCESS, 0));
                ++ran;
            });
            // Ending the crew would withdraw the copies no thread has taken yet.
            QTRY_COMPARE_WITH_TIMEOUT(ran.load(), 3, 20000);
        }
        QCOMPARE(seen, std::vector<int>(3, std::max(own, lowest)));
        // The test's own thread is left as it was.
        QCOMPARE(getpriority(PRIO_PROCESS, 0), own);
    }
};

QTEST_GUILESS_MAIN(WorkerPoolTest)
#include "WorkerPoolTest.moc"
