// The throttle and pause sleeps of background work: a stop ends them, and what they report.
#include "index/platform/InterruptibleSleep.h"

#include <QTest>

#include <chrono>
#include <thread>

using namespace ambrel;
using namespace std::chrono_literals;

class InterruptibleSleepTest : public QObject {
    Q_OBJECT

private slots:
    void fullSleepReportsTrue()
    {
        std::stop_source source;
        const auto start = std::chrono::steady_clock::now();
        QVERIFY(sleepUnlessStopped(20ms, source.get_token()));
        QVERIFY(std::chrono::steady_clock::now() - start >= 20ms);
    }

    void stopEndsALongSleep()
    {
        std::stop_source source;
        std::jthread stopper([&] {
            std::this_thread::sleep_for(50ms);
            source.request_stop();
        });
        const auto start = std::chrono::steady_clock::now();
        QVERIFY(!sleepUnlessStopped(10min, source.get_token()));
        // Far below the ten minutes asked for: the stop, not the clock, ended it.
        QVERIFY(std::chrono::steady_clock::now() - start < 5min);
    }

    void alreadyStoppedDoesNotSleep()
    {
        std::stop_source source;
        source.request_stop();
        QVERIFY(!sleepUnlessStopped(10min, source.get_token()));
    }
};

QTEST_GUILESS_MAIN(InterruptibleSleepTest)
#include "InterruptibleSleepTest.moc"
