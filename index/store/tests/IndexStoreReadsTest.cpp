// The index reads: fingerprints per root, records and stored text, the two work queues, the
// statistics, and the one row decoder.

#include "index/store/FileRecordRow.h"
#include "index/store/tests/StoreFixture.h"

#include <QTest>

using namespace ambrel;
using namespace ambrel::test;

namespace {

// Builds a row whose column names and values follow the order of the pairs. The names go into a
// shared vector, the form the SqlRow constructor is given them in.
SqlRow rowOf(std::vector<std::pair<std::string, SqlValue>> cells)
{
    auto names = std::make_shared<std::vector<std::string>>();
    std::vector<SqlValue> values;
    for (auto& [name, value] : cells) {
        names->push_back(name);
        values.push_back(value);
    }
    return SqlRow(names, values);
}

// Starts from the eight columns every decode below is given. Each extra cell replaces the value of
// a column of the same name, or else is appended. For example, {"category", "videos2"} overwrites
// "documents", while {"tags", "a,,b,"} becomes a ninth column. If extra names one column twice,
// the later value wins, because the first one is already in cells when the second is searched for.
SqlRow minimalRow(std::vector<std::pair<std::string, SqlValue>> extra)
{
    std::vector<std::pair<std::string, SqlValue>> cells {{"path", "/x/y.txt"}, {"name", "y.txt"},
        {"ext", "txt"}, {"category", "documents"}, {"size", 1}, {"modifiedAt", 2.0},
        {"isScreenshot", 0}, {"isCloudOnly", 0}};
    for (auto& cell : extra) {
        auto found = std::find_if(
            cells.begin(), cells.end(), [&](auto& c) { return c.first == cell.first; });
        if (found != cells.end())
            found->second = cell.second;
        else
            cells.push_back(cell);
    }
    return rowOf(cells);
}

} // namespace

// Each slot that writes opens its own TemporaryStore, so no slot sees another's rows.
class IndexStoreReadsTest : public QObject {
    Q_OBJECT

private slots:
    void searchColumnsAreTheRecordSelectList()
    {
        // Pins the select list's exact length and its three line breaks, so any change to the
        // columns it names shows here.
        QCOMPARE(searchColumns.size(), std::size_t(370));
        QCOMPARE(std::count(searchColumns.begin(), searchColumns.end(), '\n'), 3);
    }

