#include "index/indexer/MediaEnrichmentTask.h"
#include "index/indexer/PackageSizingTask.h"
#include "index/indexer/TextExtractionTask.h"
#include "index/store/tests/StoreFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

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

// Text notes "/notes/n<i>.txt", i from 0 to count - 1, each newer than the one before, whose
// fake helper answer is their path.
std::vector<FileRecord> notes(int count)
{
    std::vector<FileRecord> records;
    for (int i = 0; i < count; ++i)
        records.push_back(test::makeRecord(
            "/notes/n" + std::to_string(i) + ".txt", FileCategory::documents, 1'700'000'000 + i));
    return records;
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
        std::vector<FileRecord> records = notes(24);
        records.push_back(test::makeRecord("/notes/crash", FileCategory::images, 1'600'000'000));
        records.push_back(test::makeRecord("/notes/report.docx")); // not in the text queue
        store->upsert(records);

        ExtractClient client(fakeHelper());
        std::vector<std::string> events;
        const auto environment = TextExtractionTask::forStore(
            *store, {&client}, 2, [] { return BackgroundWorkPolicy::Decision::run; },
            [&] { events.push_back("changed"); },
            [&](std::int64_t remaining, bool paused) {
                events.push_back(
                    "progress " + std::to_string(remaining) + (paused ? " paused" : ""));
            });
        TextExtractionTask::run(environment, {});

        const std::vector<std::string> expected {"progress 25", "changed", "progress 15", "changed",
            "progress 5", "changed", "progress 0", "progress 0"};
        QCOMPARE(events, expected);
        QCOMPARE(store->pendingTextCount(), 0);
        QCOMPARE(store->textStatusCounts(), (std::pair<std::int64_t, std::int64_t>(24, 1)));
        QCOMPARE(test::column(*store, "/notes/n3.txt", "contentText").toText(),
            std::optional<std::string>("/notes/n3.txt"));
    }

    // Four helpers over sixty files: the files that crash or hang a helper are done as nothing
    // found and cost no other file; the others have their text, announced in batches of at most
    // ten (the files read while one hangs do not wait for it).
    void badFilesAmongManyWithSeveralHelpers()
    {
        test::TemporaryStore store;
        std::vector<FileRecord> records = notes(57);
        for (const char* bad : {"/notes/a/crash", "/notes/b/hang", "/notes/c/crash"})
            records.push_back(test::makeRecord(bad, FileCategory::images, 1'700'000'030));
        store->upsert(records);

        auto options = fakeHelper();
        options.timeLimit = 5s;
        std::vector<std::unique_ptr<ExtractClient>> clients;
        for (int i = 0; i < 4; ++i)
            clients.push_back(std::make_unique<ExtractClient>(options));
        std::vector<std::int64_t> progress;
        TextExtractionTask::run(
            TextExtractionTask::forStore(
                *store, {clients[0].get(), clients[1].get(), clients[2].get(), clients[3].get()}, 8,
                [] { return BackgroundWorkPolicy::Decision::run; }, [] {},
                [&](std::int64_t remaining, bool) { progress.push_back(remaining); }),
            {});

        QVERIFY(progress.size() >= 7);
        QCOMPARE(progress.front(), 60); // told before the first file is read
        for (std::size_t i = 1; i + 1 < progress.size(); ++i)
            QVERIFY(progress[i] < progress[i - 1] && progress[i - 1] - progress[i] <= 10);
        QCOMPARE(progress.back(), 0); // the closing report
        QCOMPARE(progress[progress.size() - 2], 0);
        QCOMPARE(store->pendingTextCount(), 0);
        QCOMPARE(store->textStatusCounts(), (std::pair<std::int64_t, std::int64_t>(57, 3)));
        for (int i = 0; i < 57; ++i) {
            const std::string path = "/notes/n" + std::to_string(i) + ".txt";
            QCOMPARE(test::column(*store, path, "contentText").toText(),
                std::optional<std::string>(path));
        }
    }

    // What the text reading stores does not hang on how many helpers decode at once: the same
    // screenshots, photos, PDFs and notes read by the real helpers on a two-core machine (one
    // decoding helper) and on an eight-core one (four) give the same text, tags and statuses.
    void sameTextWhateverTheDecodingHelpers()
    {
        const std::string data = AMBREL_SOURCE_DIR "/extract/tests/data";
        QTemporaryDir dir;
        std::vector<FileRecord> records;
        const std::vector<std::pair<std::string, FileCategory>> fixtures {
            {"text.png", FileCategory::images}, {"rotated.jpg", FileCategory::images},
            {"upside-down.jpg", FileCategory::images}, {"text.pdf", FileCategory::documents},
            {"scanned.pdf", FileCategory::documents}, {"utf8.txt", FileCategory::documents}};
        for (int copy = 0; copy < 3; ++copy) {
            for (const auto& [name, category] : fixtures) {
                if (name == "scanned.pdf" && copy > 0)
                    continue; // three pages recognised: one is enough
                const std::string path
                    = dir.filePath(QString::number(copy) + "-" + QString::fromStdString(name))
                          .toStdString();
                QVERIFY(QFile::copy(
                    QString::fromStdString(data + "/" + name), QString::fromStdString(path)));
                records.push_back(test::makeRecord(path, category, 1'700'000'000 + copy));
            }
        }
        ExtractClient::Options options;
        options.program = AMBREL_EXTRACT_HELPER;
        options.plainTextProgram = AMBREL_EXTRACT_TEXT_HELPER;
        options.contentProgram = AMBREL_EXTRACT_CONTENT_HELPER;
        options.timeLimit = 180s; // slow under the sanitizers on a busy machine, never endless
        options.startLimit = 180s;
        std::map<unsigned, std::vector<std::string>> stored;
        for (const unsigned cores : {2u, 8u}) {
            test::TemporaryStore store;
            store->upsert(records);
            std::vector<std::unique_ptr<ExtractClient>> clients;
            std::vector<ExtractClient*> helpers;
            for (std::size_t i = 0; i < TextExtractionTask::helperCount(cores); ++i) {
                clients.push_back(std::make_unique<ExtractClient>(options));
                helpers.push_back(clients.back().get());
            }
            TextExtractionTask::run(
                TextExtractionTask::forStore(
                    *store, helpers, cores, [] { return BackgroundWorkPolicy::Decision::run; },
                    [] {}, [](std::int64_t, bool) {}),
                {});
            QCOMPARE(store->pendingTextCount(), 0);
            for (const auto& record : records) {
                std::string row = record.path;
                row += "|"
                    + std::to_string(
                        test::column(*store, record.path, "textStatus").toInteger().value_or(-1));
                for (const char* name : {"contentText", "tags"})
                    row += "|" + test::column(*store, record.path, name).toText().value_or("-");
                stored[cores].push_back(row);
            }
        }
        QCOMPARE(stored[8], stored[2]);
        QVERIFY(std::any_of(stored[2].begin(), stored[2].end(),
            [](const std::string& row) { return row.find("text.png|1|") != std::string::npos; }));
    }

    // A stop half-way: what was read is stored, and the file a helper hangs on stays waiting
    // with every file not yet read; nothing is judged on a cancelled read.
    void stopHalfWayLeavesTheRestWaiting()
    {
        test::TemporaryStore store;
        std::vector<FileRecord> records = notes(200);
        // The newest: first in the queue, so a helper is still on it when the stop comes.
        records.push_back(test::makeRecord("/notes/z/hang", FileCategory::images, 1'800'000'000));
        store->upsert(records);

        auto options = fakeHelper();
        options.timeLimit = 120s; // only the stop ends the wait for the hanging file
        std::vector<std::unique_ptr<ExtractClient>> clients;
        for (int i = 0; i < 3; ++i)
            clients.push_back(std::make_unique<ExtractClient>(options));
        std::stop_source stop;
        TextExtractionTask::run(TextExtractionTask::forStore(
                                    *store, {clients[0].get(), clients[1].get(), clients[2].get()},
                                    4, [] { return BackgroundWorkPolicy::Decision::run; }, [] {},
                                    [&](std::int64_t remaining, bool) {
                                        if (remaining <= 150)
                                            stop.request_stop();
                                    }),
            stop.get_token());

        const auto waiting = store->pendingTextCount();
        const auto [found, nothing] = store->textStatusCounts();
        QCOMPARE(nothing, std::int64_t(0));
        QCOMPARE(found + waiting, std::int64_t(201));
        QVERIFY(found >= 50);
        QVERIFY(waiting > 0);
        QCOMPARE(test::column(*store, "/notes/z/hang", "textStatus").toInteger(),
            std::optional<std::int64_t>(0));
        const auto wrong = store->pool().read([](DatabaseConnection& db) {
            return db.fetchValue(
                "SELECT COUNT(*) FROM file WHERE textStatus = 1 AND contentText IS NOT path");
        });
        QCOMPARE(wrong->toInteger(), std::optional<std::int64_t>(0));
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
        std::set<std::string> announced;
        MediaEnrichmentTask::run(MediaEnrichmentTask::forStore(*store, client,
                                     [&](std::vector<std::string> paths) {
                                         ++changed;
                                         announced.insert(paths.begin(), paths.end());
                                     }),
            {});
        QCOMPARE(changed, 2);
        std::set<std::string> stored;
        for (const FileRecord& record : records)
            stored.insert(record.path);
        QCOMPARE(announced, stored);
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
