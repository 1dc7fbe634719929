// The running totals behind the library statistics and the length of the text queue: after every
// kind of write, after reopening and after upgrading an older database they must equal what a
// scan of the rows gives.

#include "index/store/tests/StoreFixture.h"

#include <QTest>

#include <functional>
#include <random>
#include <sstream>

using namespace ambrel;
using namespace ambrel::test;

namespace {

// One line per bucket as "name count/bytes; ", so a failed check shows both sides of every total.
std::string describe(const LibraryStats& stats)
{
    std::ostringstream text;
    auto bucket = [&](const char* name, const LibraryStats::Bucket& b) {
        text << name << " " << b.count << "/" << b.bytes << "; ";
    };
    for (const auto& [category, b] : stats.categories)
        bucket(std::string(category.rawValue()).c_str(), b);
    bucket("screenshots", stats.screenshots);
    bucket("large", stats.largeFiles);
    bucket("downloads", stats.downloads);
    return text.str();
}

// The files waiting for text, counted by the queue's definition.
std::int64_t waitingForText(IndexStore& store)
{
    // The condition is written out here with IN, apart from the queue's own text, so the check
    // counts against a definition independent of the one the store's totals follow; -1 marks a
    // count that could not be read.
    return store.pool().read([](DatabaseConnection& db) {
        return db
            .fetchValue("SELECT COUNT(*) FROM file WHERE textStatus = 0 AND isCloudOnly = 0 AND "
                        "(category = 'images' OR ext IN ('pdf', 'txt', 'md', 'markdown', 'csv', "
                        "'tsv'))")
            ->toInteger()
            .value_or(-1);
    });
}

// Empty when the totals agree with a scan; otherwise both sides.
std::string mismatch(IndexStore& store)
{
    // The kept totals come from the store and the scanned ones from a full read of the rows; an
    // empty result means both the statistics and the text queue agree.
    const LibraryStats kept = store.stats();
    const LibraryStats scanned = store.pool().read(IndexStore::scannedStats);
    std::string result;
    if (kept != scanned)
        result += "stats " + describe(kept) + "!= scanned " + describe(scanned);
    const auto queue = store.pendingTextCount();
    const auto counted = waitingForText(store);
    if (queue != counted)
        result += " text queue " + std::to_string(queue) + " != " + std::to_string(counted);
    return result;
}

// The do-while(false) makes the macro one statement, and QVERIFY2 returns from the test on
// failure, so the first diverging step is the one reported.
#define VERIFY_TALLIES(store, step)                                                                \
    do {                                                                                           \
        const std::string problem = mismatch(store);                                               \
        QVERIFY2(problem.empty(), (std::string(step) + ": " + problem).c_str());                   \
    } while (false)

// Every file defaults to one shared date, so later steps that change a date do so explicitly.
FileRecord record(const std::string& path, FileCategory category, std::int64_t size,
    double modifiedAt = 1'700'000'000)
{
    return makeRecord(path, category, modifiedAt, size);
}

} // namespace

class FileTallyTest : public QObject {
    Q_OBJECT

private slots:
    void talliesFollowEveryKindOfWrite()
    {
        TemporaryStore store;
        // A fresh store must agree with its own scan before any write, with no category at all.
        VERIFY_TALLIES(*store, "empty");
        QVERIFY(store->stats().categories.empty());

        // Each record exercises one total: a screenshot, a web download with a host, a cloud-only
        // image, a video at 100,000,000 bytes and a .ts file filed as a video.
        auto shot = record("/h/Pictures/Screenshot 1.png", FileCategory::images, 10);
        shot.isScreenshot = true;
        auto download = record("/h/Downloads/get.zip", FileCategory::archives, 5);
        download.source = "web";
        download.sourceHost = "example.com";
        auto cloud = record("/h/Pictures/cloud.jpg", FileCategory::images, 70);
        cloud.isCloudOnly = true;
        auto video = record("/h/Videos/big.mov", FileCategory::videos, 100'000'000);
        auto notes = record("/h/Documents/notes.txt", FileCategory::documents, 300);
        auto clip = record("/h/Documents/code.ts", FileCategory::videos, 40);
        // Index 8 is paper.pdf, which a later step rewrites by position; almost.mov sits one byte
        // below big.mov's size.
        const std::vector<FileRecord> library {shot, download, cloud, video, notes, clip,
            record("/h/Videos/almost.mov", FileCategory::videos, 99'999'999),
            record("/h/Apps/Huge.app", FileCategory::apps, 900'000'000),
            record("/h/Documents/paper.pdf", FileCategory::documents, 2000),
            record("/h/Documents/letter.docx", FileCategory::documents, 3000),
            record("/h/Music/song.mp3", FileCategory::music, 4'000'000),
            record("/h/Pictures/photo.jpg", FileCategory::images, 800),
            record("/h/misc/blob.bin", FileCategory::other, 7)};

        // The steps run in this order and build on each other, so an edit that reorders them
        // changes what the later ones start from.
        const std::vector<std::pair<const char*, std::function<void()>>> steps {
            {"insert", [&] { store->upsert(library); }},
            {"rescan of unchanged files", [&] { store->upsert(library); }},
            {"a file grows past the large-file threshold",
                [&] {
                    // notes.txt jumps from 300 to 250,000,000 bytes with a newer date, moving it
                    // into the large files.
                    auto grown = notes;
                    grown.size = 250'000'000;
                    grown.modifiedAt += 60;
                    store->upsert({grown});
                }},
            {"a file changes category",
                [&] {
                    // The .ts file moves its bytes from the videos total to the documents total.
                    auto code = clip;
                    code.category = FileCategory::documents;
                    store->upsert({code});
                }},
            {"screenshot flag and source change",
                [&] {
                    // The screenshot loses its flag and gains a source, while the download loses
                    // both source and host, so rows leave one total and enter another in a single
                    // write.
                    auto unmarked = shot;
                    unmarked.isScreenshot = false;
                    unmarked.source = "slack";
                    auto local = download;
                    local.source.reset();
                    local.sourceHost.reset();
                    store->upsert({unmarked, local});
                }},
            {"text read",
                [&] {
                    // paper.pdf gets text and the screenshot an empty result, both leaving the
                    // text queue.
                    store->updateText(
                        {{"/h/Documents/paper.pdf", 1'700'000'000, ExtractedContent {"words", {}}},
                            {shot.path, shot.modifiedAt, std::nullopt}});
                }},
            {"a read file changes its date and waits again",
                [&] {
                    // paper.pdf, read in the step before, returns to the text queue once its date
                    // moves an hour on.
                    auto rewritten = library[8];
                    rewritten.modifiedAt += 3600;
                    store->upsert({rewritten});
                }},
            {"media read",
                [&] {
                    store->updateMedia({{video.path, video.modifiedAt, {}}});
                }},
            {"package sized", [&] { store->updateSize(1'000, "/h/Apps/Huge.app"); }},
            {"a category this version does not know",
                [&] { setColumns(*store, "/h/misc/blob.bin", "category = 'holograms'"); }},
            {"becomes cloud-only",
                [&] { setColumns(*store, "/h/Pictures/photo.jpg", "isCloudOnly = 1"); }},
            {"status changed directly", [&] { setColumns(*store, notes.path, "textStatus = 2"); }},
            {"a folder removed", [&] { store->remove({"/h/Pictures"}); }},
            {"one file removed exactly", [&] { store->removeExactly({video.path}); }},
            {"reopened",
                [&] {
                    // The old store is destroyed before the new one opens the same file, so the
                    // reopened totals come only from what was saved.
                    store.store.reset();
                    store.store = std::make_unique<IndexStore>(store.path);
                }},
            {"emptied", [&] { store->removeAll(); }},
            {"filled again", [&] { store->upsert(library); }},
        };
        // Each write is followed by a full check, named after its step.
        for (const auto& [step, write] : steps) {
            write();
            VERIFY_TALLIES(*store, step);
        }
        // After emptying and refilling, the totals hold what the first insert gave, not what the
        // earlier steps left.
        QCOMPARE(store->stats().largeFiles.count, std::int64_t(1));
        // blob.bin, last changed to an unknown category, came back as other with the refill.
        QVERIFY(store->stats().categories.contains(FileCategory::other));
    }

    // Many small writes of every kind on a few paths, so that inserts, updates that move a row
    // between totals, and deletes follow each other in every order.
    void randomWritesKeepTheTallies()
    {
        TemporaryStore store;
        // A fixed seed replays the same 400 writes, so a failing step number can be reproduced.
        std::mt19937 random(20260101);
        // roll(n) is uniform over 0 to n-1.
        auto roll = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        const std::vector<std::string> paths {"/r/a.txt", "/r/b.png", "/r/c.pdf", "/r/d.mov",
            "/r/e.docx", "/r/f.jpg", "/r/g.mp3", "/r/h.app", "/r/sub/i.md", "/r/sub/j.zip"};
        const std::vector<FileCategory> categories {FileCategory::images, FileCategory::videos,
            FileCategory::music, FileCategory::documents, FileCategory::archives,
            FileCategory::apps, FileCategory::other};
        // The sizes straddle the 100,000,000 boundary by one byte and include zero and a size past
        // 32 bits.
        const std::vector<std::int64_t> sizes {0, 1, 4096, 99'999'999, 100'000'000, 3'000'000'000};
        for (int step = 0; step < 400; ++step) {
            const std::string& path = paths[static_cast<std::size_t>(roll(int(paths.size())))];
            // Two of the six outcomes upsert, one reads text, one resizes, one removes and one
            // changes a single column.
            switch (roll(6)) {
            case 0:
            case 1: {
                auto file = record(path, categories[static_cast<std::size_t>(roll(7))],
                    sizes[static_cast<std::size_t>(roll(6))], 1'700'000'000 + roll(3));
                file.isScreenshot = roll(3) == 0;
                file.isCloudOnly = roll(5) == 0;
                if (roll(3) == 0)
                    file.source = "web";
                store->upsert({file});
                break;
            }
            case 2:
                // Each file handed out as waiting gets either read text or an empty result, chosen
                // at random.
                for (const auto& waiting : store->pendingText(2))
                    store->updateText({{waiting.path, waiting.modifiedAt,
                        roll(2) ? std::optional<ExtractedContent>() : ExtractedContent {"t", {}}}});
                break;
            case 3:
                store->updateSize(sizes[static_cast<std::size_t>(roll(6))], path);
                break;
            case 4:
                // One removal in four takes the whole /r/sub folder, i.e. two paths at once.
                store->remove({roll(4) == 0 ? std::string("/r/sub") : path});
                break;
            default: {
                // One column at a time, as the tidy engine's own statements may do.
                const std::vector<std::pair<const char*, SqlValue>> changes {
                    {"ext = ?", std::string(roll(2) ? "txt" : "bin")},
                    {"category = ?", std::string(roll(2) ? "images" : "x")},
                    {"size = ?", sizes[static_cast<std::size_t>(roll(6))]},
                    {"isScreenshot = ?", roll(2)}, {"isCloudOnly = ?", roll(2)},
                    {"source = ?", roll(2) ? SqlValue(std::string("web")) : SqlValue()},
                    {"textStatus = ?", roll(3)}, {"contentHash = ?", std::string("h")}};
                const auto& change = changes[static_cast<std::size_t>(roll(int(changes.size())))];
                setColumns(*store, path, change.first, {change.second});
            }
            }
            // The check follows every step, so a drift is caught at the write that caused it.
            VERIFY_TALLIES(*store, "step " + std::to_string(step));
        }
    }

    void upgradingFillsTheTalliesFromTheRows()
    {
        QTemporaryDir directory;
        const std::string file = directory.filePath("old.sqlite").toStdString();
        {
            // The rows are written into the older layout by a bare pool, before any IndexStore
            // opens the file.
            DatabasePool pool(file, {});
            migrateAsOlder(pool, 5);
            pool.write([](DatabaseConnection& db) {
                const char* rows[][4] = {{"a.png", "png", "images", "1"},
                    {"b.pdf", "pdf", "documents", "0"}, {"c.mov", "mov", "videos", "0"},
                    {"d.txt", "txt", "documents", "0"}, {"e", "", "future", "0"}};
                // Doubling before each insert gives 100, 200, 400 and 800 million and 1.6 billion
                // bytes, so d.txt and e, above 400 million, are marked as from the web.
                std::int64_t size = 50'000'000;
                for (const auto& row : rows) {
                    size *= 2;
                    db.execute("INSERT INTO file (path, name, ext, category, size, modifiedAt, "
                               "effectiveDate, isScreenshot, source) VALUES (?, ?, ?, ?, ?, 1, 1, "
                               "?, ?)",
                        {std::string("/old/") + row[0], row[0], row[1], row[2], size,
                            std::stoi(row[3]),
                            size > 400'000'000 ? SqlValue(std::string("web")) : SqlValue()});
                }
                // With d.txt read, the queue holds a.png and b.pdf: c.mov and e have no matching
                // extension, which gives the count of 2 below.
                db.execute("UPDATE file SET textStatus = 1 WHERE ext = 'txt'");
            });
        }
        // The pool's scope has ended, so the store opens the file alone and must fill its totals
        // from the existing rows.
        IndexStore store(file);
        VERIFY_TALLIES(store, "upgraded");
        QCOMPARE(store.pendingTextCount(), std::int64_t(2));
        QCOMPARE(store.stats().categories.size(), std::size_t(3));
        // A write after the upgrade checks that the totals keep following changes, not just the
        // first fill.
        store.upsert({record("/old/f.jpg", FileCategory::images, 9)});
        VERIFY_TALLIES(store, "written after the upgrade");
    }
};

QTEST_GUILESS_MAIN(FileTallyTest)
#include "FileTallyTest.moc"