    void fingerprintsCoverTheTreeBeneathARoot_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<int>("expected");
        // Only a.txt and sub/b.txt lie beneath. The folder's own row, Documents-old/a and
        // Documents0 share its name as a prefix but are left out.
        QTest::newRow("folder") << "/Users/me/Documents" << 2;
        QTest::newRow("trailing slash") << "/Users/me/Documents/" << 2;
        QTest::newRow("whole disk") << "/" << 5;
        QTest::newRow("sibling prefix") << "/Users/me/Documents-old" << 1;
    }

    void fingerprintsCoverTheTreeBeneathARoot()
    {
        QFETCH(QString, root);
        QFETCH(int, expected);
        TemporaryStore store;
        store->upsert({makeRecord("/Users/me/Documents", FileCategory::other, 1, 0),
            makeRecord("/Users/me/Documents/a.txt", FileCategory::documents, 10, 100),
            makeRecord("/Users/me/Documents/sub/b.txt", FileCategory::documents, 20.5, 200),
            makeRecord("/Users/me/Documents-old/a", FileCategory::documents, 30, 300),
            makeRecord("/Users/me/Documents0", FileCategory::documents, 40, 400)});
        const auto prints = store->fingerprints(root.toStdString());
        QCOMPARE(int(prints.size()), expected);
        // For both spellings of the Documents folder, the folder's own row is absent, and a nested
        // file keeps its fractional time 20.5 and size 200.
        if (root.startsWith("/Users/me/Documents/") || root == "/Users/me/Documents") {
            QVERIFY(!prints.contains("/Users/me/Documents"));
            QVERIFY(prints.at("/Users/me/Documents/sub/b.txt")
                == (IndexStore::Fingerprint {20.5, 200}));
        }
    }

    void recordAndStoredText()
    {
        TemporaryStore store;
        store->upsert({makeRecord("/d/a.txt"), makeRecord("/d/empty.txt"),
            makeRecord("/d/none.txt"), makeRecord("/d/odd.mov", FileCategory::videos)});
        // The empty tag between the two commas is dropped when the record is decoded.
        setColumns(*store, "/d/a.txt", "contentText = ?, tags = ?", {"hello", "a,,b"});
        setColumns(*store, "/d/empty.txt", "contentText = ''");
        // An unknown category name in the table decodes as other rather than failing.
        setColumns(*store, "/d/odd.mov", "category = 'videos2'");

        const auto record = store->record("/d/a.txt");
        QVERIFY(record.has_value());
        QVERIFY(record->hasText);
        QCOMPARE(record->tags, (std::vector<std::string> {"a", "b"}));
        QVERIFY(!record->snippet.has_value());
        QVERIFY(!store->record("/d/empty.txt")->hasText);
        QCOMPARE(store->record("/d/odd.mov")->category, FileCategory(FileCategory::other));
        QVERIFY(!store->record("/d/missing").has_value());

        // The result holds one entry. empty.txt's text is the empty string, none.txt never got
        // text, /d/missing has no row, and the second /d/a.txt falls on the same map key.
        const auto texts = store->contentText(
            {"/d/a.txt", "/d/empty.txt", "/d/none.txt", "/d/missing", "/d/a.txt"});
        QCOMPARE(texts.size(), std::size_t(1));
        QCOMPARE(texts.at("/d/a.txt"), std::string("hello"));
    }

    void textQueueTakesScreenshotsFirstThenNewest()
    {
        TemporaryStore store;
        const double now = 1'750'000'000;
        auto oldShot = makeRecord("/p/Screenshot old.png", FileCategory::images, now - 365 * 86400);
        oldShot.isScreenshot = true;
        auto photo = makeRecord("/p/photo.jpg", FileCategory::images, now);
        auto olderPhoto = makeRecord("/p/older.jpg", FileCategory::images, now - 100);
        auto pdf = makeRecord("/p/paper.pdf", FileCategory::documents, now - 50);
        auto cloud = makeRecord("/p/cloud.jpg", FileCategory::images, now);
        cloud.isCloudOnly = true;
        auto docx = makeRecord("/p/letter.docx", FileCategory::documents, now);
        auto done = makeRecord("/p/done.jpg", FileCategory::images, now);
        auto nothing = makeRecord("/p/nothing.jpg", FileCategory::images, now);
        store->upsert({oldShot, photo, olderPhoto, pdf, cloud, docx, done, nothing});
        // A found text and a nullopt both take a file out of the queue: neither done nor nothing
        // appears in pendingText below.
        store->updateText({{done.path, done.modifiedAt, ExtractedContent {"t", {}}},
            {nothing.path, nothing.modifiedAt, std::nullopt}});

        // The screenshot comes first although it is a year older. The rest follow newest first:
        // photo (now), pdf (now − 50), olderPhoto (now − 100). The cloud-only image and the docx
        // are never queued.
        QCOMPARE(paths(store->pendingText(10)),
            (std::vector<std::string> {oldShot.path, photo.path, pdf.path, olderPhoto.path}));
        QCOMPARE(
            paths(store->pendingText(2)), (std::vector<std::string> {oldShot.path, photo.path}));
        QCOMPARE(store->pendingTextCount(), std::int64_t(4));
        QCOMPARE(store->textStatusCounts(), (std::pair<std::int64_t, std::int64_t>(1, 1)));
    }

    void mediaQueueTakesNewestMediaOnly()
    {
        TemporaryStore store;
        auto song = makeRecord("/m/song.mp3", FileCategory::music, 300);
        auto clip = makeRecord("/m/clip.mov", FileCategory::videos, 200);
        auto photo = makeRecord("/m/photo.jpg", FileCategory::images, 100);
        auto cloud = makeRecord("/m/cloud.jpg", FileCategory::images, 400);
        cloud.isCloudOnly = true;
        auto read = makeRecord("/m/read.jpg", FileCategory::images, 500);
        store->upsert(
            {song, clip, photo, cloud, read, makeRecord("/m/doc.pdf", FileCategory::documents, 600),
                makeRecord("/m/a.zip", FileCategory::archives, 600),
                makeRecord("/m/App.app", FileCategory::apps, 600)});
        store->updateMedia({{read.path, read.modifiedAt, MediaMetadata {}}});
        // Only music, videos and images are queued, newest first (300, 200, 100). The documents,
        // archive and app at 600 stay out despite being newest, as do the cloud-only and
        // already-read images.
        QCOMPARE(paths(store->pendingMedia(10)),
            (std::vector<std::string> {song.path, clip.path, photo.path}));
        // Leaving the media queue does not remove rows: all eight are still counted.
        QCOMPARE(store->count(), std::int64_t(8));
    }

    void unsizedPackages()
    {
        TemporaryStore store;
        store->upsert({makeRecord("/a/Tool.app", FileCategory::apps, 1, 0),
            makeRecord("/a/Deck.key", FileCategory::documents, 1, 0),
            makeRecord("/a/sized.key", FileCategory::documents, 1, 10),
            makeRecord("/a/noext", FileCategory::apps, 1, 0),
            makeRecord("/a/empty.zip", FileCategory::archives, 1, 0)});
        auto found = store->unsizedPackages();
        // Sorted first, since only the set is asserted, not the store's order.
        std::sort(found.begin(), found.end());
        // Only zero-size rows with the app or key extension qualify. sized.key has 10 bytes, noext
        // has no extension though it is an app, and empty.zip is an archive.
        QCOMPARE(found, (std::vector<std::string> {"/a/Deck.key", "/a/Tool.app"}));
    }

    void statistics()
    {
        TemporaryStore store;
        const auto empty = store->stats();
        // An empty store gives no categories and zero in every total, rather than failing.
        QVERIFY(empty.categories.empty());
        QCOMPARE(empty.screenshots.count, std::int64_t(0));
        QCOMPARE(empty.largeFiles.bytes, std::int64_t(0));
        QCOMPARE(empty.downloads.count, std::int64_t(0));

        auto shot = makeRecord("/s/shot.png", FileCategory::images, 1, 10);
        shot.isScreenshot = true;
        auto download = makeRecord("/s/get.zip", FileCategory::archives, 1, 5);
        download.source = "web";
        store->upsert(
            {shot, download, makeRecord("/s/big.mov", FileCategory::videos, 1, 100'000'000),
                makeRecord("/s/almost.mov", FileCategory::videos, 1, 99'999'999),
                makeRecord("/s/Huge.app", FileCategory::apps, 1, 900'000'000),
                makeRecord("/s/future.bin", FileCategory::other, 1, 7)});
        // A category name the decoder does not know is left out of the per-category totals
        // entirely, not counted as other.
        setColumns(*store, "/s/future.bin", "category = 'holograms'");

        const auto stats = store->stats();
        // The four categories are images, archives, videos and apps. Videos sum to 100,000,000 +
        // 99,999,999 = 199,999,999.
        QCOMPARE(stats.categories.size(), std::size_t(4));
        QCOMPARE(stats.categories.at(FileCategory::videos).count, std::int64_t(2));
        QCOMPARE(stats.categories.at(FileCategory::videos).bytes, std::int64_t(199'999'999));
        QVERIFY(!stats.categories.contains(FileCategory::other));
        QCOMPARE(stats.screenshots.count, std::int64_t(1));
        QCOMPARE(stats.screenshots.bytes, std::int64_t(10));
        // Large files count only big.mov. almost.mov is one byte short, and Huge.app is not
        // counted although it is larger.
        QCOMPARE(stats.largeFiles.count, std::int64_t(1));
        QCOMPARE(stats.largeFiles.bytes, std::int64_t(100'000'000));
        QCOMPARE(stats.downloads.count, std::int64_t(1));
    }

    void rowDecoding()
    {
        // With only the required columns present, every optional field takes its empty default.
        auto record = fileRecordFromRow(minimalRow({}));
        QCOMPARE(record.path, std::string("/x/y.txt"));
        QVERIFY(!record.hasText);
        QVERIFY(record.tags.empty());
        QVERIFY(!record.snippet.has_value());
        QVERIFY(!record.contentType.has_value());

        QCOMPARE(fileRecordFromRow(minimalRow({{"category", "videos2"}})).category,
            FileCategory(FileCategory::other));
        // Category names match case-sensitively, so "Images" is not images.
        QCOMPARE(fileRecordFromRow(minimalRow({{"category", "Images"}})).category,
            FileCategory(FileCategory::other));
        // Empty pieces, including the one after a trailing comma, are dropped.
        QCOMPARE(fileRecordFromRow(minimalRow({{"tags", "a,,b,"}})).tags,
            (std::vector<std::string> {"a", "b"}));
        QVERIFY(fileRecordFromRow(minimalRow({{"tags", ""}})).tags.empty());
        // Spaces around a tag are kept as written.
        QCOMPARE(fileRecordFromRow(minimalRow({{"tags", " a ,b"}})).tags,
            (std::vector<std::string> {" a ", "b"}));
        // The \x02 and \x03 bytes around the hit are removed, and the text between them stays.
        QCOMPARE(fileRecordFromRow(minimalRow({{"snippet",
                                       "…the \x02"
                                       "cat\x03 sat…"}}))
                     .snippet,
            std::optional<std::string>("…the cat sat…"));
        // A line break in the excerpt becomes a space.
        QCOMPARE(fileRecordFromRow(minimalRow({{"snippet", "line\nbreak \x02hit\x03"}})).snippet,
            std::optional<std::string>("line break hit"));
        // A closing marker without an opening one yields no snippet at all.
        QVERIFY(!fileRecordFromRow(minimalRow({{"snippet", "no marker\x03"}})).snippet.has_value());
        QVERIFY(fileRecordFromRow(minimalRow({{"hasText", 1}})).hasText);
        // Any nonzero integer decodes as true.
        QCOMPARE(fileRecordFromRow(minimalRow({{"isScreenshot", 5}})).isScreenshot, true);
        // A required column missing or of the wrong type cannot be decoded.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, fileRecordFromRow(minimalRow({{"size", "big"}})));
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError, fileRecordFromRow(minimalRow({{"modifiedAt", SqlValue()}})));
    }
};

QTEST_GUILESS_MAIN(IndexStoreReadsTest)
#include "IndexStoreReadsTest.moc"
