#include "index/indexer/TextExtractionTask.h"

#include <QTest>

#include <map>
#include <set>

using namespace ambrel;
using namespace std::chrono_literals;
using Decision = BackgroundWorkPolicy::Decision;

namespace {

// An in-memory text queue with a fake clock; every call is recorded as an event.
struct FakeQueue {
    std::vector<ExtractionTarget> waiting;
    std::vector<std::string> events;
    std::vector<std::chrono::nanoseconds> sleeps;
    std::vector<Decision> decisions; // consumed one per pass; the last one repeats
    std::map<std::string, std::chrono::milliseconds> extractionTime;
    std::set<std::string> unanswered;
    int failWriteAt = -1; // the n-th write (from 0) fails
    int writes = 0;
    std::chrono::steady_clock::time_point clock {};
    std::stop_source stopAfterFile;
    std::string stopAt;

    explicit FakeQueue(int count)
    {
        for (int i = 0; i < count; ++i)
            waiting.push_back(
                {"/f" + std::to_string(i) + ".txt", "documents", "txt", false, double(i)});
    }

    TextExtractionTask::Environment environment()
    {
        TextExtractionTask::Environment e;
        e.pendingText = [this](int limit) {
            return std::vector<ExtractionTarget>(
                waiting.begin(), waiting.begin() + std::min<std::ptrdiff_t>(limit, waiting.size()));
        };
        e.pendingTextCount = [this] { return std::optional<std::int64_t>(waiting.size()); };
        e.writeText = [this](const std::vector<std::vector<TextExtractionTask::Entry>>& batches) {
            std::optional<std::vector<std::int64_t>> remaining;
            if (writes++ == failWriteAt)
                return remaining;
            remaining.emplace();
            for (const auto& entries : batches) {
                events.push_back("write " + std::to_string(entries.size()));
                for (const auto& entry : entries)
                    std::erase_if(waiting, [&](auto& file) { return file.path == entry.path; });
                remaining->push_back(std::int64_t(waiting.size()));
            }
            return remaining;
        };
        e.extract = [this](std::size_t, const ExtractionTarget& file, std::stop_token) {
            clock += extractionTime.count(file.path) ? extractionTime[file.path] : 0ms;
            if (file.path == stopAt)
                stopAfterFile.request_stop();
            if (unanswered.contains(file.path))
                return ExtractClient::Answer<ExtractedContent> {};
            return ExtractClient::Answer<ExtractedContent> {true, ExtractedContent {file.path, {}}};
        };
        e.policy = [this] {
            const Decision d = decisions.empty() ? Decision::run : decisions.front();
            if (decisions.size() > 1)
                decisions.erase(decisions.begin());
            return d;
        };
        e.filesChanged = [this] { events.push_back("changed"); };
        e.textProgress = [this](std::int64_t remaining, bool paused) {
            events.push_back("progress " + std::to_string(remaining) + (paused ? " paused" : ""));
        };
        e.sleep = [this](std::chrono::nanoseconds d, std::stop_token) {
            sleeps.push_back(d);
            clock += d;
        };
        e.now = [this] { return clock; };
        return e;
    }
};

} // namespace

class TextExtractionTaskTest : public QObject {
    Q_OBJECT

private slots:
    void emptyQueue()
    {
        FakeQueue queue(0);
        TextExtractionTask::run(queue.environment(), {});
        QCOMPARE(queue.events, std::vector<std::string> {"progress 0"});
    }

    void twentyFiveFilesInBatchesOfTen()
    {
        FakeQueue queue(25);
        TextExtractionTask::run(queue.environment(), {});
        const std::vector<std::string> expected {"write 10", "changed", "progress 15", "write 10",
            "changed", "progress 5", "write 5", "changed", "progress 0", "progress 0"};
        QCOMPARE(queue.events, expected);
        QVERIFY(queue.sleeps.empty());
    }

    // A paused pass reports the waiting count and sleeps 30 s; work resumes when the policy allows.
    void pauseThenRun()
    {
        FakeQueue queue(3);
        queue.decisions = {Decision::pause, Decision::pause, Decision::run};
        TextExtractionTask::run(queue.environment(), {});
        const std::vector<std::string> expected {"progress 3 paused", "progress 3 paused",
            "write 3", "changed", "progress 0", "progress 0"};
        QCOMPARE(queue.events, expected);
        QCOMPARE(queue.sleeps, (std::vector<std::chrono::nanoseconds> {30s, 30s}));
    }

    void throttleSleepsAsLongAsTheFileTook_data()
    {
        QTest::addColumn<int>("tookMs");
        QTest::addColumn<int>("sleptMs");
        QTest::newRow("300 ms") << 300 << 300;
        QTest::newRow("2 ms: at least 10") << 2 << 10;
        QTest::newRow("nothing to read") << 0 << 10;
        QTest::newRow("4 s: at most 1") << 4000 << 1000;
        QTest::newRow("exactly 1 s") << 1000 << 1000;
    }
    void throttleSleepsAsLongAsTheFileTook()
    {
        QFETCH(int, tookMs);
        QFETCH(int, sleptMs);
        QCOMPARE(TextExtractionTask::throttleSleep(std::chrono::milliseconds(tookMs)),
            std::chrono::nanoseconds(std::chrono::milliseconds(sleptMs)));
        FakeQueue queue(1);
        queue.decisions = {Decision::throttle};
        queue.extractionTime[queue.waiting[0].path] = std::chrono::milliseconds(tookMs);
        TextExtractionTask::run(queue.environment(), {});
        QCOMPARE(queue.sleeps,
            std::vector<std::chrono::nanoseconds> {std::chrono::milliseconds(sleptMs)});
    }

    // The run ends; the batch stays waiting for a later run.
    void failedWriteEndsTheRun()
    {
        FakeQueue queue(12);
        queue.failWriteAt = 0;
        TextExtractionTask::run(queue.environment(), {});
        QCOMPARE(queue.events, std::vector<std::string> {"progress 0"});
        QCOMPARE(queue.waiting.size(), std::size_t(12));
    }

    // A stop during a file finishes it, skips the rest of the batch, writes what was read.
    void stopMidBatch()
    {
        FakeQueue queue(10);
        queue.stopAt = queue.waiting[3].path;
        TextExtractionTask::run(queue.environment(), queue.stopAfterFile.get_token());
        const std::vector<std::string> expected {"write 4", "changed", "progress 6", "progress 0"};
        QCOMPARE(queue.events, expected);
    }

    // Without a helper nothing is judged: what was read is written, the rest keeps waiting.
    void helperUnavailable()
    {
        FakeQueue queue(10);
        queue.unanswered = {queue.waiting[2].path};
        TextExtractionTask::run(queue.environment(), {});
        const std::vector<std::string> expected {"write 2", "changed", "progress 8", "progress 0"};
        QCOMPARE(queue.events, expected);
    }
};

QTEST_GUILESS_MAIN(TextExtractionTaskTest)
#include "TextExtractionTaskTest.moc"
