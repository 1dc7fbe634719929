// The newest-64 event queue: drops the oldest, keeps order, never blocks a producer.
#include "index/indexer/LatestQueue.h"

#include <QTest>

#include <thread>

using namespace ambrel;

class LatestQueueTest : public QObject {
    Q_OBJECT

private slots:
    void keepsTheNewestInOrder()
    {
        LatestQueue<int> queue(64);
        for (int i = 1; i <= 70; ++i)
            queue.put(i);
        QCOMPARE(queue.size(), std::size_t(64));
        // Seventy puts into room for 64 drop the oldest six (1 to 6), so the takes yield 7 through
        // 70 in order, then an empty optional.
        for (int i = 7; i <= 70; ++i)
            QCOMPARE(queue.tryTake(), std::optional<int>(i));
        QCOMPARE(queue.tryTake(), std::optional<int>());
    }

    void consumerOnAnotherThread()
    {
        LatestQueue<int> queue(64);
        int notified = 0;
        queue.setNotifier([&] { ++notified; });
        std::thread producer([&] {
            for (int i = 0; i < 1000; ++i)
                queue.put(i);
        });
        int last = -1;
        // The producer may outrun the consumer and have values dropped, so the loop waits for the
        // last value, 999, instead of counting, and checks only that values keep rising.
        while (last != 999) {
            auto value = queue.takeFor(std::chrono::seconds(10));
            QVERIFY(value);
            QVERIFY(*value > last);
            last = *value;
        }
        producer.join();
        // The notifier is expected once per put, dropped values included.
        QCOMPARE(notified, 1000);
    }

    void stopEndsAWaitingTake()
    {
        LatestQueue<int> queue(4);
        std::stop_source stop;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            stop.request_stop();
        });
        // With nothing ever put, take waits until the stop arrives and then returns an empty
        // optional.
        QCOMPARE(queue.take(stop.get_token()), std::optional<int>());
        stopper.join();
    }
};

QTEST_GUILESS_MAIN(LatestQueueTest)
#include "LatestQueueTest.moc"
