#include "index/indexer/Indexer.h"
#include "index/sql/DatabaseConnection.h"
#include "index/store/tests/StoreFixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <mutex>

using namespace ambrel;
using namespace std::chrono_literals;

// The indexer's text extraction through its own run bodies.
class IndexerFollowOnTest : public QObject {
    Q_OBJECT

private slots:
    // Three requests while a run is busy are served by exactly one more run.
    void requestsDuringARunGiveOneMoreRun()
    {
        test::TemporaryStore store;
        std::shared_ptr<IndexStore> shared(store.store.get(), [](IndexStore*) {});
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        int asked = 0;
        Indexer indexer(shared, IndexConfiguration({}, {}, std::nullopt), [&] {
            std::unique_lock lock(mutex);
            ++asked;
            changed.notify_all();
            changed.wait(lock, [&] { return released; }); // holds the first run in its first pass
            return BackgroundWorkPolicy::Decision::run;
        });
        indexer.scheduleTextExtraction();
        {
            std::unique_lock lock(mutex);
            QVERIFY(changed.wait_for(lock, 10s, [&] { return asked == 1; }));
        }
        for (int i = 0; i < 3; ++i)
            indexer.scheduleTextExtraction();
        auto done = indexer.waitForTextExtraction();
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
        QVERIFY(done.wait_for(10s) == std::future_status::ready);
        QCOMPARE(asked, 2);
        int closing = 0;
        while (auto event = indexer.events().tryTake())
            closing += *event == Indexer::Event::textProgress(0, false);
        QCOMPARE(closing, 2);
    }

    // Waiting files are read by the helper and stored; progress counts down to 0.
    void textOfWaitingFiles()
    {
        test::TemporaryStore store;
        std::shared_ptr<IndexStore> shared(store.store.get(), [](IndexStore*) {});
        const std::string data = AMBREL_SOURCE_DIR "/extract/tests/data";
        store->upsert({test::makeRecord(data + "/utf8.txt"), test::makeRecord(data + "/text.pdf"),
            test::makeRecord(data + "/one-bad-in-ten.txt")});
        Indexer indexer(shared, IndexConfiguration({}, {}, std::nullopt),
            [] { return BackgroundWorkPolicy::Decision::run; });
        indexer.scheduleTextExtraction();
        QVERIFY(indexer.waitForTextExtraction().wait_for(60s) == std::future_status::ready);
        QCOMPARE(store->textStatusCounts(), (std::pair<std::int64_t, std::int64_t>(2, 1)));
        std::vector<Indexer::Event> events;
        while (auto event = indexer.events().tryTake())
            events.push_back(*event);
        // The three waiting are told first. Plain text and the PDF are read by different
        // helpers, so they may be written apart: each write is announced, then what is still
        // waiting, down to 0; then the run's end.
        QVERIFY(events.size() % 2 == 0);
        std::vector<Indexer::Event> expected {Indexer::Event::textProgress(3, false)};
        for (std::size_t i = 1; i + 1 < events.size(); i += 2) {
            const std::int64_t before = expected.back().remaining;
            QVERIFY(events[i + 1].remaining < before);
            expected.push_back(Indexer::Event::textWritten());
            expected.push_back(Indexer::Event::textProgress(events[i + 1].remaining, false));
        }
        QVERIFY(expected.size() > 1);
        QCOMPARE(expected.back().remaining, std::int64_t(0));
        expected.push_back(Indexer::Event::textProgress(0, false));
        QCOMPARE(events, expected);
    }

    // Text and media that could not be stored because another process held the index are
    // reported, stay waiting, and are stored once the index is free, without a scan or an event
    // for the file.
    void storeFailureIsReportedAndRetried_data()
    {
        QTest::addColumn<bool>("text");
        QTest::newRow("text") << true;
        QTest::newRow("media") << false;
    }
    void storeFailureIsReportedAndRetried()
    {
        QFETCH(bool, text);
        QTemporaryDir directory;
        const std::string database = directory.filePath("index.sqlite").toStdString();
        auto store = std::make_shared<IndexStore>(
            database, IndexStore::Options {std::chrono::milliseconds(200)});
        const std::string data = AMBREL_SOURCE_DIR "/extract/tests/data";
        const std::string path = data + (text ? "/utf8.txt" : "/rotated.jpg");
        store->upsert(
            {test::makeRecord(path, text ? FileCategory::documents : FileCategory::images)});
        const auto done = [&] {
            if (text)
                return store->textStatusCounts().first == 1;
            const auto record = store->record(path);
            return record && record->pixelWidth.has_value();
        };
        DatabaseConnection holder(
            database, DatabaseConnection::Mode::ReadWrite, std::chrono::milliseconds(200));
        holder.execute("BEGIN IMMEDIATE");

        Indexer indexer(store, IndexConfiguration({}, {}, std::nullopt),
            [] { return BackgroundWorkPolicy::Decision::run; });
        text ? indexer.scheduleTextExtraction() : indexer.scheduleEnrichment();
        std::string failure;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                while (auto event = indexer.events().tryTake()) {
                    if (event->kind == Indexer::Event::Kind::storeFailed && failure.empty())
                        failure = event->message;
                }
                return !failure.empty();
            }(),
            60000);
        QVERIFY2(failure.starts_with("database is locked"), failure.c_str());
        QVERIFY(!done());

        holder.execute("ROLLBACK");
        QTRY_VERIFY_WITH_TIMEOUT(done(), 60000);
        // The stored write is announced as what it changed: the text alone, or the media facts
        // of the file.
        std::vector<Indexer::Event> announced;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                while (auto event = indexer.events().tryTake()) {
                    if (event->kind == Indexer::Event::Kind::filesChanged)
                        announced.push_back(*event);
                }
                return !announced.empty();
            }(),
            60000);
        const Indexer::Event expected
            = text ? Indexer::Event::textWritten() : Indexer::Event::mediaWritten({path});
        QCOMPARE(announced, std::vector<Indexer::Event>(announced.size(), expected));
    }
};

QTEST_GUILESS_MAIN(IndexerFollowOnTest)
#include "IndexerFollowOnTest.moc"
