#include "index/indexer/MediaEnrichmentTask.h"
#include "index/indexer/PackageSizingTask.h"
#include "index/indexer/TextExtractionTask.h"
#include "index/store/tests/StoreFixture.h"

#include <QTest>

using namespace ambrel;
using namespace std::chrono_literals;

namespace {

ExtractClient::Options fakeHelper()
{
    ExtractClient::Options options;
    options.program = AMBREL_FAKE_HELPER;
    options.timeLimit = 1s;
    return options;
}

} // namespace

// The follow-on tasks over a real index: what they write, which events they send, and that a
// file that breaks the helper is done as "nothing found".
class BackgroundTasksStoreTest : public QObject {
    Q_OBJECT

private slots:
    void textOfTwentyFiveFiles()
    {
        test::TemporaryStore store;
        std::vector<FileRecord> records;
        for (int i = 0; i < 24; ++i)
            records.push_back(test::makeRecord("/notes/n" + std::to_string(i) + ".txt",
                FileCategory::documents, 1'700'000'000 + i));
        records.push_back(test::makeRecord("/notes/crash", FileCategory::images, 1'600'000'000));
        records.push_back(test::makeRecord("/notes/report.docx")); // not in the text queue
        store->upsert(records);

        ExtractClient client(fakeHelper());
        std::vector<std::string> events;
        const auto environment = TextExtractionTask::forStore(
            *store, {&client}, [] { return BackgroundWorkPolicy::Decision::run; },
            [&] { events.push_back("changed"); },
            [&](std::int64_t remaining, bool paused) {
                events.push_back(
                    "progress " + std::to_string(remaining) + (paused ? " paused" : ""));
            });
        TextExtractionTask::run(environment, {});

        const std::vector<std::string> expected {"changed", "progress 15", "changed", "progress 5",
            "changed", "progress 0", "progress 0"};
        QCOMPARE(events, expected);
        QCOMPARE(store->pendingTextCount(), 0);
        QCOMPARE(store->textStatusCounts(), (std::pair<std::int64_t, std::int64_t>(24, 1)));
        QCOMPARE(test::column(*store, "/notes/n3.txt", "contentText").toText(),
            std::optional<std::string>("/notes/n3.txt"));
    }

    void mediaInBatchesUntilNoneWaits()
    {
        test::TemporaryStore store;
        std::vector<FileRecord> records;
        for (int i = 0; i < 130; ++i)
            records.push_back(
                test::makeRecord("/pics/p" + std::to_string(i) + ".jpg", FileCategory::images));
        store->upsert(records);
        ExtractClient client(fakeHelper());
        int changed = 0;
        MediaEnrichmentTask::run(
            MediaEnrichmentTask::forStore(*store, client, [&] { ++changed; }), {});
        QCOMPARE(changed, 2);
        QVERIFY(store->pendingMedia(10).empty());
        QCOMPARE(test::column(*store, "/pics/p7.jpg", "mediaStatus").toInteger(),
            std::optional<std::int64_t>(2));
    }

    void sizingStoresMeasuredSizes()
    {
        test::TemporaryStore store;
        QTemporaryDir dir;
        const std::string package = dir.filePath("Notes.rtfd").toStdString();
        QVERIFY(QDir().mkpath(QString::fromStdString(package)));
        QFile file(QString::fromStdString(package + "/TXT.rtf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(10'000, 'x'));
        file.close();
        store->upsert({test::makeRecord(package, FileCategory::documents, 1, 0)});
        int changed = 0;
        PackageSizingTask::run(
            store->unsizedPackages(), PackageSizingTask::forStore(*store, [&] { ++changed; }), {});
        QCOMPARE(changed, 1);
        QVERIFY(test::column(*store, package, "size").toInteger().value_or(0) >= 10'000);
        QVERIFY(store->unsizedPackages().empty());
    }
};

QTEST_GUILESS_MAIN(BackgroundTasksStoreTest)
#include "BackgroundTasksStoreTest.moc"
