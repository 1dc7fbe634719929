#include "index/indexer/TextExtractionTask.h"

#include <QTest>

#include <condition_variable>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>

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
    std::vector<std::size_t> transactions; // files per write, under helperMutex
    std::chrono::steady_clock::time_point clock {};
    std::stop_source stopAfterFile;
    std::string stopAt;

    // What the helpers' threads share; read after the run.
    std::mutex helperMutex;
    std::condition_variable helperChanged;
    std::multiset<std::string> read; // every file extract was called with
    std::map<std::string, std::size_t> readBy; // the helper that read each file last
    std::size_t reading = 0;
    std::size_t mostReading = 0; // the most calls of extract at once
    std::size_t gate = 0; // the first calls wait (up to 30 s) until this many run at once
    std::set<std::string> hanging; // read until the helper is told to stop, then not answered
    std::size_t stopAfterAnswers = 0; // requests stopAfterFile once this many were answered
    std::size_t answered = 0;

    explicit FakeQueue(int count)
    {
        for (int i = 0; i < count; ++i)
            waiting.push_back(
                {"/f" + std::to_string(i) + ".txt", "documents", "txt", false, double(i)});
    }

    // Turns every `step`-th file, from the first, into a PDF, a file that needs the decoders.
    void makePdfs(std::size_t step = 1)
    {
        for (std::size_t i = 0; i < waiting.size(); i += step) {
            waiting[i].path.replace(waiting[i].path.size() - 3, 3, "pdf");
            waiting[i].fileExtension = "pdf";
        }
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
            std::size_t files = 0;
            for (const auto& entries : batches)
                files += entries.size();
            {
                std::lock_guard lock(helperMutex);
                transactions.push_back(files);
            }
            for (const auto& entries : batches) {
                events.push_back("write " + std::to_string(entries.size()));
                for (const auto& entry : entries)
                    std::erase_if(waiting, [&](auto& file) { return file.path == entry.path; });
                remaining->push_back(std::int64_t(waiting.size()));
            }
            return remaining;
        };
        e.extract = [this](std::size_t helper, const ExtractionTarget& file, std::stop_token stop) {
            std::unique_lock lock(helperMutex);
            read.insert(file.path);
            readBy[file.path] = helper;
            mostReading = std::max(mostReading, ++reading);
            helperChanged.notify_all();
            helperChanged.wait_for(lock, 30s, [this] { return mostReading >= gate; });
            clock += extractionTime.count(file.path) ? extractionTime[file.path] : 0ms;
            const bool hangs = hanging.contains(file.path);
            lock.unlock();
            for (int waited = 0; hangs && !stop.stop_requested() && waited < 30'000; ++waited)
                std::this_thread::sleep_for(1ms);
            lock.lock();
            --reading;
            const bool answers = !hangs && !unanswered.contains(file.path);
            const bool stopNow = file.path == stopAt || (answers && ++answered == stopAfterAnswers);
            lock.unlock();
            if (stopNow)
                stopAfterFile.request_stop();
            if (!answers)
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
            std::lock_guard lock(helperMutex);
            sleeps.push_back(d);
            clock += d;
        };
        e.now = [this] {
            std::lock_guard lock(helperMutex);
            return clock;
        };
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
        // The count comes first, before any file is read: until the first write the queue
        // would otherwise look empty.
        const std::vector<std::string> expected {"progress 25", "write 10", "changed",
            "progress 15", "write 10", "changed", "progress 5", "write 5", "changed", "progress 0",
            "progress 0"};
        QCOMPARE(queue.events, expected);
        QVERIFY(queue.sleeps.empty());
    }

    // A paused pass reports the waiting count and sleeps 30 s; work resumes when the policy allows.
    void pauseThenRun()
    {
        FakeQueue queue(3);
        queue.decisions = {Decision::pause, Decision::pause, Decision::run};
        TextExtractionTask::run(queue.environment(), {});
        const std::vector<std::string> expected {"progress 3", "progress 3 paused",
            "progress 3 paused", "write 3", "changed", "progress 0", "progress 0"};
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
        QCOMPARE(queue.events, (std::vector<std::string> {"progress 12", "progress 0"}));
        QCOMPARE(queue.waiting.size(), std::size_t(12));
    }

    // A stop during a file finishes it, skips the rest of the batch, writes what was read.
    void stopMidBatch()
    {
        FakeQueue queue(10);
        queue.stopAt = queue.waiting[3].path;
        TextExtractionTask::run(queue.environment(), queue.stopAfterFile.get_token());
        const std::vector<std::string> expected {
            "progress 10", "write 4", "changed", "progress 6", "progress 0"};
        QCOMPARE(queue.events, expected);
    }

    // Without a helper nothing is judged: what was read is written, the rest keeps waiting.
    void helperUnavailable()
    {
        FakeQueue queue(10);
        queue.unanswered = {queue.waiting[2].path};
        TextExtractionTask::run(queue.environment(), {});
        const std::vector<std::string> expected {
            "progress 10", "write 2", "changed", "progress 8", "progress 0"};
        QCOMPARE(queue.events, expected);
    }

    // How many helpers read, and how many of them decode photos and PDFs: one per two cores.
    void helperCount_data()
    {
        QTest::addColumn<unsigned>("cores");
        QTest::addColumn<int>("helpers");
        QTest::addColumn<int>("decoding");
        QTest::newRow("unknown") << 0u << 1 << 1;
        QTest::newRow("one core") << 1u << 1 << 1;
        QTest::newRow("two cores: one left over, one decoding") << 2u << 1 << 1;
        QTest::newRow("three cores") << 3u << 2 << 1;
        QTest::newRow("four cores: one decoding per two") << 4u << 3 << 2;
        QTest::newRow("five cores") << 5u << 4 << 2;
        QTest::newRow("six cores") << 6u << 4 << 3;
        QTest::newRow("eight cores") << 8u << 4 << 4;
        QTest::newRow("many cores: at most four") << 64u << 4 << 4;
    }
    void helperCount()
    {
        QFETCH(unsigned, cores);
        QFETCH(int, helpers);
        QFETCH(int, decoding);
        QCOMPARE(TextExtractionTask::helperCount(cores), std::size_t(helpers));
        QCOMPARE(TextExtractionTask::decodingHelperCount(cores), std::size_t(decoding));
    }

    // A queue of photos and PDFs is read by as many helpers at once as the machine's cores
    // allow decoders, each file once and by one of them; the results are those one helper
    // gives, in the same batches.
    void decodingFilesAreReadByAsManyHelpersAsTheCoresAllow_data()
    {
        QTest::addColumn<unsigned>("cores");
        QTest::addColumn<int>("atOnce");
        QTest::newRow("two cores") << 2u << 1;
        QTest::newRow("four cores") << 4u << 2;
        QTest::newRow("eight cores") << 8u << 4;
    }
    void decodingFilesAreReadByAsManyHelpersAsTheCoresAllow()
    {
        QFETCH(unsigned, cores);
        QFETCH(int, atOnce);
        FakeQueue queue(40);
        queue.makePdfs();
        queue.gate = std::size_t(atOnce);
        auto environment = queue.environment();
        environment.helpers = TextExtractionTask::helperCount(cores);
        environment.decodingHelpers = TextExtractionTask::decodingHelperCount(cores);
        TextExtractionTask::run(environment, {});

        QCOMPARE(queue.mostReading, std::size_t(atOnce));
        QVERIFY(queue.waiting.empty());
        QCOMPARE(queue.read.size(), std::size_t(40));
        QCOMPARE(
            std::set<std::string>(queue.read.begin(), queue.read.end()).size(), std::size_t(40));
        std::set<std::size_t> readers;
        for (const auto& [path, helper] : queue.readBy)
            readers.insert(helper);
        QCOMPARE(readers.size(), std::size_t(atOnce));
        QVERIFY(*readers.rbegin() < std::size_t(atOnce));
        std::vector<std::string> expected {"progress 40"};
        for (int left = 30; left >= 0; left -= 10)
            expected.insert(
                expected.end(), {"write 10", "changed", "progress " + std::to_string(left)});
        expected.push_back("progress 0");
        QCOMPARE(queue.events, expected);
    }

    // However many helpers share the queue, each file is read once, the helpers read at the same
    // time, and the results are written and announced in batches of ten with the same counts
    // as one helper gives.
    void severalHelpersReadEachFileOnce_data()
    {
        QTest::addColumn<int>("helpers");
        QTest::addColumn<int>("writeLimit");
        QTest::addColumn<int>("files");
        QTest::newRow("a transaction per batch") << 4 << 10 << 95;
        QTest::newRow("several batches per transaction") << 4 << 100 << 95;
        QTest::newRow("more files than fit in hand") << 3 << 100 << 250;
        QTest::newRow("fewer files than a batch") << 2 << 100 << 7;
    }
    void severalHelpersReadEachFileOnce()
    {
        QFETCH(int, helpers);
        QFETCH(int, writeLimit);
        QFETCH(int, files);
        FakeQueue queue(files);
        queue.gate = std::size_t(std::min(helpers, files));
        auto environment = queue.environment();
        environment.helpers = std::size_t(helpers);
        environment.writeLimit = std::size_t(writeLimit);
        TextExtractionTask::run(environment, {});

        QCOMPARE(queue.mostReading, queue.gate);
        QVERIFY(queue.waiting.empty());
        QCOMPARE(queue.read.size(), std::size_t(files));
        QCOMPARE(
            std::set<std::string>(queue.read.begin(), queue.read.end()).size(), std::size_t(files));

        std::vector<std::string> writes;
        std::vector<std::string> announced;
        for (const auto& event : queue.events)
            (event.starts_with("write") ? writes : announced).push_back(event);
        std::vector<std::string> expectedWrites;
        std::vector<std::string> expectedAnnounced {"progress " + std::to_string(files)};
        for (int left = files; left > 0; left -= std::min(left, 10)) {
            expectedWrites.push_back("write " + std::to_string(std::min(left, 10)));
            expectedAnnounced.push_back("changed");
            expectedAnnounced.push_back("progress " + std::to_string(left - std::min(left, 10)));
        }
        expectedAnnounced.push_back("progress 0");
        QCOMPARE(writes, expectedWrites);
        QCOMPARE(announced, expectedAnnounced);
    }

    // Files read quickly wait for one another to fill a transaction instead of being written ten
    // at a time.
    void quickAnswersShareATransaction()
    {
        FakeQueue queue(95);
        auto environment = queue.environment();
        environment.helpers = 4;
        environment.writeLimit = 100;
        TextExtractionTask::run(environment, {});
        QVERIFY(queue.waiting.empty());
        QVERIFY2(*std::max_element(queue.transactions.begin(), queue.transactions.end()) > 10,
            "every transaction held a single batch");
    }

    // A batch whose followers are slow to read is written without waiting for them to fill the
    // transaction: text read from photos lands as it comes.
    void slowFollowersDoNotHoldBackABatch()
    {
        FakeQueue queue(30);
        for (std::size_t i = 10; i < queue.waiting.size(); ++i)
            queue.hanging.insert(queue.waiting[i].path);
        auto environment = queue.environment();
        environment.helpers = 1;
        environment.writeLimit = 100;
        std::stop_source stop;
        std::thread task([&] { TextExtractionTask::run(environment, stop.get_token()); });
        const auto written = [&] {
            std::lock_guard lock(queue.helperMutex);
            return queue.transactions;
        };
        QTRY_VERIFY_WITH_TIMEOUT(!written().empty(), 20000);
        stop.request_stop();
        task.join();
        QCOMPARE(written().front(), std::size_t(10));
        QCOMPARE(queue.waiting.size(), std::size_t(20));
    }

    // A file that hangs its helper holds back only itself: the other helpers read the files
    // queued behind it, and their text is written while it still hangs.
    void hungFileHoldsBackOnlyItself_data()
    {
        QTest::addColumn<int>("helpers");
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("hung");
        QTest::newRow("first of three, two helpers") << 2 << 3 << 0;
        QTest::newRow("last of three, two helpers") << 2 << 3 << 2;
        QTest::newRow("amid a batch and a part, four helpers") << 4 << 13 << 5;
    }
    void hungFileHoldsBackOnlyItself()
    {
        QFETCH(int, helpers);
        QFETCH(int, files);
        QFETCH(int, hung);
        FakeQueue queue(files);
        const std::string hungPath = queue.waiting[std::size_t(hung)].path;
        queue.hanging = {hungPath};
        auto environment = queue.environment();
        environment.helpers = std::size_t(helpers);
        environment.writeLimit = 100;
        std::stop_source stop;
        std::thread task([&] { TextExtractionTask::run(environment, stop.get_token()); });
        const auto written = [&] {
            std::lock_guard lock(queue.helperMutex);
            return std::accumulate(
                queue.transactions.begin(), queue.transactions.end(), std::size_t(0));
        };
        // Well before the fake's hanging file gives up (30 s).
        QTRY_COMPARE_WITH_TIMEOUT(written(), std::size_t(files - 1), 20000);
        stop.request_stop();
        task.join();
        QCOMPARE(queue.waiting.size(), std::size_t(1));
        QCOMPARE(queue.waiting.front().path, hungPath);
    }

    // Decoding helpers left without a file for the idle limit are ended while another still
    // reads; the one reading never is.
    void idleHelpersAreEnded()
    {
        FakeQueue queue(5);
        queue.makePdfs();
        queue.gate = 4; // four helpers read at once, then only the last file is left
        const std::string last = queue.waiting.back().path;
        queue.hanging = {last};
        auto environment = queue.environment();
        environment.helpers = TextExtractionTask::helperCount(8);
        environment.decodingHelpers = TextExtractionTask::decodingHelperCount(8);
        environment.writeLimit = 100;
        environment.idleLimit = 50ms;
        std::multiset<std::size_t> rested;
        environment.rest = [&](std::size_t helper) {
            std::lock_guard lock(queue.helperMutex);
            rested.insert(helper);
        };
        std::stop_source stop;
        std::thread task([&] { TextExtractionTask::run(environment, stop.get_token()); });
        const auto restedCount = [&] {
            std::lock_guard lock(queue.helperMutex);
            return rested.size();
        };
        QTRY_COMPARE_WITH_TIMEOUT(restedCount(), std::size_t(3), 30000);
        stop.request_stop();
        task.join();
        QCOMPARE(queue.mostReading, std::size_t(4));
        QVERIFY(queue.readBy.contains(last));
        QCOMPARE(rested.count(queue.readBy[last]), std::size_t(0));
        QCOMPARE(std::set<std::size_t>(rested.begin(), rested.end()).size(), std::size_t(3));
    }

    // A helper that reads only plain text waits out a run of PDFs queued at full speed: it is
    // not ended meanwhile and started again for the notes behind them.
    void helpersAreKeptWhileFilesWait()
    {
        // A PDF, a note, thirty PDFs, four notes. The first PDF waits for the second helper,
        // which takes the note.
        FakeQueue queue(36);
        queue.makePdfs();
        for (const std::size_t plain : {1, 32, 33, 34, 35}) {
            queue.waiting[plain].path.replace(queue.waiting[plain].path.size() - 3, 3, "txt");
            queue.waiting[plain].fileExtension = "txt";
        }
        queue.gate = 2;
        auto environment = queue.environment();
        environment.helpers = 2;
        environment.decodingHelpers = 1;
        environment.idleLimit = 1ms; // far shorter than the run of PDFs
        const auto read = environment.extract;
        std::set<std::size_t> rested;
        bool startedAgain = false;
        environment.rest = [&](std::size_t helper) {
            std::lock_guard lock(queue.helperMutex);
            rested.insert(helper);
        };
        environment.extract
            = [&](std::size_t helper, const ExtractionTarget& file, std::stop_token stop) {
                  {
                      std::lock_guard lock(queue.helperMutex);
                      startedAgain = startedAgain || rested.contains(helper);
                  }
                  if (file.fileExtension == "pdf")
                      std::this_thread::sleep_for(20ms); // a photo takes a while to read
                  return read(helper, file, stop);
              };
        TextExtractionTask::run(environment, {});

        QVERIFY(queue.waiting.empty());
        QCOMPARE(queue.read.size(), std::size_t(36));
        QCOMPARE(queue.readBy["/f1.txt"], std::size_t(1));
        QVERIFY(!startedAgain);
    }

    // Files that need the decoders are read by the first helpers only, while the others read
    // the plain text queued behind them; every file is still read once.
    void decodingFilesGoToTheFirstHelpers_data()
    {
        QTest::addColumn<int>("decodingHelpers");
        QTest::newRow("one of four") << 1;
        QTest::newRow("two of four") << 2;
    }
    void decodingFilesGoToTheFirstHelpers()
    {
        QFETCH(int, decodingHelpers);
        FakeQueue queue(40);
        queue.makePdfs(3);
        queue.gate = 4;
        auto environment = queue.environment();
        environment.helpers = 4;
        environment.decodingHelpers = std::size_t(decodingHelpers);
        environment.writeLimit = 100;
        TextExtractionTask::run(environment, {});

        QVERIFY(queue.waiting.empty());
        QCOMPARE(queue.read.size(), std::size_t(40));
        QCOMPARE(queue.readBy.size(), std::size_t(40));
        QCOMPARE(queue.mostReading, std::size_t(4));
        for (const auto& [path, helper] : queue.readBy) {
            if (path.ends_with(".pdf"))
                QVERIFY2(helper < std::size_t(decodingHelpers), path.c_str());
        }
    }

    // Throttled, the helpers take turns: one file at a time, each followed by its sleep.
    void throttledHelpersTakeTurns()
    {
        FakeQueue queue(25);
        queue.decisions = {Decision::throttle};
        auto environment = queue.environment();
        environment.helpers = 4;
        environment.writeLimit = 100;
        TextExtractionTask::run(environment, {});
        QCOMPARE(queue.mostReading, std::size_t(1));
        QCOMPARE(queue.sleeps.size(), std::size_t(25));
        QVERIFY(queue.waiting.empty());
    }

    // A pause lets the files in the helpers' hands finish and writes them before it reports the
    // queue as paused.
    void pauseWithFilesInHand()
    {
        FakeQueue queue(25);
        queue.decisions = {Decision::run, Decision::pause, Decision::run};
        auto environment = queue.environment();
        environment.helpers = 4;
        TextExtractionTask::run(environment, {});
        const std::vector<std::string> expected {"progress 25", "write 10", "changed",
            "progress 15", "progress 15 paused", "write 10", "changed", "progress 5", "write 5",
            "changed", "progress 0", "progress 0"};
        QCOMPARE(queue.events, expected);
        QCOMPARE(queue.sleeps, (std::vector<std::chrono::nanoseconds> {30s}));
    }

    // A stop with files in the helpers' hands: every file answered is written, the ones being
    // read (one that never finishes among them) are cancelled and stay waiting with the rest,
    // and no file is read twice.
    void stopWithSeveralHelpers()
    {
        FakeQueue queue(200);
        const std::string hung = queue.waiting[0].path;
        queue.hanging = {hung};
        queue.stopAfterAnswers = 50;
        auto environment = queue.environment();
        environment.helpers = 4;
        environment.writeLimit = 100;
        TextExtractionTask::run(environment, queue.stopAfterFile.get_token());

        const std::size_t written = 200 - queue.waiting.size();
        QCOMPARE(written, queue.answered);
        QVERIFY(written >= 50);
        QVERIFY(std::any_of(queue.waiting.begin(), queue.waiting.end(),
            [&](const ExtractionTarget& file) { return file.path == hung; }));
        QCOMPARE(
            std::set<std::string>(queue.read.begin(), queue.read.end()).size(), queue.read.size());
        int sum = 0;
        for (const auto& event : queue.events) {
            if (event.starts_with("write "))
                sum += std::stoi(event.substr(6));
        }
        QCOMPARE(std::size_t(sum), written);
        QCOMPARE(queue.events.back(), std::string("progress 0"));
    }
};

QTEST_GUILESS_MAIN(TextExtractionTaskTest)
#include "TextExtractionTaskTest.moc"
