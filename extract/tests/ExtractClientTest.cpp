#include "index/extraction/ExtractClient.h"
#include "index/indexer/TextExtractionTask.h"

#include <QElapsedTimer>
#include <QTest>

#include <thread>

using namespace ambrel;
using namespace std::chrono_literals;

namespace {

// The stand-in links every decoder library and runs under the sanitizers: it takes about a
// second to start on an idle machine and several while the other tests run beside it, so the
// start limit is generous (only a silent helper waits for it). A well-behaved file is answered
// within milliseconds of the request, so the time limit is what a hanging file costs.
ExtractClient::Options fakeOptions(std::chrono::milliseconds timeLimit = 5s)
{
    ExtractClient::Options options;
    options.program = AMBREL_FAKE_HELPER;
    options.timeLimit = timeLimit;
    options.startLimit = 60s;
    return options;
}

ExtractionTarget file(const std::string& name)
{
    return {"/fake/" + name, "documents", "txt", false, 0};
}

} // namespace

class ExtractClientTest : public QObject {
    Q_OBJECT

private slots:
    // A file that crashes, hangs or garbles the helper is "nothing found"; the next file gets a
    // fresh helper and its answer.
    void badFilesCostOneFile()
    {
        ExtractClient client(fakeOptions());
        const std::vector<std::pair<std::string, bool>> files {{"a", true}, {"crash", false},
            {"b", true}, {"hang", false}, {"c", true}, {"garbage", false}, {"d", true}};
        for (const auto& [name, found] : files) {
            const auto answer = client.content(file(name));
            QVERIFY2(answer.answered, name.c_str());
            QCOMPARE(bool(answer.value), found);
            if (found)
                QCOMPARE(answer.value->text, std::optional<std::string>("/fake/" + name));
        }
        QCOMPARE(client.startCount(), 4);
        QCOMPARE(client.content(file("nothing")).value, std::optional<ExtractedContent>());
        QCOMPARE(client.startCount(), 4); // nothing found is an answer, not a failure
    }

    // A helper that answers out of turn is ended: its extra answer is never taken for another
    // file, and the file in hand costs at most itself.
    void answersOutOfTurnCostTheFileInHand_data()
    {
        QTest::addColumn<QString>("misbehaving");
        QTest::newRow("answers for the next request first") << "other";
        QTest::newRow("answers twice") << "twice";
    }
    void answersOutOfTurnCostTheFileInHand()
    {
        QFETCH(QString, misbehaving);
        ExtractClient client(fakeOptions());
        QVERIFY(client.content(file("a")).value);
        const auto bad = client.content(file(misbehaving.toStdString()));
        QVERIFY(bad.answered);
        if (misbehaving == "other")
            QVERIFY(!bad.value); // its first frame is not the answer to this file
        for (const std::string name : {"b", "c", "d"}) {
            const auto answer = client.content(file(name));
            QVERIFY(answer.answered);
            // Right after the extra answer, a file may cost itself; it never gets another's text.
            if (answer.value || name == "d")
                QCOMPARE(answer.value->text, std::optional<std::string>("/fake/" + name));
        }
        QCOMPARE(client.startCount(), 2);
    }

    void helperRunsWithOneOpenMPThread()
    {
        qputenv("OMP_THREAD_LIMIT", "8");
        ExtractClient client(fakeOptions());
        QCOMPARE(client.content(file("env")).value->text, std::optional<std::string>("1"));
        qunsetenv("OMP_THREAD_LIMIT");
    }

    // No helper to ask: the file is not judged, so it stays waiting.
    void missingOrSilentHelper()
    {
        auto options = fakeOptions();
        options.program = "/nonexistent/ambrel-extract";
        ExtractClient missing(options);
        QVERIFY(!missing.content(file("a")).answered);

        qputenv("FAKE_HELPER_NEVER_READY", "1");
        auto silentOptions = fakeOptions();
        silentOptions.startLimit = 2s; // never ready however long it is given
        ExtractClient silent(silentOptions);
        QVERIFY(!silent.media(file("a")).answered);
        qunsetenv("FAKE_HELPER_NEVER_READY");
    }

    // A stop ends the wait for a hung helper at once and leaves the file unjudged.
    void stopInterruptsTheWait()
    {
        ExtractClient client(fakeOptions(120s));
        // The helper is started first: only the wait for the hung file is timed.
        QVERIFY(client.content(file("warm")).value);
        std::stop_source stop;
        std::thread stopper([&] {
            std::this_thread::sleep_for(300ms);
            stop.request_stop();
        });
        QElapsedTimer timer;
        timer.start();
        const auto answer = client.content(file("hang"), stop.get_token());
        stopper.join();
        QVERIFY(!answer.answered);
        QVERIFY(timer.elapsed() < 30'000); // far below the time limit it would otherwise wait for
        QVERIFY(client.content(file("after")).value);
    }

    // The text queue moves past a crashing and a hanging file: both are written as nothing found.
    void queueMovesOn()
    {
        ExtractClient client(fakeOptions());
        std::vector<ExtractionTarget> waiting {file("crash"), file("a"), file("hang"), file("b")};
        std::vector<TextExtractionTask::Entry> written;
        TextExtractionTask::Environment e;
        e.pendingText = [&](int limit) {
            return std::vector<ExtractionTarget>(
                waiting.begin(), waiting.begin() + std::min<std::ptrdiff_t>(limit, waiting.size()));
        };
        e.pendingTextCount = [&] { return std::optional<std::int64_t>(waiting.size()); };
        e.writeText = [&](const std::vector<std::vector<TextExtractionTask::Entry>>& batches) {
            for (const auto& entries : batches)
                written.insert(written.end(), entries.begin(), entries.end());
            waiting.clear();
            return std::optional(std::vector<std::int64_t>(batches.size(), 0));
        };
        e.extract = [&](std::size_t, const ExtractionTarget& f, std::stop_token stop) {
            return client.content(f, stop);
        };
        e.policy = [] { return BackgroundWorkPolicy::Decision::run; };
        e.filesChanged = [] {};
        e.textProgress = [](std::int64_t, bool) {};
        e.sleep = [](std::chrono::nanoseconds, std::stop_token) {};
        e.now = [] { return std::chrono::steady_clock::now(); };
        TextExtractionTask::run(e, {});
        QCOMPARE(written.size(), std::size_t(4));
        QVERIFY(!written[0].content);
        QVERIFY(written[1].content);
        QVERIFY(!written[2].content);
        QVERIFY(written[3].content);
    }
};

QTEST_GUILESS_MAIN(ExtractClientTest)
#include "ExtractClientTest.moc"
