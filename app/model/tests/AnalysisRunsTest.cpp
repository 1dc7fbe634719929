#include "app/model/AnalysisRuns.h"

#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace ambrel;

class AnalysisRunsTest : public QObject {
    Q_OBJECT

private slots:
    void runningAnalysesStopAndAreWaitedFor_data();
    void runningAnalysesStopAndAreWaitedFor();
    void anAnalysisStartedAfterTheEndDoesNothing();
};

void AnalysisRunsTest::runningAnalysesStopAndAreWaitedFor_data()
{
    QTest::addColumn<int>("analyses");
    QTest::newRow("one") << 1;
    QTest::newRow("three at once") << 3;
}

// Analyses that would run for good until told to stop: the end asks each to stop and returns
// only once every one has returned.
void AnalysisRunsTest::runningAnalysesStopAndAreWaitedFor()
{
    QFETCH(int, analyses);
    AnalysisRuns runs;
    QSemaphore started;
    std::atomic<int> sawTheStop = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < analyses; ++i) {
        threads.emplace_back(runs.track([&, stop = runs.token()] {
            started.release();
            while (!stop.stop_requested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Still busy a while after the stop, as a finder finishing its current file.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ++sawTheStop;
        }));
    }
    QVERIFY(started.tryAcquire(analyses, 20000));
    runs.stopAndWait();
    QCOMPARE(sawTheStop.load(), analyses);
    for (std::thread& thread : threads)
        thread.join();
}

// A runner may start a queued analysis after the model that asked for it is gone.
void AnalysisRunsTest::anAnalysisStartedAfterTheEndDoesNothing()
{
    AnalysisRuns runs;
    bool ran = false;
    const auto job = runs.track([&ran] { ran = true; });
    runs.stopAndWait();
    job();
    QVERIFY(!ran);
}

QTEST_GUILESS_MAIN(AnalysisRunsTest)
#include "AnalysisRunsTest.moc"
