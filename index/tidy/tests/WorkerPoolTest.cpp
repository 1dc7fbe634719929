#include "index/tidy/WorkerPool.h"

#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>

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
};

QTEST_GUILESS_MAIN(WorkerPoolTest)
#include "WorkerPoolTest.moc"
