#include "app/model/ProgressThrottle.h"

#include "app/model/tests/FakeScheduler.h"

#include <QtTest>

#include <thread>

using namespace ambrel;
using test::FakeScheduler;

namespace {

// A throttle on the fake clock whose shown counts are recorded.
struct Throttled {
    QObject receiver;
    std::shared_ptr<MainThreadHandoff> handoff = std::make_shared<MainThreadHandoff>(&receiver);
    std::shared_ptr<FakeScheduler> scheduler = std::make_shared<FakeScheduler>();
    std::vector<std::pair<std::int64_t, std::int64_t>> shown;
    std::shared_ptr<ProgressThrottle> throttle
        = std::make_shared<ProgressThrottle>(handoff, scheduler, 0.25,
            [this](std::int64_t done, std::int64_t total) { shown.emplace_back(done, total); });

    ~Throttled() { handoff->end(); }

    // The main thread gets to its events, then `seconds` pass with the timers they started.
    void pass(double seconds)
    {
        QCoreApplication::sendPostedEvents();
        scheduler->advance(seconds);
    }
};

} // namespace

// Counts reported as often as a worker likes reach the main thread at most once per interval,
// and the newest counts always arrive.
class ProgressThrottleTest : public QObject {
    Q_OBJECT

private slots:
    void atMostOncePerInterval_data()
    {
        QTest::addColumn<int>("reports");
        QTest::addColumn<double>("every"); // seconds between reports
        QTest::addColumn<int>("mostShown");

        QTest::newRow("one burst of 10,000 reports") << 10'000 << 0.0 << 1;
        QTest::newRow("a report a millisecond for 2 s") << 2000 << 0.001 << 10;
        QTest::newRow("a report every 100 ms for 2 s") << 20 << 0.1 << 10;
        QTest::newRow("a report a second: each one shown") << 5 << 1.0 << 5;
    }

    void atMostOncePerInterval()
    {
        QFETCH(int, reports);
        QFETCH(double, every);
        QFETCH(int, mostShown);

        Throttled t;
        for (int i = 1; i <= reports; ++i) {
            t.throttle->report(i, reports);
            if (every > 0)
                t.pass(every);
        }
        t.pass(1.0);
        QVERIFY2(int(t.shown.size()) <= mostShown, qPrintable(QString::number(t.shown.size())));
        if (every >= 0.25)
            QCOMPARE(int(t.shown.size()), reports);
        // The newest counts are the last shown, and nothing is shown twice or out of order.
        QCOMPARE(t.shown.back(), (std::pair<std::int64_t, std::int64_t>(reports, reports)));
        for (std::size_t i = 1; i < t.shown.size(); ++i)
            QVERIFY(t.shown[i].first > t.shown[i - 1].first);
    }

    // Reports from another thread while the main thread is busy: one delivery waits at a time.
    void reportsFromAWorker()
    {
        Throttled t;
        std::thread worker([&] {
            for (int i = 1; i <= 50'000; ++i)
                t.throttle->report(i, 50'000);
        });
        worker.join();
        t.pass(0);
        QCOMPARE(int(t.shown.size()), 1);
        QCOMPARE(t.shown.back().first, std::int64_t(50'000));
    }

    // After stop() nothing is shown: neither a delivery on its way nor one waiting for its time.
    void nothingAfterStop_data()
    {
        QTest::addColumn<bool>("waiting");
        QTest::newRow("a delivery posted") << false;
        QTest::newRow("a delivery waiting for the interval") << true;
    }

    void nothingAfterStop()
    {
        QFETCH(bool, waiting);
        Throttled t;
        t.throttle->report(1, 10);
        if (waiting) {
            t.pass(0);
            t.throttle->report(2, 10);
            t.pass(0.1);
        }
        const std::size_t before = t.shown.size();
        t.throttle->stop();
        t.pass(1.0);
        QCOMPARE(t.shown.size(), before);
        QCOMPARE(t.scheduler->pendingCount(), 0);
    }
};

QTEST_GUILESS_MAIN(ProgressThrottleTest)
#include "ProgressThrottleTest.moc"
