// The scan's writer thread: jobs run in order beside the caller, at most a few wait, a failure
// stops the later jobs and reaches the caller, and destruction drops what waits.
#include "index/indexer/ScanWriter.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace ambrel;

namespace {

constexpr auto generous = std::chrono::seconds(30);

// A job that waits until released, noting that it started.
struct Gate {
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();

    std::function<void()> job()
    {
        return [this] {
            started.set_value();
            released.wait();
        };
    }
};

} // namespace

class ScanWriterTest : public QObject {
    Q_OBJECT

private slots:
    // The caller goes on while a job runs: the first job ends only once the caller has handed
    // over the second, which would never happen if jobs ran on the caller's thread.
    void jobsRunBesideTheCallerInOrder()
    {
        std::vector<int> ran;
        std::mutex mutex;
        const auto note = [&](int job) {
            return [&ran, &mutex, job] {
                std::lock_guard lock(mutex);
                ran.push_back(job);
            };
        };
        std::promise<void> secondHandedOver;
        auto handedOver = secondHandedOver.get_future();
        std::atomic<bool> overlapped = false;
        {
            ScanWriter writer;
            writer.write([&] {
                overlapped = handedOver.wait_for(generous) == std::future_status::ready;
                note(1)();
            });
            writer.write(note(2));
            secondHandedOver.set_value();
            writer.then(note(3));
            writer.write(note(4));
            writer.finish();
            QVERIFY(overlapped.load());
            QCOMPARE(ran, (std::vector<int> {1, 2, 3, 4}));
        }
    }

    // A step handed over when nothing waits runs at once, on the caller's thread.
    void aStepWithNothingWaitingRunsAtOnce()
    {
        ScanWriter writer;
        std::thread::id ranOn;
        writer.then([&] { ranOn = std::this_thread::get_id(); });
        QCOMPARE(ranOn, std::this_thread::get_id());
        writer.write([] {});
        writer.finish();
        writer.then([&] { ranOn = std::this_thread::get_id(); });
        QCOMPARE(ranOn, std::this_thread::get_id());
    }

    // A walk faster than its writes waits: no more than `capacity` jobs are ever held.
    void atMostCapacityJobsWait_data()
    {
        QTest::addColumn<int>("capacity");
        QTest::newRow("one") << 1;
        QTest::newRow("three") << 3;
    }

    void atMostCapacityJobsWait()
    {
        QFETCH(int, capacity);
        Gate gate;
        ScanWriter writer(static_cast<std::size_t>(capacity));
        std::atomic<int> accepted = 0;
        std::atomic<int> ran = 0;
        writer.write(gate.job());
        QCOMPARE(gate.started.get_future().wait_for(generous), std::future_status::ready);
        std::thread walk([&] {
            for (int i = 0; i < capacity + 3; ++i) {
                writer.write([&] { ++ran; });
                ++accepted;
            }
        });
        QTRY_COMPARE_WITH_TIMEOUT(accepted.load(), capacity, 10000);
        // The next handover waits for room; give it every chance to slip through.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        QCOMPARE(accepted.load(), capacity);
        QCOMPARE(ran.load(), 0);
        gate.release.set_value();
        walk.join();
        writer.finish();
        QCOMPARE(ran.load(), capacity + 3);
    }

    // A failed job reaches the caller at its next handover, or at finish(), and no job after
    // it runs, whether it waited already or came later.
    void aFailureStopsLaterJobs_data()
    {
        QTest::addColumn<bool>("learnedAtFinish");
        QTest::newRow("at the next handover") << false;
        QTest::newRow("at finish") << true;
    }

    void aFailureStopsLaterJobs()
    {
        QFETCH(bool, learnedAtFinish);
        Gate gate;
        std::atomic<int> ranAfter = 0;
        ScanWriter writer(4);
        writer.write([&] {
            gate.job()();
            throw std::runtime_error("disk full");
        });
        writer.write([&] { ++ranAfter; });
        writer.then([&] { ++ranAfter; });
        gate.release.set_value();
        QString message;
        try {
            if (!learnedAtFinish) {
                // Handed over until the failure is known; a handover then throws.
                for (int i = 0; i < 100000; ++i) {
                    writer.write([&] { ++ranAfter; });
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            writer.finish();
        } catch (const std::runtime_error& error) {
            message = error.what();
        }
        QCOMPARE(message, QString("disk full"));
        QCOMPARE(ranAfter.load(), 0);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, writer.finish());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, writer.write([&] { ++ranAfter; }));
        QCOMPARE(ranAfter.load(), 0);
    }

    // Destroyed while jobs wait (a cancelled scan), the writer lets the running job end and
    // drops the others: every batch is written whole or not at all.
    void destructionDropsWaitingJobs()
    {
        Gate gate;
        std::atomic<bool> firstEnded = false;
        std::atomic<int> ranAfter = 0;
        // Held by every waiting job: once only this one is left, they were dropped.
        auto token = std::make_shared<int>(0);
        std::thread releaser;
        {
            ScanWriter writer(3);
            writer.write([&] {
                gate.job()();
                firstEnded = true;
            });
            for (int i = 0; i < 3; ++i)
                writer.write([&ranAfter, token] { ++ranAfter; });
            QCOMPARE(gate.started.get_future().wait_for(generous), std::future_status::ready);
            releaser = std::thread([&] {
                const auto deadline = std::chrono::steady_clock::now() + generous;
                while (token.use_count() > 1 && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                gate.release.set_value();
            });
        }
        releaser.join();
        QVERIFY(firstEnded.load());
        QCOMPARE(ranAfter.load(), 0);
        QCOMPARE(token.use_count(), 1L);
    }
};

QTEST_GUILESS_MAIN(ScanWriterTest)
#include "ScanWriterTest.moc"
