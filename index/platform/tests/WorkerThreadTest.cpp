// Background runs: lowered priority, cancellation of the running and of a waiting run.
#include "index/platform/WorkerThread.h"

#include <QTest>

#include <future>
#include <sys/resource.h>

using namespace ambrel;

// WorkerThread is checked for the nice value of each priority, for one stop request that reaches
// both the running and the queued run, and for no run after shutdown.
class WorkerThreadTest : public QObject {
    Q_OBJECT

private slots:
    void runsAtLoweredPriority_data()
    {
        QTest::addColumn<int>("priority");
        QTest::addColumn<int>("nice");
        // Each priority maps to an expected nice value, compared with getpriority read from inside
        // the run.
        QTest::newRow("utility") << static_cast<int>(WorkerThread::Priority::utility) << 10;
        QTest::newRow("background") << static_cast<int>(WorkerThread::Priority::background) << 19;
    }

    void runsAtLoweredPriority()
    {
        QFETCH(int, priority);
        QFETCH(int, nice);
        WorkerThread worker(static_cast<WorkerThread::Priority>(priority));
        std::promise<int> seen;
        std::promise<void> finished;
        // The second callable reports the run's end; the test waits for it before the worker is
        // destroyed.
        worker.run([&](std::stop_token) { seen.set_value(getpriority(PRIO_PROCESS, 0)); },
            [&] { finished.set_value(); });
        QCOMPARE(seen.get_future().get(), nice);
        finished.get_future().get();
    }

    void stopReachesRunningAndWaitingRuns()
    {
        WorkerThread worker(WorkerThread::Priority::utility);
        std::promise<void> started;
        std::promise<bool> first;
        std::promise<bool> second;
        auto waitForStop = [](std::stop_token stop) {
            while (!stop.stop_requested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        worker.run(
            [&](std::stop_token stop) {
                started.set_value();
                waitForStop(stop);
                first.set_value(true);
            },
            {});
        // Waiting for the start makes sure the second run is handed over while the first is still
        // running.
        started.get_future().get();
        // Given while the first runs: it waits, and a stop asked now reaches it too.
        worker.run(
            [&](std::stop_token stop) {
                waitForStop(stop);
                second.set_value(true);
            },
            {});
        // A single request must end both runs: each promise is set only after its loop sees the
        // stop.
        worker.requestStop();
        QVERIFY(first.get_future().get());
        QVERIFY(second.get_future().get());
    }

    void shutdownEndsARun()
    {
        WorkerThread worker(WorkerThread::Priority::background);
        std::promise<void> started;
        worker.run(
            [&](std::stop_token stop) {
                started.set_value();
                while (!stop.stop_requested())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            },
            {});
        started.get_future().get();
        worker.shutdown();
        // After shutdown this function must not be called; QFAIL would fail the test if it were.
        worker.run([](std::stop_token) { QFAIL("ran after shutdown"); }, {});
    }
};

QTEST_GUILESS_MAIN(WorkerThreadTest)
#include "WorkerThreadTest.moc"
