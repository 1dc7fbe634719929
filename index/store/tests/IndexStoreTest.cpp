// Opening the index: folders and file modes, the schema and its migrations, concurrent opening
// and use, and failures that must leave the file alone.

#include "index/sql/DatabaseMigrator.h"
#include "index/sql/tests/DatabaseLockHolder.h"
#include "index/sql/tests/UnprivilegedUser.h"
#include "index/store/IndexRefused.h"
#include "index/store/tests/StoreFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace ambrel;
using namespace ambrel::test;

namespace {

unsigned modeOf(const std::string& path)
{
    struct stat info { };
    if (stat(path.c_str(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

// Whether this process holds a lock on any byte of the file. Asked from a child process, since
// a descriptor of the file opened and closed here would itself drop this process's locks.
bool fileIsLocked(const std::string& path)
{
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        struct flock probe { };
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        const bool locked = fd >= 0 && fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
        _exit(locked ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)
        && WEXITSTATUS(status) == 0;
}

std::string readAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

std::vector<std::string> tableColumns(IndexStore& store, const std::string& table)
{
    return store.pool().read([&](DatabaseConnection& db) {
        std::vector<std::string> names;
        db.forEachRow("SELECT name FROM pragma_table_info(?) ORDER BY cid", {table},
            [&](const SqlRow& row) { names.push_back(row.text("name")); });
        return names;
    });
}

std::set<std::string> appliedMigrations(IndexStore& store)
{
    return store.pool().read(DatabaseMigrator::appliedIdentifiers);
}

void insertRaw(
    IndexStore& store, const std::string& name, const std::string& ext, const std::string& category)
{
    store.pool().write([&](DatabaseConnection& db) {
        db.execute("INSERT INTO file (path, name, ext, category, size, modifiedAt, effectiveDate) "
                   "VALUES (?, ?, ?, ?, 1, 1, 1)",
            {"/root/" + name, name, ext, category});
    });
}

// Every table, index and trigger with its definition, in name order.
std::vector<std::string> schema(IndexStore& store)
{
    return store.pool().read([](DatabaseConnection& db) {
        std::vector<std::string> entries;
        db.forEachRow(
            "SELECT type, name, COALESCE(sql, '') AS sql FROM sqlite_master ORDER BY name", {},
            [&](const SqlRow& row) {
                entries.push_back(
                    row.text("type") + " " + row.text("name") + ": " + row.text("sql"));
            });
        return entries;
    });
}

// The writer's temporary storage and page cache, which an index build changes while it runs.
std::pair<std::int64_t, std::int64_t> writerSettingsOf(IndexStore& store)
{
    return store.pool().write([](DatabaseConnection& db) {
        return std::pair(db.fetchValue("PRAGMA temp_store")->toInteger().value_or(-1),
            db.fetchValue("PRAGMA cache_size")->toInteger().value_or(0));
    });
}

std::int64_t deferredCount(IndexStore& store)
{
    return store.pool().read([](DatabaseConnection& db) {
        return db.fetchValue("SELECT COUNT(*) FROM deferredIndex")->toInteger().value_or(-1);
    });
}

// What the reads that lean on indexes answer for the rows that indexesComeBack writes.
struct Answers {
    std::vector<std::string> text, media, arrivals, downloads, recent, newest, large;
    QuerySummary images;
    LibraryStats stats;
    friend bool operator==(const Answers&, const Answers&) = default;
};

// The work queues' reads are left out with `withQueues` false (their indexes may be missing).
Answers answers(IndexStore& store, bool withQueues = true)
{
    SearchQuery photo;
    photo.terms = {"photo"};
    SearchQuery large;
    large.minSize = 5000;
    SearchQuery images;
    images.kinds = {FileKind::category(FileCategory::images)};
    return {withQueues ? paths(store.pendingText(10)) : std::vector<std::string> {},
        withQueues ? paths(store.pendingMedia(10)) : std::vector<std::string> {},
        paths(store.recentArrivals("/home/u/Pictures", 10)),
        paths(store.recentArrivals("/home/u/Downloads", 10)), paths(store.recentFiles(10)),
        paths(store.search(photo, FileSort::newest, 10)),
        paths(store.search(large, FileSort::largest, 10)), store.summary(images, 3), store.stats()};
}

const std::vector<std::string> allColumns {"id", "path", "name", "ext", "contentType", "category",
    "size", "createdAt", "modifiedAt", "addedAt", "effectiveDate", "isScreenshot", "isCloudOnly",
    "sourceURL", "source", "sourceHost", "contentText", "pixelWidth", "pixelHeight", "duration",
    "deviceMake", "deviceModel", "mediaStatus", "tags", "keywords", "textStatus", "contentHash",
    "featurePrint", "contentHashStatusChangedAt"};

} // namespace

class IndexStoreTest : public QObject {
    Q_OBJECT

    QTemporaryDir directory;
    std::string path(const std::string& name)
    {
        return directory.filePath(QString::fromStdString(name)).toStdString();
    }

private slots:
    void openingCreatesPrivateFoldersAndTheFullSchema()
    {
        const std::string file = path("new/deeper/index.sqlite");
        IndexStore store(file);
        QCOMPARE(modeOf(path("new")), 0700u);
        QCOMPARE(modeOf(path("new/deeper")), 0700u);
        QCOMPARE(modeOf(file), 0600u);
        QCOMPARE(modeOf(file + "-wal"), 0600u);
        QCOMPARE(appliedMigrations(store),
            (std::set<std::string> {"v1", "v2-media", "v3-text", "v4-tidy", "v5-typescript",
                "v6-content-hash-status-time", "v7-queue-indexes", "v8-tallies",
                "v9-category-totals", "v10-duplicate-candidates", "v11-trash-log-pending",
                "v12-deferred-indexes", "v13-load-indexes", "v14-scan-indexes", "v15-large-files",
                "v16-trash-log-identity"}));
        QCOMPARE(tableColumns(store, "file"), allColumns);
        QCOMPARE(tableColumns(store, "file_fts"),
            (std::vector<std::string> {"name", "contentText", "keywords"}));
        QCOMPARE(tableColumns(store, "trashLog"),
            (std::vector<std::string> {"id", "batch", "originalPath", "trashedPath", "size",
                "trashedAt", "pending", "device", "inode", "kind"}));
        QCOMPARE(store.count(), std::int64_t(0));
        auto journal = store.pool().read(
            [](DatabaseConnection& db) { return db.fetchValue("PRAGMA journal_mode")->toText(); });
        QCOMPARE(journal, std::optional<std::string>("wal"));
    }

    void reopeningAppliesNoMigrationAndKeepsTheRows()
    {
        const std::string file = path("reopen.sqlite");
        {
            IndexStore store(file);
            store.upsert({makeRecord("/docs/a.txt")});
            // The last migration would delete this row if it ran again.
            insertRaw(store, "clip.ts", "ts", "videos");
        }
        IndexStore again(file);
        QCOMPARE(again.count(), std::int64_t(2));
        QVERIFY(again.record("/root/clip.ts").has_value());
        QCOMPARE(appliedMigrations(again).size(), std::size_t(16));
    }

    // A first scan writes into an empty table without most indexes; reads answer the same
    // meanwhile, and the next open builds what a scan that never ended left out. The work
    // queues' indexes go too only when their reads are paused meanwhile.
    void indexesComeBack_data()
    {
        QTest::addColumn<bool>("queueReadsPaused");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("dropped");
        QTest::newRow("queue reads go on")
            << false
            << QStringList {"sqlite_autoindex_file_1", "file_text_queue", "file_media_queue",
                   "file_durations", "file_devices", "file_downloads", "file_media_done",
                   "file_text_done"}
            << QStringList {"file_arrival", "file_date", "file_category_totals", "file_source",
                   "file_large", "file_video_names"};
        QTest::newRow("queue reads paused")
            << true
            << QStringList {"sqlite_autoindex_file_1", "file_durations", "file_devices",
                   "file_downloads", "file_media_done", "file_text_done"}
            << QStringList {"file_text_queue", "file_media_queue", "file_arrival", "file_date"};
    }
    void indexesComeBack()
    {
        QFETCH(bool, queueReadsPaused);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, dropped);
        const std::string file
            = path(std::string("deferred-") + (queueReadsPaused ? "paused" : "on") + ".sqlite");
        auto store = std::make_unique<IndexStore>(file);
        const auto complete = schema(*store);
        auto hasIndex = [](const std::vector<std::string>& entries, const QString& name) {
            return std::any_of(entries.begin(), entries.end(), [&](const std::string& entry) {
                return entry.starts_with("index " + name.toStdString() + ":");
            });
        };
        QVERIFY(store->deferIndexesForFirstScan(queueReadsPaused));
        const auto without = schema(*store);
        for (const auto& name : kept)
            QVERIFY2(hasIndex(without, name), qPrintable(name));
        for (const auto& name : dropped)
            QVERIFY2(!hasIndex(without, name), qPrintable(name));

        std::vector<FileRecord> records;
        for (int i = 0; i < 40; ++i) {
            const bool image = i % 3 == 0;
            auto record = makeRecord((image ? "/home/u/Pictures/photo" : "/home/u/Documents/note")
                    + std::to_string(i)
                    + (image        ? ".jpg"
                            : i % 2 ? ".pdf"
                                    : ".txt"),
                image ? FileCategory::images : FileCategory::documents,
                1'700'000'000 + i * 977 % 40, 1000 + i * 331 % 9000);
            if (i % 5 == 0)
                record.addedAt = 1'700'001'000 - i;
            records.push_back(record);
        }
        // A folder large enough that its newest arrivals are read in arrival order, not sorted.
        for (int i = 0; i < int(IndexStore::arrivalSortLimit) + 10; ++i) {
            auto record = makeRecord("/home/u/Downloads/file" + std::to_string(i) + ".zip",
                FileCategory::archives, 1'690'000'000 + i * 7919 % 5000);
            if (i % 4 == 0)
                record.addedAt = 1'695'000'000 + i;
            records.push_back(record);
        }
        store->upsert(records);
        if (queueReadsPaused) {
            QVERIFY_THROWS_EXCEPTION(DatabaseError, store->pendingText(10));
            QVERIFY_THROWS_EXCEPTION(DatabaseError, store->pendingMedia(10));
        }
        const Answers meanwhile = answers(*store, !queueReadsPaused);
        QCOMPARE(meanwhile.arrivals.size(), std::size_t(10));
        QCOMPARE(meanwhile.downloads.size(), std::size_t(10));
        QCOMPARE(meanwhile.newest.size(), std::size_t(10));

        store->restoreDeferredIndexes();
        QCOMPARE(schema(*store), complete);
        QCOMPARE(deferredCount(*store), std::int64_t(0));
        const Answers after = answers(*store);
        QVERIFY(answers(*store, !queueReadsPaused) == meanwhile);
        QCOMPARE(after.text.size(), std::size_t(10));
        QCOMPARE(after.media.size(), std::size_t(10));

        // Left as a scan killed in its middle leaves it.
        store->removeAll();
        QVERIFY(store->deferIndexesForFirstScan(queueReadsPaused));
        store->upsert(records);
        store.reset();
        store = std::make_unique<IndexStore>(file);
        QCOMPARE(schema(*store), complete);
        QCOMPARE(deferredCount(*store), std::int64_t(0));
        QVERIFY(answers(*store) == after);

        // With rows present, nothing is dropped.
        QVERIFY(!store->deferIndexesForFirstScan(queueReadsPaused));
        QCOMPARE(schema(*store), complete);
        QCOMPARE(deferredCount(*store), std::int64_t(0));
    }

    // A first scan cut short leaves rows and the indexes it dropped waiting. Opened for an owner
    // that scans next, the index stays so; the scan that resumes writes the rest without them
    // and builds them once at its end, and the file ends as a first scan in one go leaves it.
    // Where the work queues' reads may run meanwhile, their indexes are built at the resume.
    void aFirstScanCutShortResumesAsOne_data()
    {
        QTest::addColumn<bool>("queueReadsPaused");
        QTest::newRow("queue reads paused") << true;
        QTest::newRow("queue reads go on") << false;
    }
    void aFirstScanCutShortResumesAsOne()
    {
        QFETCH(bool, queueReadsPaused);
        const std::string tag = QTest::currentDataTag();
        std::vector<FileRecord> records;
        for (int i = 0; i < 600; ++i) {
            const bool image = i % 3 == 0;
            records.push_back(
                makeRecord((image ? "/home/u/Pictures/photo" : "/home/u/Documents/note")
                        + std::to_string(i) + (image ? ".jpg" : ".txt"),
                    image ? FileCategory::images : FileCategory::documents,
                    1'700'000'000 + i * 7919 % 1000, 1000 + i * 104'729 % 9000));
        }
        const std::vector<FileRecord> before(records.begin(), records.begin() + 300);
        const std::vector<FileRecord> rest(records.begin() + 300, records.end());
        const std::string file = path("resumed-" + tag + ".sqlite");
        std::vector<std::string> complete, cutShort;
        std::int64_t waiting = 0;
        {
            IndexStore first(file);
            complete = schema(first);
            QVERIFY(first.deferIndexesForFirstScan(true));
            first.upsert(before);
            cutShort = schema(first);
            waiting = deferredCount(first);
        }
        QVERIFY(waiting > 2);
        IndexStore::Options toScan;
        toScan.leaveDeferredIndexesToScan = true;
        IndexStore store(file, toScan);
        QCOMPARE(schema(store), cutShort);
        QCOMPARE(deferredCount(store), waiting);

        QVERIFY(store.deferIndexesForFirstScan(queueReadsPaused));
        if (queueReadsPaused) {
            QCOMPARE(schema(store), cutShort);
            QVERIFY_THROWS_EXCEPTION(DatabaseError, store.pendingText(5));
        } else {
            QCOMPARE(deferredCount(store), waiting - 2);
            QCOMPARE(paths(store.pendingText(5)).size(), std::size_t(5));
            QCOMPARE(paths(store.pendingMedia(5)).size(), std::size_t(5));
        }
        store.upsert(rest);
        QVERIFY(store.restoreDeferredIndexes());
        QCOMPARE(schema(store), complete);
        QCOMPARE(deferredCount(store), std::int64_t(0));
        IndexStore whole(path("whole-" + tag + ".sqlite"));
        QVERIFY(whole.deferIndexesForFirstScan(true));
        whole.upsert(records);
        QVERIFY(whole.restoreDeferredIndexes());
        QVERIFY(answers(store) == answers(whole));

        // With every index in place, a later scan drops nothing.
        QVERIFY(!store.deferIndexesForFirstScan(queueReadsPaused));
        QCOMPARE(schema(store), complete);
    }

    // The rebuild sorts through temporary files; the writer keeps temporary storage in memory
    // before and after it, also when a definition fails, which leaves every deferred index
    // waiting for the next try.
    void sortFilesOnlyWhileBuilding_data()
    {
        QTest::addColumn<bool>("definitionFails");
        QTest::addColumn<bool>("temporaryTable");
        QTest::newRow("built") << false << false;
        QTest::newRow("a definition fails") << true << false;
        // The storage cannot change then: the keys are sorted in memory, the table is kept.
        QTest::newRow("the writer holds a temporary table") << false << true;
    }
    // An open for writing while another store's first scan writes without its indexes (the
    // probe beside the application) leaves them to that scan: built in its middle they would
    // hold the write lock for seconds. Once no scan holds them (it ended, or was killed) the
    // next open builds them.
    void anOpenLeavesAScansIndexesToIt()
    {
        const std::string file = path("scanned.sqlite");
        std::vector<FileRecord> records;
        for (int i = 0; i < 50; ++i)
            records.push_back(makeRecord("/home/u/Documents/note" + std::to_string(i) + ".txt",
                FileCategory::documents, 1'700'000'000 + i, 1000 + i));
        std::vector<std::string> complete;
        {
            IndexStore created(file);
            complete = schema(created);
        }

        // A scan in another process, killed in its middle. Forked before this process opens
        // the file again, so that the child starts with no connection of its parent.
        int ready[2];
        QVERIFY(::pipe2(ready, O_CLOEXEC) == 0);
        // Killed however the test ends.
        struct Killed {
            pid_t pid = -1;
            ~Killed() { kill(); }
            int kill()
            {
                int status = 0;
                if (pid > 0 && ::kill(pid, SIGKILL) == 0)
                    ::waitpid(pid, &status, 0);
                pid = -1;
                return status;
            }
        } scanner {::fork()};
        if (scanner.pid == 0) {
            ::close(ready[0]);
            try {
                IndexStore scanning(file);
                const char said = scanning.deferIndexesForFirstScan(true) ? 'y' : 'n';
                scanning.upsert(records);
                if (::write(ready[1], &said, 1) == 1) {
                    for (;;)
                        ::pause();
                }
            } catch (...) {
            }
            ::_exit(1);
        }
        QVERIFY(scanner.pid > 0);
        ::close(ready[1]);
        char said = 0;
        const bool heard = ::read(ready[0], &said, 1) == 1;
        ::close(ready[0]);
        QVERIFY2(heard && said == 'y', "the scanning process did not defer its indexes");
        std::int64_t waiting = 0;
        {
            IndexStore meanwhile(file);
            waiting = deferredCount(meanwhile);
            QVERIFY(schema(meanwhile) != complete);
        }
        QVERIFY(WIFSIGNALED(scanner.kill()));
        QVERIFY(waiting > 2);
        {
            IndexStore afterTheKill(file);
            QCOMPARE(deferredCount(afterTheKill), std::int64_t(0));
            QCOMPARE(schema(afterTheKill), complete);
            afterTheKill.removeAll();
        }

        // A scan of another store of this process, which ends.
        std::optional<IndexStore> scanning(std::in_place, file);
        QVERIFY(scanning->deferIndexesForFirstScan(true));
        scanning->upsert(records);
        {
            IndexStore meanwhile(file);
            QCOMPARE(deferredCount(meanwhile), waiting);
        }
        QVERIFY(scanning->restoreDeferredIndexes());
        QCOMPARE(schema(*scanning), complete);

        // A scan whose build a quit stopped holds its indexes until its store closes; the next
        // open builds them.
        scanning->removeAll();
        QVERIFY(scanning->deferIndexesForFirstScan(true));
        scanning->upsert(records);
        const std::atomic<bool> quitting {true};
        QVERIFY(!scanning->restoreDeferredIndexes(&quitting));
        {
            IndexStore meanwhile(file);
            QCOMPARE(deferredCount(meanwhile), waiting);
        }
        scanning.reset();
        IndexStore afterTheQuit(file);
        QCOMPARE(deferredCount(afterTheQuit), std::int64_t(0));
        QCOMPARE(schema(afterTheQuit), complete);
    }

    void sortFilesOnlyWhileBuilding()
    {
        QFETCH(bool, definitionFails);
        QFETCH(bool, temporaryTable);
        const std::string file
            = path(std::string("sort-files-") + QTest::currentDataTag() + ".sqlite");
        auto store = std::make_unique<IndexStore>(file);
        const auto complete = schema(*store);
        // Temporary storage in memory (2), for the writes' statement journals, and the
        // writer's page cache; the build sorts with other settings of both.
        const auto writerSettings = [&] { return writerSettingsOf(*store); };
        const auto writerCache = writerSettings().second;
        QCOMPARE(writerCache, std::int64_t(-16 * 1024));
        const auto asBefore = std::pair(std::int64_t(2), writerCache);
        QCOMPARE(writerSettings(), asBefore);
        QVERIFY(store->deferIndexesForFirstScan(true));
        std::vector<FileRecord> records;
        for (int i = 0; i < 300; ++i)
            records.push_back(makeRecord("/home/u/f" + std::to_string(i) + ".txt",
                FileCategory::documents, 1'700'000'000 + i * 7919 % 1000, i * 104'729 % 5000));
        store->upsert(records);
        const std::int64_t waiting = deferredCount(*store);
        QVERIFY(waiting > 0);
        if (definitionFails) {
            store->pool().write([](DatabaseConnection& db) {
                db.execute("INSERT INTO deferredIndex (name, sql) VALUES (?, ?)",
                    {std::string("file_zz"),
                        std::string("CREATE INDEX file_zz ON file (noSuchColumn)")});
            });
            QVERIFY_THROWS_EXCEPTION(DatabaseError, store->restoreDeferredIndexes());
            QCOMPARE(writerSettings(), asBefore);
            QCOMPARE(deferredCount(*store), waiting + 1);
            QVERIFY(schema(*store) != complete);
            store->pool().write([](DatabaseConnection& db) {
                db.execute("DELETE FROM deferredIndex WHERE name = 'file_zz'");
            });
        }
        if (temporaryTable)
            store->pool().write([](DatabaseConnection& db) {
                db.executeScript("CREATE TEMP TABLE kept (x); INSERT INTO kept VALUES (1);");
            });
        store->restoreDeferredIndexes();
        QCOMPARE(writerSettings(), asBefore);
        QCOMPARE(deferredCount(*store), std::int64_t(0));
        if (temporaryTable)
            QCOMPARE(store->pool().write([](DatabaseConnection& db) {
                return db.fetchValue("SELECT COUNT(*) FROM temp.kept")->toInteger().value_or(-1);
            }),
                std::int64_t(1));
        QCOMPARE(schema(*store), complete);
        QCOMPARE(store->count(), std::int64_t(records.size()));
    }

    // A build stopped by its owner going away, before it began or in the middle of an index
    // (stopped by the index's own key function, so the stop always meets the running build),
    // is no failure: it is undone and every index waits for the next build, which completes
    // the schema. The writer's settings come back either way.
    void stopEndsTheBuild_data()
    {
        QTest::addColumn<bool>("whileBuilding");
        QTest::newRow("before the build") << false;
        QTest::newRow("while an index builds") << true;
    }
    void stopEndsTheBuild()
    {
        QFETCH(bool, whileBuilding);
        const std::string file
            = path(std::string("stop-build-") + QTest::currentDataTag() + ".sqlite");
        auto store = std::make_unique<IndexStore>(file);
        const auto complete = schema(*store);
        const auto writerSettings = [&] { return writerSettingsOf(*store); };
        const auto asBefore = writerSettings();
        QVERIFY(store->deferIndexesForFirstScan(true));
        std::vector<FileRecord> records;
        for (int i = 0; i < 2000; ++i)
            records.push_back(makeRecord("/home/u/f" + std::to_string(i) + ".txt",
                FileCategory::documents, 1'700'000'000 + i, i));
        store->upsert(records);
        std::atomic<bool> stop = !whileBuilding;
        if (whileBuilding) {
            // Last by name, so the indexes before it are built in the same transaction.
            store->pool().write([&stop](DatabaseConnection& db) {
                QCOMPARE(sqlite3_create_function(
                             db.handle(), "stopping", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &stop,
                             [](sqlite3_context* context, int, sqlite3_value** values) {
                                 static_cast<std::atomic<bool>*>(sqlite3_user_data(context))
                                     ->store(true);
                                 sqlite3_result_value(context, values[0]);
                             },
                             nullptr, nullptr),
                    SQLITE_OK);
                db.execute("INSERT INTO deferredIndex (name, sql) VALUES (?, ?)",
                    {std::string("file_zz"),
                        std::string("CREATE INDEX file_zz ON file (stopping(size))")});
            });
        }
        const std::int64_t waiting = deferredCount(*store);
        QVERIFY(waiting > 1);
        QVERIFY(!store->restoreDeferredIndexes(&stop));
        QCOMPARE(deferredCount(*store), waiting);
        QCOMPARE(writerSettings(), asBefore);
        if (whileBuilding)
            store->pool().write([](DatabaseConnection& db) {
                db.execute("DELETE FROM deferredIndex WHERE name = 'file_zz'");
            });
        stop = false;
        QVERIFY(store->restoreDeferredIndexes(&stop));
        QCOMPARE(deferredCount(*store), std::int64_t(0));
        QCOMPARE(schema(*store), complete);
        QCOMPARE(store->count(), std::int64_t(records.size()));
    }

    void readOnlyReadsAndNeverWrites()
    {
        const std::string file = path("read-only.sqlite");
        IndexStore::Options readOnly;
        readOnly.readOnly = true;
        // A missing index is not made.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, IndexStore(file, readOnly));
        QVERIFY(!QFile::exists(QString::fromStdString(file)));
        {
            IndexStore store(file);
            store.upsert({makeRecord("/docs/a.txt")});
        }
        IndexStore reader(file, readOnly);
        QCOMPARE(reader.count(), std::int64_t(1));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, reader.upsert({makeRecord("/docs/b.txt")}));
        QCOMPARE(reader.count(), std::int64_t(1));
    }

    // A reader says what is wrong with an index it cannot read, changes nothing and leaves no
    // side files behind; files that were there before stay.
    void readOnlyNamesWhatItCannotRead_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty file") << "empty" << true << "is damaged";
        QTest::newRow("cut off") << "cut off" << true << "is damaged";
        QTest::newRow("not a database") << "text" << true << "is damaged";
        QTest::newRow("a migration missing")
            << "older" << false << "was made by an older Ambrel and needs updating";
        QTest::newRow("an unknown migration") << "newer" << false << "was made by a newer Ambrel";
        QTest::newRow("older, while a writer has it open")
            << "older, open" << false << "was made by an older Ambrel";
    }
    void readOnlyNamesWhatItCannotRead()
    {
        QFETCH(QString, change);
        QFETCH(bool, damaged);
        QFETCH(QString, message);
        static int files = 0;
        const std::string file = path("unreadable-" + std::to_string(++files) + ".sqlite");
        {
            IndexStore store(file);
            std::vector<FileRecord> records;
            for (int i = 0; i < 300; ++i)
                records.push_back(makeRecord("/docs/report-" + std::to_string(i) + ".txt"));
            store.upsert(records);
            if (change.startsWith("older")) {
                store.pool().write([](DatabaseConnection& db) {
                    db.execute("DELETE FROM schemaMigrations WHERE identifier = 'v8-tallies'");
                });
            } else if (change == "newer") {
                store.pool().write([](DatabaseConnection& db) {
                    db.execute("INSERT INTO schemaMigrations VALUES ('v99-from-the-future')");
                });
            }
        }
        QVERIFY(!QFile::exists(QString::fromStdString(file + "-wal")));
        if (change == "empty" || change == "cut off") {
            const auto size = change == "empty" ? 0 : QFileInfo(file.c_str()).size() / 2;
            QVERIFY(::truncate(file.c_str(), size) == 0);
        } else if (change == "text") {
            QFile text(QString::fromStdString(file));
            QVERIFY(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
            text.write(QByteArray("not an index\n").repeated(400));
        }
        // A pool without the store's migrations, as an older Ambrel would hold it.
        std::optional<DatabasePool> writer;
        if (change.endsWith("open"))
            writer.emplace(file, DatabasePool::Configuration {});
        const std::string before = readAll(file);

        IndexStore::Options readOnly;
        readOnly.readOnly = true;
        try {
            IndexStore reader(file, readOnly);
            QFAIL("the index was read");
        } catch (const DatabaseError& error) {
            QCOMPARE(error.kind() == DatabaseError::Kind::Corrupt, damaged);
            QVERIFY2(QString(error.what()).contains(message), error.what());
            QVERIFY2(QString(error.what()).contains(QString::fromStdString(file)), error.what());
        }
        QCOMPARE(readAll(file) == before, true);
        const bool sideFilesStay = writer.has_value();
        QCOMPARE(QFile::exists(QString::fromStdString(file + "-wal")), sideFilesStay);
        QCOMPARE(QFile::exists(QString::fromStdString(file + "-shm")), sideFilesStay);
        if (writer) {
            QCOMPARE(writer->read([](DatabaseConnection& db) {
                return db.fetchValue("SELECT COUNT(*) FROM file")->toInteger();
            }),
                std::optional<std::int64_t>(300));
        }
    }

    // A writer looks at a file that was there as a reader does, before it writes anything (the
    // switch to write-ahead logging among them): a newer Ambrel's index, another program's
    // database and a file this process may not write (SQLite would open it for reading only, or
    // read through log files it may not write) are refused and stay as they were, byte for
    // byte, with nothing left beside them. Those are opened as an unprivileged user: root writes
    // any file.
    void writerRefusesWhatItMustNotWrite_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("mode"); // the index's permissions when opened; 0: as made
        QTest::addColumn<QString>("said"); // the refusal's detail; empty: none
        QTest::newRow("another program's database")
            << "foreign" << int(IndexRefused::Reason::foreign) << 0 << "";
        QTest::newRow("another program's database in WAL mode")
            << "foreign wal" << int(IndexRefused::Reason::foreign) << 0 << "";
        QTest::newRow("an index with an unknown migration")
            << "newer" << int(IndexRefused::Reason::newer) << 0 << "";
        QTest::newRow("a read-only index")
            << "index" << int(IndexRefused::Reason::unwritable) << 0444 << "it is read-only";
        QTest::newRow("another user's index")
            << "another user's index" << int(IndexRefused::Reason::unwritable) << 0644
            << "it belongs to another user (root)";
        // The user read it while it was read-only, then gave it write permission again.
        QTest::newRow("log files left read-only by a reader")
            << "read while read-only" << int(IndexRefused::Reason::unwritable) << 0644
            << "the file beside it index.sqlite-wal is read-only";
    }
    void writerRefusesWhatItMustNotWrite()
    {
        QFETCH(QString, file);
        QFETCH(int, reason);
        QFETCH(int, mode);
        QFETCH(QString, said);
        // Only as root is the file another user's to the unprivileged one.
        if (file == "another user's index" && ::geteuid() != 0)
            QSKIP("needs root to open a file of another user");
        const QTemporaryDir own;
        QVERIFY(giveToUnprivilegedUser(own.path()));
        const std::string folder = own.path().toStdString();
        const std::string name = folder + "/index.sqlite";
        IndexStore::Options reading;
        reading.readOnly = true;
        QStringList beside {"index.sqlite"};
        if (file.startsWith("foreign")) {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(name.c_str(), &db), SQLITE_OK);
            const std::string sql
                = std::string(file == "foreign wal" ? "PRAGMA journal_mode = WAL;" : "")
                + "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT);"
                  "INSERT INTO notes (text) VALUES ('groceries'), ('a poem');";
            QCOMPARE(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_close(db), SQLITE_OK);
        } else {
            IndexStore store(name);
            store.upsert({makeRecord("/docs/a.txt")});
            if (file == "newer") {
                store.pool().write([](DatabaseConnection& db) {
                    db.execute("INSERT INTO schemaMigrations VALUES ('v99-from-the-future')");
                });
            }
        }
        if (file != "another user's index")
            QVERIFY(giveToUnprivilegedUser(QString::fromStdString(name)));
        if (file == "read while read-only") {
            QCOMPARE(::chmod(name.c_str(), 0444), 0);
            const UnprivilegedUser user;
            QCOMPARE(IndexStore(name, reading).count(), std::int64_t(1));
            beside << "index.sqlite-shm"
                   << "index.sqlite-wal";
        }
        if (mode != 0)
            QCOMPARE(::chmod(name.c_str(), mode_t(mode)), 0);
        const unsigned modeBefore = modeOf(name);
        QCOMPARE(QDir(QString::fromStdString(folder)).entryList(QDir::Files), beside);
        const std::string before = readAll(name);
        QVERIFY(!before.empty());

        {
            std::optional<UnprivilegedUser> user;
            if (mode != 0) {
                user.emplace();
                QVERIFY(user->ready());
            }
            try {
                IndexStore writer(name);
                QFAIL("the file was opened for writing");
            } catch (const IndexRefused& refused) {
                QCOMPARE(int(refused.reason()), reason);
                QVERIFY2(
                    QString(refused.what()).contains(QString::fromStdString(name)), refused.what());
                QCOMPARE(QString::fromStdString(refused.detail()), said);
            }
        }
        QVERIFY(readAll(name) == before);
        QCOMPARE(modeOf(name), modeBefore);
        QCOMPARE(QDir(QString::fromStdString(folder)).entryList(QDir::Files), beside);
        if (mode != 0) {
            // It is still read as it stands, as the command line's readers read it.
            const UnprivilegedUser user;
            QCOMPARE(IndexStore(name, reading).count(), std::int64_t(1));
        }
    }

    void laterMigrationsUpgradeAnOlderDatabase()
    {
        const std::string file = path("old.sqlite");
        {
            DatabasePool pool(file, {});
            migrateAsOlder(pool, 2);
            pool.write([](DatabaseConnection& db) {
                const char* rows[][3]
                    = {{"e-mail-notes.txt", "txt", "documents"}, {"łódź.jpg", "jpg", "images"},
                        {"ŁÓDŹ.jpg", "jpg", "images"}, {"plain.txt", "txt", "documents"},
                        {"clip.ts", "ts", "videos"}, {"code.ts", "ts", "documents"}};
                for (const auto& row : rows) {
                    db.execute("INSERT INTO file (path, name, ext, category, size, modifiedAt, "
                               "effectiveDate, mediaStatus) VALUES (?, ?, ?, ?, 1, 1, 1, 1)",
                        {std::string("/root/") + row[0], row[0], row[1], row[2]});
                }
            });
        }
        IndexStore store(file);
        QCOMPARE(tableColumns(store, "file_fts"),
            (std::vector<std::string> {"name", "contentText", "keywords"}));
        QVERIFY(!column(store, "/root/e-mail-notes.txt", "keywords").isNull());
        QCOMPARE(column(store, "/root/łódź.jpg", "keywords").toText(),
            std::optional<std::string>("lódź"));
        // LIKE folds ASCII case only: the capital letter alone does not select the row.
        QVERIFY(column(store, "/root/ŁÓDŹ.jpg", "keywords").isNull());
        QVERIFY(column(store, "/root/plain.txt", "keywords").isNull());
        QCOMPARE(column(store, "/root/plain.txt", "textStatus").toInteger(),
            std::optional<std::int64_t>(0));
        QCOMPARE(column(store, "/root/plain.txt", "mediaStatus").toInteger(),
            std::optional<std::int64_t>(1));
        QVERIFY(!store.record("/root/clip.ts").has_value());
        QVERIFY(store.record("/root/code.ts").has_value());
        QCOMPARE(fullTextMatches(store, "clip"), std::string());
        QCOMPARE(fullTextMatches(store, "emailnotes"), std::string("/root/e-mail-notes.txt"));
        QCOMPARE(fullTextMatches(store, "code"), std::string("/root/code.ts"));
    }

    // An index of the layout before: the secondary indexes no read needs go, the source index
    // keeps the files that have a source, the counts of finished files get partial indexes of
    // their own; the file ends up as a new one is made, its rows and answers unchanged. A first
    // scan cut short left old definitions waiting to be built: they are not built again, the
    // others are, at the open or, opened for the scan that resumes it, by that scan.
    void scanIndexesOfAnOlderIndex_data()
    {
        QTest::addColumn<bool>("scanCutShort");
        QTest::addColumn<bool>("openedToScan");
        QTest::newRow("complete") << false << false;
        QTest::newRow("a first scan cut short") << true << false;
        QTest::newRow("a first scan cut short, opened to resume it") << true << true;
    }
    void scanIndexesOfAnOlderIndex()
    {
        QFETCH(bool, scanCutShort);
        QFETCH(bool, openedToScan);
        const std::string tag = QTest::currentDataTag();
        const std::string file = path("older-" + tag + ".sqlite");
        {
            DatabasePool pool(file, {});
            migrateAsOlder(pool, 13);
            pool.write([&](DatabaseConnection& db) {
                // Statuses 0, 1 and 2 of media and text in every mix; every third file came
                // from gmail.
                for (int i = 0; i < 18; ++i) {
                    db.execute("INSERT INTO file (path, name, ext, category, size, modifiedAt, "
                               "effectiveDate, source, mediaStatus, textStatus) VALUES (?, ?, "
                               "'jpg', 'images', ?, 1, ?, ?, ?, ?)",
                        {"/root/p" + std::to_string(i) + ".jpg", "p" + std::to_string(i) + ".jpg",
                            std::int64_t(1000 + i), double(1'700'000'000 + i * 5 % 18),
                            i % 3 == 0 ? SqlValue(std::string("gmail")) : SqlValue(),
                            std::int64_t(i % 3), std::int64_t(i / 3 % 3)});
                }
                if (!scanCutShort)
                    return;
                for (const char* name : {"file_size_hash", "file_media_pending",
                         "file_text_pending", "file_source", "file_date"}) {
                    db.execute("INSERT INTO deferredIndex (name, sql) SELECT name, sql FROM "
                               "sqlite_master WHERE name = ?",
                        {std::string(name)});
                    db.executeScript("DROP INDEX " + std::string(name));
                }
            });
        }
        IndexStore::Options options;
        options.leaveDeferredIndexesToScan = openedToScan;
        IndexStore store(file, options);
        IndexStore made(path("made-" + tag + ".sqlite"));
        if (openedToScan) {
            QCOMPARE(deferredCount(store), std::int64_t(1)); // file_date
            QVERIFY(store.deferIndexesForFirstScan(true));
            QVERIFY(store.restoreDeferredIndexes());
        }
        QCOMPARE(schema(store), schema(made));
        const auto definition = [&](const std::string& name) {
            return store.pool().read([&](DatabaseConnection& db) {
                const auto sql = db.fetchValue(
                    "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?", {name});
                return sql ? sql->toText().value_or("") : std::string("(none)");
            });
        };
        for (const char* gone : {"file_size_hash", "file_media_pending", "file_text_pending"})
            QCOMPARE(definition(gone), std::string("(none)"));
        QVERIFY(definition("file_source").ends_with("WHERE source IS NOT NULL"));
        QVERIFY(definition("file_media_done").ends_with("WHERE mediaStatus > 0"));
        QVERIFY(definition("file_text_done").ends_with("WHERE textStatus > 0"));
        QVERIFY(definition("file_date") != "(none)");
        QCOMPARE(deferredCount(store), std::int64_t(0));
        QCOMPARE(store.count(), std::int64_t(18));
        QCOMPARE(store.textStatusCounts(), (std::pair<std::int64_t, std::int64_t>(6, 6)));
        SearchQuery gmail;
        gmail.source = SourceFilter::known("gmail");
        QCOMPARE(paths(store.search(gmail, FileSort::newest, 10)),
            (std::vector<std::string> {"/root/p3.jpg", "/root/p6.jpg", "/root/p9.jpg",
                "/root/p12.jpg", "/root/p15.jpg", "/root/p0.jpg"}));
        QCOMPARE(store.summary(gmail, 3).count, std::int64_t(6));
        SearchQuery large;
        large.minSize = 1010;
        QCOMPARE(paths(store.search(large, FileSort::largest, 3)),
            (std::vector<std::string> {"/root/p17.jpg", "/root/p16.jpg", "/root/p15.jpg"}));
    }

    // SQLite's locks on the file belong to the process: closing any other descriptor of the
    // file drops them all, and another process could then take the file from under the store.
    // An index of the layout before gains the index of large files, holding the files of
    // 10 MB and more of every category; the file ends up as a new one is made, and the large
    // images' count, sums and newest files are those of the rows.
    void largeFilesOfAnOlderIndex()
    {
        const std::string file = path("older-large.sqlite");
        {
            DatabasePool pool(file, {});
            migrateAsOlder(pool, 14);
            pool.write([&](DatabaseConnection& db) {
                // Sizes about the least size of the index, images and archives, two dates.
                for (int i = 0; i < 12; ++i) {
                    const bool image = i % 4 != 3;
                    db.execute("INSERT INTO file (path, name, ext, category, size, modifiedAt, "
                               "effectiveDate, duration) VALUES (?, ?, ?, ?, ?, 1, ?, ?)",
                        {"/root/f" + std::to_string(i), "f" + std::to_string(i),
                            std::string(image ? "jpg" : "zip"),
                            std::string(image ? "images" : "archives"),
                            std::int64_t(9'999'998 + i % 6), double(1'700'000'000 + i % 2),
                            i == 5 ? SqlValue(2.5) : SqlValue()});
                }
            });
        }
        IndexStore store(file);
        IndexStore made(path("made-large.sqlite"));
        QCOMPARE(schema(store), schema(made));
        const auto entries = store.pool().read([](DatabaseConnection& db) {
            std::vector<std::string> rows;
            db.forEachRow("SELECT path FROM file INDEXED BY file_large WHERE size > 9999999 "
                          "ORDER BY path",
                {}, [&](const SqlRow& row) { rows.push_back(row.text("path")); });
            return rows;
        });
        QCOMPARE(entries,
            (std::vector<std::string> {"/root/f10", "/root/f11", "/root/f2", "/root/f3", "/root/f4",
                "/root/f5", "/root/f8", "/root/f9"}));
        SearchQuery large;
        large.kinds = {FileKind::category(FileCategory::images)};
        large.minSize = 10'000'000;
        const QuerySummary summary = store.summary(large, 3);
        QCOMPARE(summary.count, std::int64_t(6));
        QCOMPARE(summary.bytes, std::int64_t(60'000'008));
        QCOMPARE(summary.duration, 2.5);
        QCOMPARE(paths(summary.samples),
            (std::vector<std::string> {"/root/f9", "/root/f5", "/root/f10"}));
    }

    // The Trash log of the layout before keeps its rows, which gain no identity of their items:
    // the file ends up as a new one is made.
    void trashLogOfAnOlderIndex()
    {
        const std::string file = path("older-trash-log.sqlite");
        {
            DatabasePool pool(file, {});
            migrateAsOlder(pool, 15);
            pool.write([&](DatabaseConnection& db) {
                db.execute("INSERT INTO trashLog (batch, originalPath, trashedPath, size, "
                           "trashedAt, pending) VALUES ('B', '/root/a.txt', '/t/files/a.txt', 4, "
                           "7, 0)");
            });
        }
        IndexStore store(file);
        IndexStore made(path("made-trash-log.sqlite"));
        QCOMPARE(schema(store), schema(made));
        const auto row = store.pool().read([](DatabaseConnection& db) {
            return db.fetchOne("SELECT originalPath, size, pending, device IS NULL AND inode IS "
                               "NULL AND kind IS NULL AS unknown FROM trashLog WHERE batch = 'B'");
        });
        QVERIFY(row);
        QCOMPARE(row->text("originalPath"), std::string("/root/a.txt"));
        QCOMPARE(row->integer("size"), std::int64_t(4));
        QCOMPARE(row->integer("pending"), std::int64_t(0));
        QCOMPARE(row->integer("unknown"), std::int64_t(1));
    }

    void openingASecondStoreKeepsTheFirstOnesLocks()
    {
        const std::string file = path("shared/index.sqlite");
        auto lockedWhileReading = [&](IndexStore& store) {
            return store.pool().read([&](DatabaseConnection& db) {
                db.fetchValue("SELECT COUNT(*) FROM file");
                return fileIsLocked(file);
            });
        };
        IndexStore first(file);
        QVERIFY(lockedWhileReading(first));
        IndexStore second(file);
        QVERIFY(lockedWhileReading(first));
    }

    void twoStoresOpenOneNewPathAtOnce()
    {
        const std::string file = path("race/index.sqlite");
        std::barrier start(2);
        std::atomic<int> failures = 0;
        auto open = [&] {
            start.arrive_and_wait();
            try {
                IndexStore store(file);
                store.upsert({makeRecord("/docs/"
                    + std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id())))});
            } catch (const std::exception& error) {
                qWarning("%s", error.what());
                ++failures;
            }
        };
        std::thread first(open);
        std::thread second(open);
        first.join();
        second.join();
        QCOMPARE(failures.load(), 0);
        IndexStore store(file);
        QCOMPARE(store.count(), std::int64_t(2));
        auto migrationRows = store.pool().read([](DatabaseConnection& db) {
            return db.fetchValue("SELECT COUNT(*) FROM schemaMigrations")->toInteger();
        });
        QCOMPARE(migrationRows, std::optional<std::int64_t>(16));
    }

    void readersRunWhileOneThreadWrites()
    {
        TemporaryStore store;
        std::atomic<bool> done = false;
        std::atomic<int> torn = 0;
        std::thread writer([&] {
            for (int batch = 0; batch < 40; ++batch) {
                std::vector<FileRecord> records;
                for (int i = 0; i < 25; ++i)
                    records.push_back(
                        makeRecord("/w/" + std::to_string(batch) + "/" + std::to_string(i)));
                store->upsert(records);
            }
            done = true;
        });
        std::vector<std::thread> readers;
        for (int r = 0; r < 2; ++r) {
            readers.emplace_back([&] {
                while (!done) {
                    // A snapshot never holds half a batch, and the statistics agree with it.
                    const auto count = store->count();
                    const auto stats = store->stats();
                    if (count % 25 != 0 || stats.bucket(FileCategory::documents).count % 25 != 0)
                        ++torn;
                }
            });
        }
        writer.join();
        for (auto& reader : readers)
            reader.join();
        QCOMPARE(torn.load(), 0);
        QCOMPARE(store->count(), std::int64_t(1000));
    }

    // No connection maps the file: a mapping per connection made every page a load touched
    // count once per reader in the process's memory. Reads keep pages in a cache of their own;
    // the searches' reader a larger one, which holds a text search's pages for the next.
    void connectionsReadThroughTheirCacheNotAMap_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<qint64>("cacheKibibytes");
        QTest::newRow("reader") << "reader" << qint64(16 * 1024);
        QTest::newRow("writer") << "writer" << qint64(16 * 1024);
        QTest::newRow("searches' reader before a fill") << "large" << qint64(2 * 1024);
        QTest::newRow("searches' reader once filled") << "filled" << qint64(64 * 1024);
    }

    void connectionsReadThroughTheirCacheNotAMap()
    {
        QFETCH(QString, connection);
        QFETCH(qint64, cacheKibibytes);
        TemporaryStore store;
        store->upsert({makeRecord("/home/me/a.txt")});
        const auto settings = [](DatabaseConnection& db) {
            return std::pair(db.fetchValue("PRAGMA mmap_size")->toInteger(),
                db.fetchValue("PRAGMA cache_size")->toInteger());
        };
        if (connection == "filled") {
            // The search reader is filled once a search came and searches paused.
            SearchQuery words;
            words.terms = {"a"};
            (void)store->search(words, FileSort::relevance, 10);
            QVERIFY(!store->pool().largeCacheIsCurrent());
            QTRY_VERIFY_WITH_TIMEOUT(store->pool().largeCacheIsCurrent(), 20000);
        }
        const auto [mapped, cache] = connection == "writer" ? store->pool().write(settings)
            : connection == "large" || connection == "filled"
            ? store->pool().readWithLargeCache(settings)
            : store->pool().read(settings);
        QCOMPARE(mapped, std::optional<std::int64_t>(0));
        QCOMPARE(cache, std::optional<std::int64_t>(-cacheKibibytes));
    }

    void emptyWritesOpenNoTransaction()
    {
        TemporaryStore store;
        std::atomic<bool> release = false;
        std::atomic<bool> holding = false;
        std::thread holder([&] {
            store->pool().write([&](DatabaseConnection&) {
                holding = true;
                while (!release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        });
        while (!holding)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // These would wait for the held write if they took the writer.
        store->upsert({});
        store->remove({});
        store->updateMedia({});
        store->updateText({});
        release = true;
        holder.join();
    }

    void openFailuresKeepTheFileAsItWas_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("kind");
        QTest::newRow("not SQLite") << "text" << int(DatabaseError::Kind::Corrupt);
        QTest::newRow("truncated") << "truncated" << int(DatabaseError::Kind::Corrupt);
        QTest::newRow("locked by another process") << "locked" << int(DatabaseError::Kind::Busy);
    }

    void openFailuresKeepTheFileAsItWas()
    {
        QFETCH(QString, damage);
        QFETCH(int, kind);
        const std::string file = path("damaged-" + damage.toStdString() + ".sqlite");
        if (damage == "text") {
            QFile out(QString::fromStdString(file));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QByteArray(8192, 'z'));
        } else {
            {
                IndexStore store(file);
                std::vector<FileRecord> records;
                for (int i = 0; i < 3000; ++i)
                    records.push_back(makeRecord("/many/file-" + std::to_string(i) + ".txt"));
                store.upsert(records);
            }
            if (damage == "truncated") {
                const std::string whole = readAll(file);
                QFile out(QString::fromStdString(file));
                QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
                out.write(whole.data(), static_cast<qint64>(whole.size() / 3));
            }
        }
        const std::string before = readAll(file);
        std::optional<DatabaseLockHolder> holder;
        if (damage == "locked") {
            holder.emplace(file);
            QVERIFY(holder->locked());
        }
        try {
            IndexStore store(file, IndexStore::Options {std::chrono::milliseconds(300)});
            QFAIL("the store opened");
        } catch (const DatabaseError& error) {
            QCOMPARE(int(error.kind()), kind);
        }
        holder.reset();
        QVERIFY(readAll(file) == before);
    }

    void aFolderThatCannotBeCreatedIsAFileSystemError_data()
    {
        QTest::addColumn<QString>("database");
        QTest::newRow("below a plain file") << "plainfile/sub/index.sqlite";
        QTest::newRow("in a plain file") << "plainfile/index.sqlite";
    }

    void aFolderThatCannotBeCreatedIsAFileSystemError()
    {
        QFETCH(QString, database);
        QFile blocker(QString::fromStdString(path("plainfile")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(
            std::filesystem::filesystem_error, IndexStore(path(database.toStdString())));
    }
};

QTEST_GUILESS_MAIN(IndexStoreTest)
#include "IndexStoreTest.moc"
