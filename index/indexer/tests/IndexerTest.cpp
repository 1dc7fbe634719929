// The indexer end to end on real temporary trees and a real database: the events of full scans,
// change detection, vanished and excluded files, packages, live updates through real inotify,
// and the batches of the file-system watcher.
#include "index/indexer/Indexer.h"
#include "index/sql/DatabaseConnection.h"
#include "index/store/IndexStore.h"

#include "index/indexer/tests/ChildProcess.h"
#include "index/platform/tests/TreeFixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <future>
#include <mutex>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace ambrel;
using namespace ambrel::test;

Q_DECLARE_METATYPE(ambrel::Indexer::Event)
using Kind = Indexer::Event::Kind;

namespace {

constexpr auto generous = std::chrono::seconds(30);

// Thirty nested folders, "sub/d0/d1/.../d28".
const std::string deepFolders = [] {
    std::string path = "sub";
    for (int level = 0; level < 29; ++level)
        path += "/d" + std::to_string(level);
    return path;
}();

QString describe(const Indexer::Event& event)
{
    switch (event.kind) {
    case Kind::scanStarted:
        return "started";
    case Kind::scanProgress:
        return QString("progress %1").arg(event.filesSeen);
    case Kind::scanFinished:
        return QString("finished %1").arg(event.files);
    case Kind::filesChanged:
        // The follow-on runs' writes are named apart: a test that did not wait for them says so.
        if (event.change == Indexer::Event::Change::text)
            return "text written";
        return event.change == Indexer::Event::Change::media ? "media written" : "changed";
    case Kind::textProgress:
        return QString("text %1%2").arg(event.remaining).arg(event.paused ? " paused" : "");
    case Kind::storeFailed:
        return QString("failed: %1").arg(QString::fromStdString(event.message));
    }
    return "?";
}

// Every event waiting now, described, but textProgress: every text run sends one when it ends,
// even with nothing to read. The trees here hold no media, text or package work, so no other
// event of the follow-on runs comes.
QStringList drain(Indexer& indexer)
{
    QStringList events;
    while (auto event = indexer.events().tryTake()) {
        if (event->kind != Kind::textProgress)
            events << describe(*event);
    }
    return events;
}

// Compares drained events with the expected ones. QCOMPARE of two lists of different lengths
// names no item of either; as lines, a failure says which events came.
#define COMPARE_EVENTS(actual, expected)                                                           \
    QCOMPARE(QStringList(actual).join(" | "), QStringList(expected).join(" | "))

QStringList repeated(const QString& text, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << text;
    return list;
}

void makeFiles(const std::string& folder, int count, const std::string& prefix = "f")
{
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/%s%05d.dat", prefix.c_str(), i);
        QVERIFY(writeFile(folder + name, "x"));
    }
}

std::vector<std::string> storedPaths(IndexStore& store, const std::string& root)
{
    std::vector<std::string> paths;
    for (const auto& [path, fingerprint] : store.fingerprints(root))
        paths.push_back(path);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Waits until `condition` holds, draining events meanwhile so the stream never matters.
template<typename Condition> bool eventually(Indexer& indexer, Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + generous;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        indexer.events().takeFor(std::chrono::milliseconds(100));
    }
    return condition();
}

// Every row of `file` but its id, each column quoted, in path order.
std::vector<std::string> storedRows(IndexStore& store)
{
    return store.pool().read([](DatabaseConnection& db) {
        std::string columns;
        db.forEachRow("SELECT name FROM pragma_table_info('file') WHERE name != 'id'", {},
            [&](const SqlRow& row) {
                columns
                    += (columns.empty() ? "quote(" : " || '|' || quote(") + row.text("name") + ")";
            });
        std::vector<std::string> rows;
        db.forEachRow("SELECT " + columns + " AS row FROM file ORDER BY path", {},
            [&](const SqlRow& row) { rows.push_back(row.text("row")); });
        return rows;
    });
}

std::vector<std::string> schemaOf(IndexStore& store)
{
    return store.pool().read([](DatabaseConnection& db) {
        std::vector<std::string> entries;
        db.forEachRow(
            "SELECT name || ': ' || COALESCE(sql, '') AS entry FROM sqlite_master ORDER BY name",
            {}, [&](const SqlRow& row) { entries.push_back(row.text("entry")); });
        return entries;
    });
}

QStringList listOf(const std::vector<std::string>& entries)
{
    QStringList list;
    for (const auto& entry : entries)
        list << QString::fromStdString(entry);
    return list;
}

// Whether every index of the table and the full-text index agree with the rows.
bool consistent(IndexStore& store)
{
    return store.pool().write([](DatabaseConnection& db) {
        db.execute("INSERT INTO file_fts (file_fts) VALUES ('integrity-check')");
        return db.fetchValue("PRAGMA integrity_check")->toText()
            == std::optional<std::string>("ok");
    });
}

std::int64_t nameMatches(IndexStore& store, const std::string& pattern)
{
    return store.pool().read([&](DatabaseConnection& db) {
        return db.fetchValue("SELECT COUNT(*) FROM file_fts WHERE file_fts MATCH ?", {pattern})
            ->toInteger()
            .value_or(-1);
    });
}

} // namespace

class IndexerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::string base;
    std::shared_ptr<IndexStore> store;

    std::unique_ptr<Indexer> indexerFor(std::vector<std::string> roots)
    {
        return std::make_unique<Indexer>(store,
            IndexConfiguration(
                std::move(roots), IndexConfiguration::defaultExcludedFolderNames(), std::nullopt),
            [] { return BackgroundWorkPolicy::Decision::run; });
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        base = QFileInfo(dir->path()).canonicalFilePath().toStdString();
        store = std::make_shared<IndexStore>(base + "/db/index.sqlite");
    }

    void cleanup()
    {
        store.reset();
        dir.reset();
    }

    void fullScanEventsAndUnchangedRescan()
    {
        const std::string root = base + "/root";
        makeFiles(root + "/a", 2999);
        makeFiles(root + "/b", 2000);
        auto indexer = indexerFor({root});
        indexer->scanAll().get();
        QStringList expected {"started"};
        expected << repeated("changed", 4) << "progress 2000" << repeated("changed", 4)
                 << "progress 4000"
                 << "changed"
                 << "changed"
                 << "finished 4999";
        COMPARE_EVENTS(drain(*indexer), expected);
        QCOMPARE(store->count(), 4999);

        // Nothing changed: nothing is written and no filesChanged is sent.
        indexer->scanAll().get();
        COMPARE_EVENTS(drain(*indexer),
            (QStringList {"started", "progress 2000", "progress 4000", "finished 4999"}));
    }

    // A first scan into an empty index builds most indexes at its end. Killed in its middle, it
    // leaves rows without them. Opened to be read, the index gets them at once; opened for the
    // scan that resumes the first, it keeps them waiting, and that scan writes the rest of the
    // rows without them and builds them after its last write. Either way the rows end as an
    // uninterrupted scan stores them.
    void firstScanKilledInItsMiddle_data()
    {
        QTest::addColumn<bool>("reopenedToScan");
        QTest::newRow("reopened to be read") << false;
        QTest::newRow("reopened for the scan that resumes it") << true;
    }
    void firstScanKilledInItsMiddle()
    {
        QFETCH(bool, reopenedToScan);
        const std::string root = base + "/root";
        makeFiles(root + "/a", 4000, "report");
        makeFiles(root + "/b", 2000, "photo");
        const auto emptySchema = schemaOf(*store);
        indexerFor({root})->scanAll().get();
        QCOMPARE(schemaOf(*store), emptySchema);
        QVERIFY(consistent(*store));
        const auto expected = storedRows(*store);
        QCOMPARE(expected.size(), std::size_t(6000));

        const std::string killedFile = base + "/killed/index.sqlite";
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            auto killed = std::make_shared<IndexStore>(killedFile);
            Indexer indexer(killed,
                IndexConfiguration(
                    {root}, IndexConfiguration::defaultExcludedFolderNames(), std::nullopt),
                [] { return BackgroundWorkPolicy::Decision::run; });
            auto scan = indexer.scanAll();
            // Killed once the first batch is in the file. The scan's threads run below this
            // one's priority, so on a busy machine that batch can take longer than any fixed
            // wait: the wait ends only with the scan.
            for (;;) {
                const auto event = indexer.events().takeFor(generous);
                if (event && event->kind == Kind::filesChanged)
                    raise(SIGKILL);
                if (!event && scan.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                    _exit(1);
            }
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        std::vector<std::string> leftSchema;
        {
            IndexStore::Options readOnly;
            readOnly.readOnly = true;
            IndexStore left(killedFile, readOnly);
            const auto rows = left.count();
            QVERIFY2(rows > 0 && rows < 6000, std::to_string(rows).c_str());
            leftSchema = schemaOf(left);
            QVERIFY(leftSchema.size() < emptySchema.size());
            // No follow-on task ran, so the work queues' indexes waited for the end too.
            for (const char* queue : {"file_text_queue: ", "file_media_queue: "}) {
                QVERIFY2(std::none_of(leftSchema.begin(), leftSchema.end(),
                             [&](const std::string& entry) { return entry.starts_with(queue); }),
                    queue);
            }
        }

        IndexStore::Options options;
        options.leaveDeferredIndexesToScan = reopenedToScan;
        // The writer's statements from here on: the upserts, and the builds of the indexes.
        struct Trace {
            std::mutex mutex;
            std::vector<std::string> statements;
        } trace;
        auto reopened = std::make_shared<IndexStore>(killedFile, options);
        // As lists, so that a difference is shown.
        QCOMPARE(listOf(schemaOf(*reopened)), listOf(reopenedToScan ? leftSchema : emptySchema));
        reopened->pool().write([&trace](DatabaseConnection& db) {
            sqlite3_trace_v2(
                db.handle(), SQLITE_TRACE_STMT,
                [](unsigned, void* context, void* statement, void*) {
                    auto& trace = *static_cast<Trace*>(context);
                    std::lock_guard lock(trace.mutex);
                    trace.statements.emplace_back(
                        sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
                    return 0;
                },
                &trace);
        });
        {
            Indexer again(reopened,
                IndexConfiguration(
                    {root}, IndexConfiguration::defaultExcludedFolderNames(), std::nullopt),
                [] { return BackgroundWorkPolicy::Decision::run; });
            again.scanAll().get();
        }
        reopened->pool().write(
            [](DatabaseConnection& db) { sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr); });
        QCOMPARE(storedRows(*reopened), expected);
        QCOMPARE(schemaOf(*reopened), emptySchema);
        QVERIFY(consistent(*reopened));
        QCOMPARE(nameMatches(*reopened, "repo*"), std::int64_t(4000));
        QCOMPARE(nameMatches(*reopened, "photo*"), std::int64_t(2000));

        std::lock_guard lock(trace.mutex);
        const auto& statements = trace.statements;
        const auto isUpsert
            = [](const std::string& sql) { return sql.starts_with("INSERT INTO file "); };
        const auto isBuild = [](const std::string& sql) { return sql.starts_with("CREATE INDEX"); };
        const auto lastUpsert = std::find_if(statements.rbegin(), statements.rend(), isUpsert);
        const auto firstBuild = std::find_if(statements.begin(), statements.end(), isBuild);
        QVERIFY(lastUpsert != statements.rend());
        QCOMPARE(std::count_if(statements.begin(), statements.end(), isBuild),
            reopenedToScan ? std::ptrdiff_t(emptySchema.size() - leftSchema.size()) : 0);
        if (reopenedToScan)
            QVERIFY(firstBuild > lastUpsert.base() - 1);
    }

    void progressCountsAcrossRoots()
    {
        makeFiles(base + "/one", 3000);
        makeFiles(base + "/two", 2000);
        makeFiles(base + "/three", 10);
        auto indexer = indexerFor({base + "/one", base + "/two", base + "/three"});
        indexer->scanAll().get();
        QStringList expected {"started"};
        expected << repeated("changed", 4) << "progress 2000" << repeated("changed", 2) << "changed"
                 << repeated("changed", 4) << "progress 5000"
                 << "changed"
                 << "changed"
                 << "finished 5010";
        COMPARE_EVENTS(drain(*indexer), expected);
    }

    void changesAndVanishedItems()
    {
        const std::string root = base + "/root";
        for (const char* path : {"keep.dat", "touched.dat", "grown.dat", "gone.dat", "folder/a.dat",
                 "folder/deep/b.dat", "moved/c.dat", "now-folder"})
            QVERIFY(writeFile(root + "/" + path, "abc"));
        auto indexer = indexerFor({root});
        indexer->scanAll().get();
        QCOMPARE(store->count(), 8);
        const auto keptBefore = store->record(root + "/keep.dat");

        QVERIFY(setModified(root + "/touched.dat", 1700000000.000001));
        QVERIFY(writeFile(root + "/grown.dat", "abcdef"));
        QVERIFY(unlink((root + "/gone.dat").c_str()) == 0);
        QVERIFY(QDir(QString::fromStdString(root + "/folder")).removeRecursively());
        QVERIFY(rename((root + "/moved").c_str(), (root + "/node_modules").c_str()) == 0);
        QVERIFY(writeFile(root + "/.hidden/d.dat", "abc"));
        // A stored file that is now a folder: its new contents stay.
        QVERIFY(unlink((root + "/now-folder").c_str()) == 0);
        QVERIFY(writeFile(root + "/now-folder/e.dat", "abc"));
        drain(*indexer);
        indexer->scanAll().get();
        COMPARE_EVENTS(drain(*indexer), (QStringList {"started", "changed", "finished 4"}));
        QCOMPARE(storedPaths(*store, root),
            under(root, {"keep.dat", "touched.dat", "grown.dat", "now-folder/e.dat"}));
        QVERIFY(std::abs(store->record(root + "/touched.dat")->modifiedAt - 1700000000.0) < 0.001);
        QCOMPARE(store->record(root + "/grown.dat")->size, std::int64_t(6));
        QCOMPARE(store->record(root + "/keep.dat"), keptBefore);
    }

    void missingRootLosesItsRows()
    {
        const std::string root = base + "/root";
        makeFiles(root, 3);
        auto indexer = indexerFor({root, base + "/never"});
        indexer->scanAll().get();
        QCOMPARE(store->count(), 3);
        QVERIFY(QDir(QString::fromStdString(root)).removeRecursively());
        drain(*indexer);
        indexer->scanAll().get();
        COMPARE_EVENTS(drain(*indexer), (QStringList {"started", "changed", "finished 0"}));
        QCOMPARE(store->count(), 0);
    }

    // A full scan short of descriptors walks a deep tree whole; what it cannot open at all keeps
    // its rows, while the part it read is brought up to date.
    void scanShortOfDescriptors_data()
    {
        QTest::addColumn<int>("freeDescriptors");
        QTest::addColumn<QStringList>("stored");
        const QString deep = QString::fromStdString(deepFolders);
        QTest::newRow("a tree far deeper than the spare descriptors")
            << 3 << QStringList {"new.dat", "sub/b.dat", deep + "/c.dat", deep + "/new.dat"};
        QTest::newRow("one descriptor: the root alone")
            << 1 << QStringList {"new.dat", "sub/b.dat", deep + "/c.dat"};
        QTest::newRow("no descriptor: not even the root")
            << 0 << QStringList {"gone.dat", "sub/b.dat", deep + "/c.dat"};
    }

    void scanShortOfDescriptors()
    {
        QFETCH(int, freeDescriptors);
        QFETCH(QStringList, stored);
        const std::string root = base + "/root";
        const std::string deep = root + "/" + deepFolders;
        for (const auto& path : {root + "/gone.dat", root + "/sub/b.dat", deep + "/c.dat"})
            QVERIFY(writeFile(path, "x"));
        indexerFor({root})->scanAll().get();
        QCOMPARE(store->count(), 3);
        QVERIFY(unlink((root + "/gone.dat").c_str()) == 0);
        QVERIFY(writeFile(root + "/new.dat", "x"));
        QVERIFY(writeFile(deep + "/new.dat", "x"));

        // The child opens the database on its own, and its connections before the limit.
        const std::string database = store->pool().path();
        store.reset();
        const auto finished = inChild([&]() -> std::optional<std::string> {
            auto childStore = std::make_shared<IndexStore>(database);
            Indexer indexer(childStore,
                IndexConfiguration(
                    {root}, IndexConfiguration::defaultExcludedFolderNames(), std::nullopt),
                [] { return BackgroundWorkPolicy::Decision::run; });
            childStore->count();
            if (!leaveFreeDescriptors(freeDescriptors))
                return std::nullopt;
            indexer.scanAll().get();
            return std::string();
        });
        store = std::make_shared<IndexStore>(database);
        QVERIFY(finished);
        std::vector<std::string> expected;
        for (const auto& path : stored)
            expected.push_back(path.toStdString());
        QCOMPARE(storedPaths(*store, root), under(root, expected));
    }

    void wholeFileSystemRoot()
    {
        // The root "/" walks everything below it: run in a child confined to a small tree.
        const std::string jail = base + "/jail";
        makeFiles(jail + "/home", 3);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            bool found = false;
            if (chroot(jail.c_str()) == 0 && chdir("/") == 0) {
                auto jailed = std::make_shared<IndexStore>("/db/index.sqlite");
                {
                    Indexer indexer(jailed, IndexConfiguration({"/"}, {"db"}, std::nullopt),
                        [] { return BackgroundWorkPolicy::Decision::run; });
                    indexer.scanAll().get();
                }
                found = storedPaths(*jailed, "/")
                    == under("/home", {"f00000.dat", "f00001.dat", "f00002.dat"});
            }
            _exit(found ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void oddNamesAreStoredExactly()
    {
        const std::string root = base + "/root";
        const TreeRemover remover {root};
        const std::vector<std::string> names {std::string("new\nline.dat"),
            std::string("bad-\xff-utf8.dat"), std::string(251, 'n') + ".dat", "it's 100%_.dat"};
        for (const auto& name : names)
            QVERIFY(writeFile(root + "/" + name, "x"));
        auto indexer = indexerFor({root});
        indexer->scanAll().get();
        for (const auto& name : names) {
            const auto record = store->record(root + "/" + name);
            QVERIFY(record);
            QCOMPARE(record->name, name);
        }
    }

    void packagesAreOneFile()
    {
        const std::string root = base + "/root";
        makeFiles(root + "/Tool.app/Contents", 20);
        auto indexer = indexerFor({root});
        QVERIFY(indexer->isIgnored(root + "/Tool.app/Contents/f00001.dat"));
        QVERIFY(!indexer->isIgnored(root + "/Tool.app"));
        // Live updates first: a scan would start sizing, which writes the size on its own.
        indexer->handle({{root + "/Tool.app", false, true}}).get();
        QCOMPARE(storedPaths(*store, root), under(root, {"Tool.app"}));
        QCOMPARE(store->record(root + "/Tool.app")->size, std::int64_t(0));

        // A live update keeps the measured size while the package's time is unchanged, and
        // ignores what happens inside the package.
        store->updateSize(123456, root + "/Tool.app");
        indexer
            ->handle({{root + "/Tool.app", false, false},
                {root + "/Tool.app/Contents/f00001.dat", false, false}})
            .get();
        QCOMPARE(store->record(root + "/Tool.app")->size, std::int64_t(123456));
        QCOMPARE(storedPaths(*store, root), under(root, {"Tool.app"}));
        QVERIFY(setModified(root + "/Tool.app", 1600000000));
        indexer->handle({{root + "/Tool.app", false, false}}).get();
        QCOMPARE(store->record(root + "/Tool.app")->size, std::int64_t(0));

        // The full scan walks it as one file too.
        indexer->scanAll().get();
        QCOMPARE(storedPaths(*store, root), under(root, {"Tool.app"}));
    }

    void isIgnored_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ignored");
        QTest::newRow("root itself") << "/r/Doc" << false;
        QTest::newRow("file in root") << "/r/Doc/a.dat" << false;
        QTest::newRow("sibling sharing the prefix") << "/r/Documents/a.dat" << true;
        QTest::newRow("outside") << "/elsewhere/a.dat" << true;
        QTest::newRow("hidden folder") << "/r/Doc/.git/config" << true;
        QTest::newRow("excluded folder") << "/r/Doc/x/node_modules/y.js" << true;
        QTest::newRow("second root") << "/r/Other/y.dat" << false;
    }

    void isIgnored()
    {
        QFETCH(QString, path);
        QFETCH(bool, ignored);
        const Indexer indexer(store,
            IndexConfiguration({"/r/Doc/", "/r/Other"},
                IndexConfiguration::defaultExcludedFolderNames(), std::nullopt));
        QCOMPARE(indexer.isIgnored(path.toStdString()), ignored);
    }

    void batches()
    {
        const std::string root = base + "/root";
        makeFiles(root, 3);
        auto indexer = indexerFor({root});
        indexer->scanAll().get();
        drain(*indexer);

        // Ignored events only: nothing happens.
        indexer->handle({{root + "/.git/x", false, false}, {"/elsewhere/y", false, false}}).get();
        COMPARE_EVENTS(drain(*indexer), QStringList {});
        // A plain folder that already existed: nothing happens.
        QVERIFY(makeFolder(root + "/old"));
        indexer->handle({{root + "/old", false, false}}).get();
        COMPARE_EVENTS(drain(*indexer), QStringList {});

        // One must-rescan event among a hundred ordinary ones: one full scan, nothing else.
        std::vector<FileWatcher::Event> batch;
        for (int i = 0; i < 100; ++i)
            batch.push_back({root + "/new" + std::to_string(i) + ".dat", false, false});
        batch.insert(batch.begin() + 50, {root, true, false});
        QVERIFY(writeFile(root + "/new0.dat", "x"));
        indexer->handle(batch).get();
        COMPARE_EVENTS(drain(*indexer), (QStringList {"started", "changed", "finished 4"}));

        // A folder made just after a file at the same path was deleted: the flags of its events
        // are OR-ed, and the file's row goes.
        QVERIFY(writeFile(root + "/fresh", "x"));
        indexer->handle({{root + "/fresh", false, false}}).get();
        QVERIFY(store->record(root + "/fresh"));
        drain(*indexer);
        QVERIFY(unlink((root + "/fresh").c_str()) == 0);
        makeFiles(root + "/fresh", 3);
        indexer->handle({{root + "/fresh", false, false}, {root + "/fresh", false, true}}).get();
        COMPARE_EVENTS(drain(*indexer), (QStringList {"changed", "changed"}));
        QCOMPARE(storedPaths(*store, root + "/fresh"),
            under(root + "/fresh", {"f00000.dat", "f00001.dat", "f00002.dat"}));
        QVERIFY(!store->record(root + "/fresh"));
        QCOMPARE(store->count(), 7);

        // A deleted folder takes every row below it.
        QVERIFY(QDir(QString::fromStdString(root + "/fresh")).removeRecursively());
        indexer->handle({{root + "/fresh", false, false}}).get();
        COMPARE_EVENTS(drain(*indexer), QStringList {"changed"});
        QCOMPARE(store->count(), 4);
    }

    // A folder moved away and a file made at its path within one batch: the batch names only
    // that path, and the folder's rows below it go with the file's arrival.
    void fileInPlaceOfAFolder()
    {
        const std::string root = base + "/root";
        makeFiles(root + "/dir", 2);
        makeFiles(root + "/dir/sub", 2);
        // Names just before and after "dir/" in byte order. Not plain text: the text run would
        // read it after the scan, and its write would come among the update's events.
        QVERIFY(writeFile(root + "/dir.dat", "x"));
        QVERIFY(writeFile(root + "/dir0/keep.dat", "x"));
        auto indexer = indexerFor({root});
        indexer->scanAll().get();
        QCOMPARE(store->count(), 6);
        drain(*indexer);

        QVERIFY(rename((root + "/dir").c_str(), (base + "/away").c_str()) == 0);
        QVERIFY(writeFile(root + "/dir", "now a file"));
        indexer->handle({{root + "/dir", false, false}, {root + "/dir", false, false}}).get();
        COMPARE_EVENTS(drain(*indexer), QStringList {"changed"});
        QCOMPARE(storedPaths(*store, root), under(root, {"dir", "dir.dat", "dir0/keep.dat"}));
    }

    // An index that cannot be written says so on the event stream, from a full scan and from a
    // live update, instead of ending as a scan of no files.
    void storeFailuresAreReported_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("disk full") << "full"
                                   << "database or disk is full";
        QTest::newRow("read-only") << "read-only"
                                   << "attempt to write a readonly database";
        QTest::newRow("locked by another process") << "locked"
                                                   << "database is locked";
    }

    void storeFailuresAreReported()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        const std::string root = base + "/root";
        const std::string database = base + "/db/failing.sqlite";
        makeFiles(root, 200, "a-file-with-a-long-name-that-fills-pages-");
        store = std::make_shared<IndexStore>(
            database, IndexStore::Options {std::chrono::milliseconds(200)});
        std::unique_ptr<DatabaseConnection> holder;
        if (failure == "full") {
            // The file may not grow: every page the writes need is one too many.
            store->pool().write(
                [](DatabaseConnection& db) { db.fetchValue("PRAGMA max_page_count = 1"); });
        } else if (failure == "read-only") {
            store->pool().write(
                [](DatabaseConnection& db) { db.execute("PRAGMA query_only = 1"); });
        } else {
            holder = std::make_unique<DatabaseConnection>(
                database, DatabaseConnection::Mode::ReadWrite, std::chrono::milliseconds(200));
            holder->execute("BEGIN IMMEDIATE");
        }
        auto indexer = indexerFor({root});
        indexer->scanAll().get();
        // The message is the store's error: its reason, then the statement that failed.
        const QString failed = "failed: " + message;
        auto events = drain(*indexer);
        QVERIFY2(events.size() == 3, qPrintable(events.join(" | ")));
        QVERIFY2(events[1].startsWith(failed), qPrintable(events[1]));
        events[1] = failed;
        QCOMPARE(events, (QStringList {"started", failed, "finished 0"}));

        // The same files, named one by one in a batch of live updates.
        std::vector<FileWatcher::Event> batch;
        for (const auto& entry : std::filesystem::directory_iterator(root))
            batch.push_back({entry.path().string(), false, false});
        indexer->handle(batch).get();
        // The batch is tried again a second later, and each try says the same: a reader held up
        // that long finds the retry's events too.
        events = drain(*indexer);
        std::replace_if(
            events.begin(), events.end(),
            [&](const QString& event) { return event.startsWith(failed); }, failed);
        QStringList tries;
        while (tries.size() < std::max<qsizetype>(events.size(), 2))
            tries << failed << "changed";
        COMPARE_EVENTS(events, tries);
        QCOMPARE(store->count(), 0);
    }

    // A write that fails in the middle of a scan ends the scan there: the batches before the
    // failing one stay, nothing after it is written, and the failure is reported once, after
    // the changes that were made.
    void aFailedWriteEndsTheScan_data()
    {
        QTest::addColumn<int>("failingFile"); // its place in the walk
        QTest::newRow("in the first batch") << 100;
        QTest::newRow("in a later batch") << 700;
        QTest::newRow("in the last, short batch") << 1150;
    }

    void aFailedWriteEndsTheScan()
    {
        QFETCH(int, failingFile);
        const std::string root = base + "/root";
        makeFiles(root, 1200);
        // The walk takes a folder's files in the byte order of their names.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        QVERIFY(failingFile < static_cast<int>(names.size()));
        const std::string failingName = names[static_cast<std::size_t>(failingFile)];
        store->pool().write([&](DatabaseConnection& db) {
            db.executeScript(
                "CREATE TEMP TRIGGER failing BEFORE INSERT ON main.file WHEN NEW.name = "
                + quoteString(failingName) + " BEGIN SELECT RAISE(ABORT, 'planted failure'); END");
        });
        auto indexer = indexerFor({root});
        indexer->scanAll().get();
        const int writtenBatches = failingFile / static_cast<int>(Indexer::batchSize);
        auto events = drain(*indexer);
        QStringList expected {"started"};
        expected << repeated("changed", writtenBatches) << "failed: planted failure"
                 << "finished 0";
        QVERIFY2(events.size() == expected.size(), qPrintable(events.join(" | ")));
        const int failed = static_cast<int>(expected.size()) - 2;
        QVERIFY2(events[failed].startsWith(expected[failed]), qPrintable(events[failed]));
        events[failed] = expected[failed];
        QCOMPARE(events, expected);
        QCOMPARE(store->count(), writtenBatches * static_cast<std::int64_t>(Indexer::batchSize));
        QVERIFY(!store->record(root + "/" + failingName));
    }

    // Closing in the middle of a first scan, while batches wait to be written, ends the scan
    // with every batch written whole or not at all, and the rows agree with the full-text index.
    void closingMidScanKeepsWholeBatches()
    {
        const std::string root = base + "/root";
        makeFiles(root + "/a", 4000, "report");
        makeFiles(root + "/b", 2100, "photo");
        auto indexer = indexerFor({root});
        auto scan = indexer->scanAll();
        bool wrote = false;
        while (auto event = indexer->events().takeFor(generous)) {
            if (event->kind == Kind::filesChanged) {
                wrote = true;
                break;
            }
        }
        QVERIFY(wrote);
        indexer.reset();
        QCOMPARE(scan.wait_for(generous), std::future_status::ready);
        // A scan that ended before the close (a slow test machine) stored all 6,100 files.
        const auto rows = store->count();
        QVERIFY2(
            rows > 0 && (rows % static_cast<std::int64_t>(Indexer::batchSize) == 0 || rows == 6100),
            std::to_string(rows).c_str());
        QVERIFY(consistent(*store));
    }

    // Scans run below the interface thread's priority: the walk's thread and the thread that
    // writes a scan's full batches, on a first scan and on a later one; the caller keeps its own.
    void scansRunBelowTheCaller()
    {
        const std::string root = base + "/root";
        makeFiles(root + "/a", 1200, "report");
        // Every row written or rewritten notes the priority of the thread writing it.
        struct Writers {
            std::mutex mutex;
            std::set<int> priorities;
            std::set<std::thread::id> threads;
        } writers;
        store->pool().write([&writers](DatabaseConnection& db) {
            QCOMPARE(sqlite3_create_function(
                         db.handle(), "notePriority", 0, SQLITE_UTF8, &writers,
                         [](sqlite3_context* context, int, sqlite3_value**) {
                             auto& writers = *static_cast<Writers*>(sqlite3_user_data(context));
                             std::lock_guard lock(writers.mutex);
                             writers.priorities.insert(getpriority(PRIO_PROCESS, 0));
                             writers.threads.insert(std::this_thread::get_id());
                             sqlite3_result_null(context);
                         },
                         nullptr, nullptr),
                SQLITE_OK);
            db.execute("CREATE TEMP TRIGGER noteInsert AFTER INSERT ON file "
                       "BEGIN SELECT notePriority(); END");
            db.execute("CREATE TEMP TRIGGER noteUpdate AFTER UPDATE ON file "
                       "BEGIN SELECT notePriority(); END");
        });
        const auto taken = [&writers] {
            std::lock_guard lock(writers.mutex);
            auto seen = std::make_pair(std::move(writers.priorities), writers.threads.size());
            writers.priorities.clear();
            writers.threads.clear();
            return seen;
        };
        const int own = getpriority(PRIO_PROCESS, 0);
        auto indexer = indexerFor({root});

        // Two full batches by the writer thread, the rest by the walk's.
        indexer->scanAll().get();
        QCOMPARE(store->count(), 1200);
        auto [priorities, threads] = taken();
        QCOMPARE(priorities, std::set<int> {10});
        QCOMPARE(threads, std::size_t(2));

        // A later scan's new files.
        makeFiles(root + "/b", 20, "photo");
        indexer->scanAll().get();
        QCOMPARE(store->count(), 1220);
        std::tie(priorities, threads) = taken();
        QCOMPARE(priorities, std::set<int> {10});
        QCOMPARE(getpriority(PRIO_PROCESS, 0), own);
    }

    // Closing while a first scan's end builds the indexes stops the build: the indexer ends
    // with the indexes not built still waiting, and the next open builds them.
    void closingStopsTheIndexBuild()
    {
        const std::string root = base + "/root";
        makeFiles(root + "/a", 3000, "report");
        const auto emptySchema = schemaOf(*store);
        // One more index to build, whose key function tells when the build runs, holds it until
        // the close begins and then takes a few milliseconds a row: a build that runs to its end
        // takes seconds longer than the close, one that is stopped ends within a few rows.
        struct Build {
            std::atomic<bool> running = false;
            std::atomic<bool> closing = false;
        } build;
        store->pool().write([&build](DatabaseConnection& db) {
            QCOMPARE(
                sqlite3_create_function(
                    db.handle(), "slowOnceClosing", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &build,
                    [](sqlite3_context* context, int, sqlite3_value** values) {
                        auto& build = *static_cast<Build*>(sqlite3_user_data(context));
                        build.running = true;
                        const auto deadline = std::chrono::steady_clock::now() + generous;
                        while (!build.closing && std::chrono::steady_clock::now() < deadline)
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        std::this_thread::sleep_for(std::chrono::milliseconds(3));
                        sqlite3_result_value(context, values[0]);
                    },
                    nullptr, nullptr),
                SQLITE_OK);
            db.execute("INSERT INTO deferredIndex (name, sql) VALUES (?, ?)",
                {std::string("file_a"),
                    std::string("CREATE INDEX file_a ON file (slowOnceClosing(size))")});
        });
        auto indexer = indexerFor({root});
        auto scan = indexer->scanAll();
        QVERIFY(eventually(*indexer, [&] { return build.running.load(); }));
        build.closing = true;
        indexer.reset();
        QCOMPARE(scan.wait_for(generous), std::future_status::ready);
        const auto waiting = store->pool().read([](DatabaseConnection& db) {
            return db.fetchValue("SELECT COUNT(*) FROM deferredIndex")->toInteger().value_or(-1);
        });
        QVERIFY2(waiting > 1, std::to_string(waiting).c_str());
        QCOMPARE(store->count(), 3000);

        store->pool().write([](DatabaseConnection& db) {
            db.execute("DELETE FROM deferredIndex WHERE name = 'file_a'");
        });
        store.reset();
        store = std::make_shared<IndexStore>(base + "/db/index.sqlite");
        QCOMPARE(schemaOf(*store), emptySchema);
        QVERIFY(consistent(*store));
    }

    // A batch of live updates that met a failing index is applied once the index takes writes
    // again, without another event for its paths or a scan.
    void liveUpdatesAreRetried_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("disk full") << "full";
        QTest::newRow("read-only") << "read-only";
        QTest::newRow("locked by another process") << "locked";
    }
    void liveUpdatesAreRetried()
    {
        QFETCH(QString, failure);
        const std::string root = base + "/root";
        const std::string database = base + "/db/failing.sqlite";
        makeFiles(root, 30, "a-file-with-a-long-name-that-fills-pages-");
        makeFiles(root + "/new", 3);
        store = std::make_shared<IndexStore>(
            database, IndexStore::Options {std::chrono::milliseconds(200)});
        DatabaseConnection holder(
            database, DatabaseConnection::Mode::ReadWrite, std::chrono::milliseconds(200));
        const auto setFailing = [&](bool failing) {
            if (failure == "full") {
                store->pool().write([&](DatabaseConnection& db) {
                    db.fetchValue(failing ? "PRAGMA max_page_count = 1"
                                          : "PRAGMA max_page_count = 1073741823");
                });
            } else if (failure == "read-only") {
                // A read-only writer cannot begin a write transaction.
                store->pool().readOnWriter([&](DatabaseConnection& db) {
                    db.execute(failing ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0");
                });
            } else {
                holder.execute(failing ? "BEGIN IMMEDIATE" : "ROLLBACK");
            }
        };
        setFailing(true);
        auto indexer = indexerFor({root});
        std::vector<FileWatcher::Event> batch;
        for (const auto& entry : std::filesystem::directory_iterator(root))
            batch.push_back({entry.path().string(), false, entry.is_directory()});
        indexer->handle(batch).get();
        const auto events = drain(*indexer);
        QVERIFY2(std::any_of(events.begin(), events.end(),
                     [](const QString& event) { return event.startsWith("failed: "); }),
            qPrintable(events.join(" | ")));
        QVERIFY(store->count() < 33);

        setFailing(false);
        // The files and the new folder's files.
        QVERIFY(eventually(*indexer, [&] { return store->count() == 33; }));
    }

    void folderMovedInIsScannedWithBaseZero()
    {
        const std::string root = base + "/root";
        QVERIFY(makeFolder(root));
        makeFiles(base + "/outside/batch", 2500);
        auto indexer = indexerFor({root});
        indexer->scanAll().get();
        drain(*indexer);
        QVERIFY(rename((base + "/outside/batch").c_str(), (root + "/batch").c_str()) == 0);
        indexer->handle({{root + "/batch", false, true}}).get();
        QStringList expected = repeated("changed", 4);
        expected << "progress 2000"
                 << "changed"
                 << "changed"
                 << "changed";
        COMPARE_EVENTS(drain(*indexer), expected);
        QCOMPARE(store->count(), 2500);
    }

    void rebuild()
    {
        const std::string root = base + "/root";
        makeFiles(root, 2);
        auto indexer = indexerFor({root});
        indexer->rebuild().get();
        COMPARE_EVENTS(
            drain(*indexer), (QStringList {"changed", "started", "changed", "finished 2"}));
        indexer->rebuild().get();
        COMPARE_EVENTS(
            drain(*indexer), (QStringList {"changed", "started", "changed", "finished 2"}));
        QCOMPARE(store->count(), 2);
    }

    void startTwiceRunsTwoScans()
    {
        const std::string root = base + "/root";
        makeFiles(root, 2);
        auto indexer = indexerFor({root});
        auto first = indexer->start();
        auto second = indexer->start();
        first.get();
        second.get();
        COMPARE_EVENTS(drain(*indexer),
            (QStringList {"started", "changed", "finished 2", "started", "finished 2"}));
    }

    void streamKeepsTheNewest64()
    {
        // 70 live deletions, each sending one filesChanged and starting no follow-on work,
        // while nobody reads: 64 wait. (The order kept is LatestQueue's own test.)
        auto indexer = indexerFor({base + "/root"});
        for (int i = 0; i < 70; ++i)
            indexer->handle({{base + "/root/gone" + std::to_string(i), false, false}}).get();
        QCOMPARE(indexer->events().size(), Indexer::eventCapacity);
        COMPARE_EVENTS(drain(*indexer), repeated("changed", 64));
    }

    void aFullStreamKeepsEveryChange_data()
    {
        // The first event, then 70 of the second kind while nobody reads: what the waiting 64
        // say in all (rows anywhere; media files), and the newest of the flood still waits.
        using Event = Indexer::Event;
        QTest::addColumn<Event>("first");
        QTest::addColumn<Event>("flood");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<QStringList>("media");
        const Event rows = Event::filesChanged();
        const Event text = Event::textWritten();
        const Event media = Event::mediaWritten({"/home/a.jpg"});
        const Event progress = Event::scanProgress(0);
        QTest::newRow("rows, then progress") << rows << progress << true << QStringList();
        QTest::newRow("rows, then text") << rows << text << true << QStringList();
        QTest::newRow("media, then text") << media << text << false << QStringList {"/home/a.jpg"};
        QTest::newRow("media, then progress")
            << media << progress << false << QStringList {"/home/a.jpg"};
        QTest::newRow("rows, then media")
            << rows << Event::mediaWritten({"/home/b.jpg"}) << true << QStringList();
        QTest::newRow("text, then progress") << text << progress << false << QStringList();
    }

    void aFullStreamKeepsEveryChange()
    {
        using Event = Indexer::Event;
        QFETCH(Event, first);
        QFETCH(Event, flood);
        QFETCH(bool, rows);
        QFETCH(QStringList, media);
        Indexer::EventStream stream(Indexer::eventCapacity);
        stream.put(first);
        for (int i = 1; i <= 70; ++i) {
            Event next = flood;
            if (next.kind == Event::Kind::scanProgress)
                next.filesSeen = i;
            stream.put(next);
        }
        QCOMPARE(stream.size(), Indexer::eventCapacity);
        bool sawChange = false;
        bool sawRows = false;
        QStringList sawMedia;
        std::optional<Event> last;
        while (auto event = stream.tryTake()) {
            if (event->kind == Event::Kind::filesChanged) {
                sawChange = true;
                sawRows = sawRows || event->change == Event::Change::rows;
                if (event->change == Event::Change::media) {
                    for (const std::string& path : event->paths) {
                        if (path != "/home/b.jpg"
                            && !sawMedia.contains(QString::fromStdString(path)))
                            sawMedia << QString::fromStdString(path);
                    }
                }
            }
            last = std::move(event);
        }
        QVERIFY(sawChange);
        QCOMPARE(sawRows, rows);
        QCOMPARE(sawMedia, media);
        QVERIFY(last);
        QCOMPARE(last->kind, flood.kind);
        if (flood.kind == Event::Kind::scanProgress)
            QCOMPARE(last->filesSeen, std::int64_t(70));
    }

    void liveUpdates()
    {
        const std::string root = base + "/root";
        const std::string other = base + "/other";
        QVERIFY(writeFile(root + "/existing.dat", "x"));
        QVERIFY(writeFile(root + "/sub/inner.dat", "x"));
        QVERIFY(makeFolder(other));
        auto indexer = indexerFor({root, other});
        indexer->stop(); // a fresh indexer: nothing to stop
        indexer->start().get();
        QCOMPARE(store->count(), 2);
        auto stored = [&](const std::string& path) { return store->record(path).has_value(); };

        QVERIFY(writeFile(root + "/created.dat", "hello"));
        QVERIFY(eventually(*indexer, [&] { return stored(root + "/created.dat"); }));
        QVERIFY(writeFile(root + "/created.dat", "hello, world"));
        QVERIFY(eventually(*indexer, [&] {
            const auto record = store->record(root + "/created.dat");
            return record && record->size == 12;
        }));
        QVERIFY(rename((root + "/created.dat").c_str(), (root + "/renamed.dat").c_str()) == 0);
        QVERIFY(eventually(*indexer,
            [&] { return stored(root + "/renamed.dat") && !stored(root + "/created.dat"); }));
        QVERIFY(rename((root + "/renamed.dat").c_str(), (other + "/across.dat").c_str()) == 0);
        QVERIFY(eventually(*indexer,
            [&] { return stored(other + "/across.dat") && !stored(root + "/renamed.dat"); }));
        QVERIFY(QDir(QString::fromStdString(root + "/sub")).removeRecursively());
        QVERIFY(eventually(*indexer, [&] { return !stored(root + "/sub/inner.dat"); }));

        makeFiles(base + "/outside/batch", 2500);
        QVERIFY(rename((base + "/outside/batch").c_str(), (root + "/batch").c_str()) == 0);
        QVERIFY(eventually(*indexer, [&] { return store->count() == 2502; }));
        // Its folders are watched too: a file made inside the moved-in folder arrives.
        QVERIFY(writeFile(root + "/batch/late.dat", "x"));
        QVERIFY(eventually(*indexer, [&] { return stored(root + "/batch/late.dat"); }));

        // After stop, changes wait for the next start and its full scan.
        indexer->stop();
        QVERIFY(writeFile(root + "/while-stopped.dat", "x"));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        QVERIFY(!stored(root + "/while-stopped.dat"));
        indexer->start().get();
        QVERIFY(stored(root + "/while-stopped.dat"));
        QVERIFY(writeFile(root + "/after-restart.dat", "x"));
        QVERIFY(eventually(*indexer, [&] { return stored(root + "/after-restart.dat"); }));
    }

    // A reader that learns of the scan's end already knows how many files wait for their text,
    // so that the index does not look done while they wait for the text run's first write.
    void textWaitingIsToldBeforeTheScanEnds_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("told");
        QTest::newRow("nothing to read") << QStringList {"a.dat", "b.zip"} << "text 0";
        QTest::newRow("notes, a screenshot and a PDF") << QStringList {"a.dat", "notes.txt",
            "list.md", "Screenshot 1.png", "bill.pdf"} << "text 4";
    }
    void textWaitingIsToldBeforeTheScanEnds()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, told);
        const std::string root = base + "/root";
        for (const auto& name : files)
            QVERIFY(writeFile(root + "/" + name.toStdString(), "x"));
        auto indexer = indexerFor({root});
        indexer->scanAll().get();
        QString lastTold = "none";
        bool finished = false;
        while (auto event = indexer->events().tryTake()) {
            if (event->kind == Kind::scanFinished) {
                finished = true;
                break;
            }
            if (event->kind == Kind::textProgress)
                lastTold = describe(*event);
        }
        QVERIFY(finished);
        QCOMPARE(lastTold, told);
    }

    void followOnWorkCanBeAwaited()
    {
        auto indexer = indexerFor({base + "/empty"});
        indexer->scheduleEnrichment();
        indexer->scheduleEnrichment();
        indexer->scheduleTextExtraction();
        indexer->startSizing();
        QVERIFY(indexer->waitForEnrichment().wait_for(generous) == std::future_status::ready);
        QVERIFY(indexer->waitForTextExtraction().wait_for(generous) == std::future_status::ready);
    }
};

QTEST_GUILESS_MAIN(IndexerTest)
#include "IndexerTest.moc"
