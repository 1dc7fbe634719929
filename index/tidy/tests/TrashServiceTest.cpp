/*
 * Tests TrashService against a real freedesktop Trash under a temporary XDG_DATA_HOME and a real
 * index. Moves are logged per batch in the trashLog table and their files unindexed, `lastBatch`
 * reads the newest batch back, and `putBack` restores the files, reindexes them and deletes the
 * batch's rows. `init` builds a fresh TidyLibrary before each test function and points
 * XDG_DATA_HOME at its data-home folder, so the Trash starts out missing. `trashDir` and `logRows`
 * look at the Trash folder and the log table directly, not through the service. Interruptions and
 * races are made by wrapping the hooks of `TrashService::defaultTrash`, or by editing files and
 * rows behind the service's back.
 */
#include "index/tidy/TrashService.h"
#include "index/platform/FreedesktopTrash.h"
#include "index/store/tests/StoreFixture.h"
#include "index/tidy/DuplicateFinder.h"
#include "index/tidy/tests/TidyLibrary.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>
#include <future>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace ambrel;

namespace {

// Uses lstat, so a symbolic link gives its own identity, not its target's. Returns nullopt when
// nothing is at the path; the tests compare the result with the identity the service logs for a
// trashed item.
std::optional<TrashService::Identity> identityAt(const std::string& path)
{
    struct stat status { };
    if (::lstat(path.c_str(), &status) != 0)
        return std::nullopt;
    // Masking with S_IFMT keeps only the file-type bits, so a change of permissions leaves the
    // identity unchanged.
    return TrashService::Identity {std::uint64_t(status.st_dev), std::uint64_t(status.st_ino),
        std::uint32_t(status.st_mode & S_IFMT)};
}

} // namespace

class TrashServiceTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void movesLogsAndUnindexes();
    void failedMovesLoseNothing();
    void lastBatchIsTheNewestAndSurvivesAReopen();
    void putBackRestoresAndReindexes();
    void putBackConflicts();
    void putBackOfAnEmptiedTrashOrNoItems();
    void awkwardNamesComeBackFromTheLog();
    void rowsLoggedByEarlierVersionsStayReadable();
    void aPutBackCutShortIsFinished_data();
    void aPutBackCutShortIsFinished();
    void anIndexOfThePreviousVersionFinishesAPutBack();
    void onlyWhatIsStillAnExtraCopyMoves_data();
    void onlyWhatIsStillAnExtraCopyMoves();
    void listedFilesMoveOnlyAsListed();
    void aBusyIndexMovesNothing();

private:
    int logRows(const std::string& batch = {});
    // The same data-home folder that init puts into XDG_DATA_HOME, so this is the Trash the
    // service uses.
    std::string trashDir() const { return library_->dir.filePath("data-home/Trash").toStdString(); }

    // Replaced in init before every test function, so each one starts with an empty home, index
    // and Trash.
    std::unique_ptr<test::TidyLibrary> library_;
};

// Qt Test calls init before each test function. The environment variable is process-wide, so each
// call points it at the new library's folder.
void TrashServiceTest::init()
{
    library_ = std::make_unique<test::TidyLibrary>();
    // The user's Trash lives here, and does not exist yet.
    qputenv("XDG_DATA_HOME", library_->dir.filePath("data-home").toLocal8Bit());
}

// Counts every log row when batch is empty, otherwise only that batch's rows. `value()` throws if
// the count does not come back as an integer.
int TrashServiceTest::logRows(const std::string& batch)
{
    return int(library_->store->pool().read([&](DatabaseConnection& db) {
        return batch.empty()
            ? db.fetchValue("SELECT COUNT(*) FROM trashLog")->toInteger().value()
            : db.fetchValue("SELECT COUNT(*) FROM trashLog WHERE batch = ?", {batch})
                  ->toInteger()
                  .value();
    }));
}

void TrashServiceTest::movesLogsAndUnindexes()
{
    auto& library = *library_;
    const auto a = library.add("Documents/a.pdf", "aaaa");
    const auto b = library.add("Downloads/a.pdf", "bb"); // same name: another name in the Trash
    const TrashService service(*library.store);

    // a is given twice: the first a moves, and the second can no longer be moved, so it is
    // reported as failed.
    const auto [batch, failed, changed, logFailure]
        = service.moveToTrash({a, b, a}); // a given twice
    QVERIFY(batch);
    QCOMPARE(failed, std::vector<std::string> {a.path});
    // The batch id has the upper-case 8-4-4-4-12 hexadecimal form of a UUID.
    QVERIFY(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                .match(QString::fromStdString(batch->id))
                .hasMatch());
    QCOMPARE(batch->items.size(), std::size_t(2));
    // Each logged with the item that went: a rename keeps its device and inode.
    const std::string aTrashed = trashDir() + "/files/a.pdf";
    // The second a.pdf takes the name "a 2.pdf", keeping its extension last.
    const std::string bTrashed = trashDir() + "/files/a 2.pdf";
    // Items are original path, trashed path, size and identity. identityAt reads the trashed file
    // after the move, so this checks the logged identity is the item's place in the Trash.
    QCOMPARE(batch->items[0], (TrashService::Item {a.path, aTrashed, 4, identityAt(aTrashed)}));
    QCOMPARE(batch->items[1], (TrashService::Item {b.path, bTrashed, 2, identityAt(bTrashed)}));
    // 4 bytes of a plus 2 bytes of b.
    QCOMPARE(batch->totalBytes(), std::int64_t(6));
    QVERIFY(!QFile::exists(QString::fromStdString(a.path)));
    QVERIFY(QFile::exists(QString::fromStdString(batch->items[1].trashedPath)));

    QCOMPARE(logRows(batch->id), 2);
    QVERIFY(!library.store->record(a.path));
    QVERIFY(!library.store->record(b.path));
    // What lastBatch reads back from the log equals everything the move returned.
    QCOMPARE(service.lastBatch(), batch);

    // Nothing given: nothing happens.
    const auto none = service.moveToTrash({});
    // An empty input gives no batch and no failures, and adds no log row.
    QVERIFY(!none.batch && none.failed.empty());
    QCOMPARE(logRows(), 2);
}

void TrashServiceTest::failedMovesLoseNothing()
{
    auto& library = *library_;
    const auto a = library.add("a.txt", "a");
    const auto b = library.add("b.txt", "b");
    const auto c = library.add("c.txt", "c");
    // A move that fails for one file (as for a file on a read-only volume).
    auto trash = TrashService::defaultTrash();
    // The wrapper keeps the real reserve hook. An empty reservation for b counts as a failed move.
    trash.reserve = [&, reserve = trash.reserve](const std::string& path) {
        if (path == b.path)
            return std::optional<FreedesktopTrash::Reservation>();
        return reserve(path);
    };
    const TrashService picky(*library.store, trash);
    const auto [batch, failed, changed, logFailure] = picky.moveToTrash({a, b, c});
    // Only a and c are logged; b stays in place and indexed.
    QCOMPARE(failed, std::vector<std::string> {b.path});
    QVERIFY(batch);
    QCOMPARE(batch->items.size(), std::size_t(2));
    QVERIFY(QFile::exists(QString::fromStdString(b.path)));
    QVERIFY(library.store->record(b.path));
    QCOMPARE(logRows(batch->id), 2);

    // Every move fails: no batch, all paths in order, nothing logged or unindexed.
    const auto d = library.add("d.txt", "d");
    // A throwing hook counts as a failure like any other; the exception does not leave
    // moveToTrash.
    trash.reserve = [](const std::string&) -> std::optional<FreedesktopTrash::Reservation> {
        throw std::runtime_error("no");
    };
    const TrashService refusing(*library.store, trash);
    const auto all = refusing.moveToTrash({d, b});
    QVERIFY(!all.batch);
    // Failed paths keep the order in which they were given.
    QCOMPARE(all.failed, (std::vector<std::string> {d.path, b.path}));
    QVERIFY(library.store->record(d.path));
    // Still only the two rows of the first batch.
    QCOMPARE(logRows(), 2);

    // A file that vanished since it was indexed cannot be moved either.
    QVERIFY(QFile::remove(QString::fromStdString(d.path)));
    // A file missing from disk fails even with the real Trash hooks, and gives no batch.
    const auto gone = TrashService(*library.store).moveToTrash({d});
    QVERIFY(!gone.batch);
    QCOMPARE(gone.failed, std::vector<std::string> {d.path});
}

void TrashServiceTest::lastBatchIsTheNewestAndSurvivesAReopen()
{
    auto& library = *library_;
    QVERIFY(!TrashService(*library.store).lastBatch());
    const auto first = TrashService(*library.store).moveToTrash({library.add("1.txt", "1")}).batch;
    const auto second
        = TrashService(*library.store).moveToTrash({library.add("2.txt", "22")}).batch;
    QVERIFY(first && second);
    // The batch moved last is the one lastBatch returns.
    QCOMPARE(TrashService(*library.store).lastBatch(), second);

    library.reopen();
    // The log lives in the index file, so lastBatch finds the batch again after the store is
    // reopened.
    QCOMPARE(TrashService(*library.store).lastBatch(), second);

    // Logged at one instant: the one logged last wins.
    library.store->pool().write(
        [&](DatabaseConnection& db) { db.execute("UPDATE trashLog SET trashedAt = 5"); });
    // With every trashedAt equal to 5, the batch inserted last still wins the tie.
    QCOMPARE(TrashService(*library.store).lastBatch()->id, second->id);
    library.store->pool().write([&](DatabaseConnection& db) {
        db.execute("DELETE FROM trashLog WHERE batch = ?", {second->id});
    });
    const auto left = TrashService(*library.store).lastBatch();
    QVERIFY(left);
    QCOMPARE(left->id, first->id);
    // date is the trashedAt value of the rows, here 5.
    QCOMPARE(left->date, 5.0);
    QCOMPARE(left->items, first->items);
}

void TrashServiceTest::putBackRestoresAndReindexes()
{
    auto& library = *library_;
    const auto a = library.add("Projects/deep/plan.txt", "plan");
    const auto b = library.add("photo.jpg", "not really a photo");
    const TrashService service(*library.store);
    const auto batch = service.moveToTrash({a, b}).batch;
    QVERIFY(batch);
    // The folder went away in the meantime.
    QVERIFY(QDir(QString::fromStdString(library.home + "/Projects")).removeRecursively());

    // An empty list means no item failed to come back.
    QCOMPARE(service.putBack(*batch), std::vector<std::string> {});
    QCOMPARE(QFile(QString::fromStdString(a.path)).size(), 4);
    QVERIFY(QFile::exists(QString::fromStdString(b.path)));
    const auto restored = library.store->record(a.path);
    QVERIFY(restored);
    // The restored record's size comes from the file read again: "plan" is 4 bytes.
    QCOMPARE(restored->size, std::int64_t(4));
    QVERIFY(library.store->record(b.path));
    QCOMPARE(logRows(), 0);
    QVERIFY(!service.lastBatch());
    // Their Trash records went with them.
    QCOMPARE(QDir(QString::fromStdString(trashDir() + "/info")).entryList(QDir::Files).size(), 0);
}

// Two kinds of conflict in one batch; the result lists the originals of the items that did not
// come back, in item order.
void TrashServiceTest::putBackConflicts()
{
    auto& library = *library_;
    const auto kept = library.add("report.pdf", "old report");
    const auto fine = library.add("notes.txt", "notes");
    const auto other = library.add("other.txt", "other");
    const TrashService service(*library.store);
    const auto batch = service.moveToTrash({kept, fine, other}).batch;
    QVERIFY(batch);

    // A new file took the old one's place: it is left alone and the old one stays in the Trash.
    QVERIFY(test::writeFile(kept.path, "new report"));
    // A log entry pointing at someone else's trashed item: its record names another path.
    auto tampered = *batch;
    // Items are kept in the order given, so item 2 is other.txt.
    tampered.items[2].originalPath = library.home + "/elsewhere/other.txt";

    QCOMPARE(service.putBack(tampered),
        (std::vector<std::string> {kept.path, tampered.items[2].originalPath}));
    QCOMPARE(QFile(QString::fromStdString(kept.path)).size(), 10); // "new report"
    // The trashed report and its .trashinfo record are both still in the Trash.
    QVERIFY(QFile::exists(QString::fromStdString(batch->items[0].trashedPath)));
    QVERIFY(QFile::exists(QString::fromStdString(trashDir() + "/info/report.pdf.trashinfo")));
    QVERIFY(QFile::exists(QString::fromStdString(batch->items[2].trashedPath)));
    // No folder is created for a path the item's own record does not name.
    QVERIFY(!QFile::exists(QString::fromStdString(library.home + "/elsewhere")));
    QVERIFY(QFile::exists(QString::fromStdString(fine.path)));
    // The batch is forgotten as a whole, whatever came back.
    QCOMPARE(logRows(), 0);
}

void TrashServiceTest::putBackOfAnEmptiedTrashOrNoItems()
{
    auto& library = *library_;
    const auto a = library.add("a.txt", "a");
    const auto b = library.add("b.txt", "b");
    const TrashService service(*library.store);
    const auto batch = service.moveToTrash({a, b}).batch;
    QVERIFY(batch);
    // Deleting the whole Trash leaves nothing to restore; both originals are reported and the rows
    // still go.
    QVERIFY(QDir(QString::fromStdString(trashDir())).removeRecursively());
    QCOMPARE(service.putBack(*batch), (std::vector<std::string> {a.path, b.path}));
    QCOMPARE(logRows(), 0);

    // A batch without items only forgets its log rows.
    const auto c = library.add("c.txt", "c");
    const auto withC = service.moveToTrash({c}).batch;
    QVERIFY(withC);
    // Same id, no items: the batch's rows are deleted and c stays in the Trash.
    QCOMPARE(service.putBack(TrashService::Batch {withC->id, {}, withC->date}),
        std::vector<std::string> {});
    QCOMPARE(logRows(), 0);
    QVERIFY(!QFile::exists(QString::fromStdString(c.path)));
}

void TrashServiceTest::awkwardNamesComeBackFromTheLog()
{
    auto& library = *library_;
    // Another file system inside the home folder, where one is permitted.
    const std::string volume = library.home + "/Volume";
    QVERIFY(QDir().mkpath(QString::fromStdString(volume)));
    // Mounting needs privileges. Without them, mounted is false and only the home folder's files
    // are tried.
    const bool mounted = ::mount("tmpfs", volume.c_str(), "tmpfs", 0, "size=4m") == 0;
    // Detaches the mount on every way out of the function, including an early return after a
    // failed check.
    const struct Unmount {
        std::string path;
        ~Unmount()
        {
            if (!path.empty())
                ::umount2(path.c_str(), MNT_DETACH);
        }
    } unmount {mounted ? volume : std::string()};

    std::vector<std::string> names {
        "100% sure\n(final).pdf", std::string(246, 'n') + ".pdf", "caf\xc3\xa9 %41.txt"};
    std::vector<FileRecord> files;
    for (const std::string& name : names)
        files.push_back(library.add("Downloads/" + name, name));
    if (mounted) {
        for (const std::string& name : names)
            files.push_back(library.add("Volume/" + name, name));
    }
    const TrashService service(*library.store);
    const auto moved = service.moveToTrash(files);
    QCOMPARE(moved.failed, std::vector<std::string> {});
    const auto logged = service.lastBatch();
    QVERIFY(logged);
    QCOMPARE(logged->items.size(), files.size());

    // Every item must come back from the log alone, with the name it had.
    QCOMPARE(service.putBack(*logged), std::vector<std::string> {});
    for (const FileRecord& file : files) {
        QFile back(QString::fromStdString(file.path));
        QVERIFY2(back.open(QIODevice::ReadOnly), file.path.c_str());
        QCOMPARE(back.readAll().toStdString(), file.name);
        QVERIFY(library.store->record(file.path));
    }
    // The skip comes after the checks, so the home Trash part is still verified and the skip only
    // marks what could not be tried.
    if (!mounted)
        QSKIP("mounting needs CAP_SYS_ADMIN: only the home Trash was tried");
}

// Rows written before rows could be pending name files that moved, whatever the Trash holds now.
void TrashServiceTest::rowsLoggedByEarlierVersionsStayReadable()
{
    auto& library = *library_;
    const auto a = library.add("a.txt", "a");
    // Moved with FreedesktopTrash directly, bypassing the service, so no identity and no pending
    // flag are written.
    const auto trashed = FreedesktopTrash(trashDir()).moveToTrash(a.path);
    QVERIFY(trashed);
    library.store->pool().write([&](DatabaseConnection& db) {
        // Rows as an older schema wrote them: only batch, paths, size and trashedAt are set.
        const std::string insert = "INSERT INTO trashLog (batch, originalPath, trashedPath, size, "
                                   "trashedAt) VALUES ('OLD', ?, ?, ?, 10)";
        db.execute(insert, {a.path, *trashed, std::int64_t(1)});
        // Names a trashed file that never existed, like an item of a Trash emptied since.
        db.execute(insert,
            {library.home + "/emptied.txt", trashDir() + "/files/emptied.txt", std::int64_t(7)});
    });
    const TrashService service(*library.store);
    const auto batch = service.lastBatch();
    QVERIFY(batch);
    QCOMPARE(batch->items.size(), std::size_t(2));
    // 1 byte of a plus the 7 logged for the missing file.
    QCOMPARE(batch->totalBytes(), std::int64_t(8));
    // Only the item with nothing in the Trash fails; a comes back and both rows go.
    QCOMPARE(service.putBack(*batch), std::vector<std::string> {library.home + "/emptied.txt"});
    QCOMPARE(test::readFile(a.path), std::string("a"));
    QCOMPARE(logRows(), 0);
}

// What a put-back cut short left of one item (given as logged, with its record's path) before
// the next put-back of its batch.
using Interruption = std::function<void(const TrashService::Item&, const std::string& infoPath)>;

void TrashServiceTest::aPutBackCutShortIsFinished_data()
{
    // Each row pairs an interruption with the expected outcome of the next put-back.
    QTest::addColumn<Interruption>("interruption");
    QTest::addColumn<bool>("olderRow"); // logged by a version that kept no identity
    QTest::addColumn<bool>("restored");
    QTest::addColumn<bool>("recordStays"); // the item's place in the Trash keeps a record

    // The file is back at its path, but its .trashinfo record is still in the Trash.
    const auto renameBack = [](const TrashService::Item& item, const std::string&) {
        QVERIFY(::rename(item.trashedPath.c_str(), item.originalPath.c_str()) == 0);
    };
    const auto renameBackAndForget = [=](const TrashService::Item& item, const std::string& info) {
        renameBack(item, info);
        QVERIFY(::unlink(info.c_str()) == 0);
    };
    // Another file of the same bytes took the path: written beside it and renamed over it, so
    // it cannot get the inode back.
    const auto replaced = [=](const TrashService::Item& item, const std::string& info) {
        renameBackAndForget(item, info);
        const std::string beside = item.originalPath + ".new";
        QVERIFY(test::writeFile(beside, test::readFile(item.originalPath)));
        QVERIFY(::rename(beside.c_str(), item.originalPath.c_str()) == 0);
    };
    // Back in place but one byte longer, so it no longer matches the item logged and is not
    // counted as restored.
    const auto grown = [=](const TrashService::Item& item, const std::string& info) {
        renameBack(item, info);
        QVERIFY(test::writeFile(item.originalPath, test::readFile(item.originalPath) + "!"));
    };
    // Neither the trashed file nor its record exists any more.
    const auto emptied = [](const TrashService::Item& item, const std::string& info) {
        QVERIFY(::unlink(item.trashedPath.c_str()) == 0);
        QVERIFY(::unlink(info.c_str()) == 0);
    };
    // Back in place, but its trash record now names another path.
    const auto otherRecord = [=](const TrashService::Item& item, const std::string& info) {
        renameBack(item, info);
        QVERIFY(test::writeFile(info, "[Trash Info]\nPath=/elsewhere/report.txt\n"));
    };

    // Each case runs twice: with the identity columns filled, and with them cleared as an older
    // row would have them.
    for (const bool older : {false, true}) {
        const std::string of = older ? " (row of an older version)" : "";
        const auto row = [&](const std::string& name) -> QTestData& {
            return QTest::newRow((name + of).c_str());
        };
        row("renamed back, record left") << Interruption(renameBack) << older << true << false;
        row("renamed back, record removed")
            << Interruption(renameBackAndForget) << older << true << false;
        row("renamed back, then grown") << Interruption(grown) << older << false << true;
        row("nothing at either place") << Interruption(emptied) << older << false << false;
        // Another program's record of the name: the identity shows the item is back anyway.
        row("its place's record names another path")
            << Interruption(otherRecord) << older << !older << true;
    }
    // Only the identity tells these apart.
    QTest::newRow("another file of its size at its place")
        << Interruption(replaced) << false << false << false;
}

// A put-back of two files cut short after one of them left the Trash; the next put-back of the
// batch finishes it, counting the one back in place as restored, and never touches what else
// is at its path.
void TrashServiceTest::aPutBackCutShortIsFinished()
{
    QFETCH(Interruption, interruption);
    QFETCH(bool, olderRow);
    QFETCH(bool, restored);
    QFETCH(bool, recordStays);
    auto& library = *library_;
    const auto report = library.add("Documents/report.txt", "the quarterly report");
    const auto notes = library.add("notes.txt", "notes");
    const TrashService service(*library.store);
    const auto moved = service.moveToTrash({report, notes}).batch;
    QVERIFY(moved);
    // Items keep the order given, so the first is the report.
    const TrashService::Item item = moved->items.front();
    QVERIFY(item.identity);
    // The report's record in the Trash, named after its trashed file.
    const std::string info = trashDir() + "/info/report.txt.trashinfo";
    interruption(item, info);
    if (QTest::currentTestFailed())
        return;
    // Clearing the identity columns on every row makes them look like rows an older version
    // logged.
    if (olderRow) {
        library.store->pool().write([](DatabaseConnection& db) {
            db.execute("UPDATE trashLog SET device = NULL, inode = NULL, kind = NULL");
        });
    }
    // Snapshots of what is at the path and what is in the record before the put-back; readFile
    // gives an empty string for a missing file.
    const std::string left = test::readFile(item.originalPath);
    const std::string recordLeft = test::readFile(info);

    const auto batch = service.lastBatch();
    QVERIFY(batch);
    QCOMPARE(batch->items.size(), std::size_t(2));
    // When the report is not counted as restored, it is the only failure, since notes always comes
    // back.
    QCOMPARE(service.putBack(*batch),
        restored ? std::vector<std::string> {} : std::vector<std::string> {report.path});

    QCOMPARE(test::readFile(notes.path), std::string("notes"));
    // Whatever the interruption left at the report's path is never overwritten.
    QCOMPARE(test::readFile(report.path), left);
    QCOMPARE(bool(library.store->record(report.path)), restored);
    if (restored)
        QCOMPARE(left, std::string("the quarterly report"));
    // The record of an item back in place goes; any other stays as it was.
    QCOMPARE(test::readFile(info), recordStays ? recordLeft : std::string());
    // Exactly one record is left when recordStays, none otherwise.
    QCOMPARE(QDir(QString::fromStdString(trashDir() + "/info")).entryList(QDir::Files).size(),
        qsizetype(recordStays));
    QCOMPARE(logRows(), 0);
    QVERIFY(!service.lastBatch());
}

// An index the previous version wrote, whose put-back was cut short after one file went back:
// it opens, and the put-back finishes.
void TrashServiceTest::anIndexOfThePreviousVersionFinishesAPutBack()
{
    auto& library = *library_;
    const std::string back = library.home + "/Pictures/back.jpg";
    const std::string still = library.home + "/Pictures/still.jpg";
    QVERIFY(test::writeFile(back, "a photo that went back"));
    QVERIFY(test::writeFile(still, "a photo still in the Trash"));
    // The store is closed and its database files deleted, so the pool below creates a new index at
    // the older schema.
    library.store.reset();
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(QString::fromStdString(library.databasePath + suffix));
    const FreedesktopTrash trash(trashDir());
    {
        // test::migrateAsOlder brings this pool's index to schema 15, which has a pending column
        // in trashLog.
        DatabasePool pool(library.databasePath, {});
        test::migrateAsOlder(pool, 15);
        pool.write([&](DatabaseConnection& db) {
            for (const std::string& path : {back, still}) {
                const auto trashed = trash.moveToTrash(path);
                QVERIFY(trashed);
                // Both rows are logged as done (pending 0) in batch OLD.
                db.execute("INSERT INTO trashLog (batch, originalPath, trashedPath, size, "
                           "trashedAt, pending) VALUES ('OLD', ?, ?, ?, 10, 0)",
                    {path, *trashed, std::int64_t(QFile(QString::fromStdString(*trashed)).size())});
            }
        });
    }
    // Imitates the cut-short put-back: back.jpg is in place again, while its .trashinfo record and
    // both rows remain.
    QVERIFY(::rename((trashDir() + "/files/back.jpg").c_str(), back.c_str()) == 0);

    library.reopen();
    const TrashService service(*library.store);
    const auto batch = service.lastBatch();
    QVERIFY(batch);
    // back.jpg counts as restored and still.jpg comes back, so nothing fails.
    QCOMPARE(service.putBack(*batch), std::vector<std::string> {});
    QCOMPARE(test::readFile(back), std::string("a photo that went back"));
    QCOMPARE(test::readFile(still), std::string("a photo still in the Trash"));
    QVERIFY(library.store->record(back) && library.store->record(still));
    // The record back.jpg left in the Trash is removed too.
    QCOMPARE(QDir(QString::fromStdString(trashDir() + "/info")).entryList(QDir::Files).size(), 0);
    QCOMPARE(logRows(), 0);
}

using Race = std::function<void(
    const test::TidyLibrary&, const std::string& keep, const std::string& copy, double modifiedAt)>;

void TrashServiceTest::onlyWhatIsStillAnExtraCopyMoves_data()
{
    // Each row pairs a change made between the search and the move with what must stay.
    QTest::addColumn<Race>("race");
    // Which files of the raced group must stay: "keep and copies", or "first copy".
    QTest::addColumn<bool>("groupStays");

    const auto rename = [](const std::string& from, const std::string& to) {
        QVERIFY(::rename(from.c_str(), to.c_str()) == 0);
    };
    // Control case: both extra copies of the first group move.
    QTest::newRow("nothing changed") << Race([](auto&, auto&, auto&, double) {}) << false;
    QTest::newRow("keep moved away") << Race([&](auto&, const std::string& keep, auto&, double) {
        rename(keep, keep + ".moved");
    }) << true;
    QTest::newRow("keep deleted") << Race([](auto&, const std::string& keep, auto&, double) {
        QVERIFY(::unlink(keep.c_str()) == 0);
    }) << true;
    QTest::newRow("keep edited") << Race([](auto&, const std::string& keep, auto&, double) {
        QVERIFY(test::writeFile(keep, test::contents(20000, 9)));
    }) << true;
    // The bytes change but the modification time is put back, so the change must be seen without
    // relying on that time.
    QTest::newRow("keep rewritten behind its time") << Race(
        [](auto&, const std::string& keep, auto&, double modifiedAt) {
            test::rewriteKeepingTime(keep, test::contents(20000, 9), modifiedAt);
        }) << true;
    QTest::newRow("copy edited") << Race([](auto&, auto&, const std::string& copy, double) {
        QVERIFY(test::writeFile(copy, test::contents(20000, 9)));
    }) << false;
    // Only the first copy stays, though its modification time looks unchanged.
    QTest::newRow("copy touched with its time restored") << Race(
        [](auto&, auto&, const std::string& copy, double modifiedAt) {
            test::rewriteKeepingTime(copy, test::contents(20000, 9), modifiedAt);
        }) << false;
    // The path now names a folder with a file in it; it must stay in place and untouched.
    QTest::newRow("copy replaced by a folder") << Race(
        [](auto&, auto&, const std::string& copy, double) {
            QVERIFY(::unlink(copy.c_str()) == 0);
            QVERIFY(QDir().mkpath(QString::fromStdString(copy)));
            QVERIFY(test::writeFile(copy + "/inside.txt", "someone's folder"));
        }) << false;
}

// Two groups of identical files; between the search and the move, something happens to the
// first group's kept copy or to its first extra copy.
void TrashServiceTest::onlyWhatIsStillAnExtraCopyMoves()
{
    QFETCH(Race, race);
    QFETCH(bool, groupStays);
    auto& library = *library_;
    const auto keep = library.add("Documents/report.bin", test::contents(20000, 1));
    const auto first = library.add("Documents/Old/report copy.bin", test::contents(20000, 1));
    const auto second = library.add("Documents/Old/Older/report (1).bin", test::contents(20000, 1));
    const auto other = library.add("Pictures/photo.bin", test::contents(30000, 2));
    const auto otherCopy = library.add("Pictures/Old/photo copy.bin", test::contents(30000, 2));
    // One group of three identical 20000-byte files and one of two 30000-byte files.
    const auto groups = DuplicateFinder::findIdentical(*library.store, std::nullopt, {});
    QCOMPARE(groups.size(), std::size_t(2));
    std::vector<TrashService::Removal> removals;
    for (const DuplicateGroup& group : groups) {
        // Every file after a group's first becomes a checked Removal, with the group's id and its
        // first file as the copy kept.
        for (std::size_t i = 1; i < group.files.size(); ++i)
            removals.push_back({group.files[i], true, group.id, group.files.front()});
    }
    // The group of three is the one the race acts on.
    const auto raced = std::ranges::find_if(
        groups, [&](const DuplicateGroup& group) { return group.files.size() == 3; });
    QVERIFY(raced != groups.end());
    // The kept copy must be report.bin, since the race acts on keep.path as the file kept.
    QCOMPARE(raced->files.front().path, keep.path);

    // The clock that stamps files is coarse: what the race writes must not share the
    // search's instants.
    QTest::qSleep(20);
    race(library, keep.path, first.path, first.modifiedAt);
    if (QTest::currentTestFailed())
        return;
    // Records what the race left at the first copy: "folder", its bytes, or empty when nothing is
    // there.
    const std::string firstNow = QFile::exists(QString::fromStdString(first.path + "/inside.txt"))
        ? std::string("folder")
        : QFile::exists(QString::fromStdString(first.path)) ? test::readFile(first.path)
                                                            : "";

    const auto result = TrashService(*library.store).moveChecked(removals);
    std::vector<std::string> changed;
    std::vector<std::string> moved {otherCopy.path};
    // Rows whose tag begins with "copy" change only the first copy.
    const bool firstChanged = QString(QTest::currentDataTag()).startsWith("copy");
    // If the kept copy changed, both of its extra copies stay. If the first copy changed, only it
    // stays. Otherwise both move. The photo copy always moves.
    if (groupStays) {
        changed = {first.path, second.path};
    } else if (firstChanged) {
        changed = {first.path};
        moved.push_back(second.path);
    } else {
        moved.push_back(first.path);
        moved.push_back(second.path);
    }
    auto changedNow = result.changed;
    std::sort(changedNow.begin(), changedNow.end());
    std::sort(changed.begin(), changed.end());
    QCOMPARE(changedNow, changed);
    QCOMPARE(result.failed, std::vector<std::string> {});
    QVERIFY(result.batch);
    std::vector<std::string> batchPaths;
    for (const auto& item : result.batch->items) {
        batchPaths.push_back(item.originalPath);
        QVERIFY(QFile::exists(QString::fromStdString(item.trashedPath)));
    }
    std::sort(batchPaths.begin(), batchPaths.end());
    std::sort(moved.begin(), moved.end());
    QCOMPARE(batchPaths, moved);
    // The photo copy's 30000 bytes plus 20000 per report copy moved. With nothing changed, moved
    // has three paths: 30000 + 40000.
    QCOMPARE(result.batch->totalBytes(), std::int64_t(30000 + 20000 * (moved.size() - 1)));
    QCOMPARE(logRows(result.batch->id), int(moved.size()));
    // What stayed is untouched, and still indexed.
    for (const std::string& path : changed) {
        // A file that stayed keeps its record in the index.
        QVERIFY(library.store->record(path));
        if (path == first.path && firstChanged)
            QCOMPARE(QFile::exists(QString::fromStdString(path + "/inside.txt"))
                    ? std::string("folder")
                    : test::readFile(path),
                firstNow);
        else
            QCOMPARE(test::readFile(path), test::contents(20000, 1));
    }
    // The Trash holds no record of anything that stayed.
    QCOMPARE(QDir(QString::fromStdString(trashDir() + "/info")).entryList(QDir::Files).size(),
        qsizetype(moved.size()));
    Q_UNUSED(other);
}

// A clean-up item is moved as it was listed, or not at all; a file the user picked by hand (no
// check) is logged with the size it had when it went.
void TrashServiceTest::listedFilesMoveOnlyAsListed()
{
    auto& library = *library_;
    const auto grown = library.add("Downloads/setup.deb", "350 bytes or so");
    const auto same = library.add("Downloads/old.deb", "unchanged");
    // Waits so that the rewrite gets a newer timestamp than the one indexed.
    QTest::qSleep(20);
    // 30 bytes, against the 15 of the indexed version.
    QVERIFY(test::writeFile(grown.path, "351 bytes or so, a little more"));
    const TrashService service(*library.store);
    const auto checked = service.moveChecked(
        {{grown, true, std::nullopt, std::nullopt}, {same, true, std::nullopt, std::nullopt}});
    // With the check on, the grown file stays as changed and only old.deb moves.
    QCOMPARE(checked.changed, std::vector<std::string> {grown.path});
    QVERIFY(checked.batch);
    QCOMPARE(checked.batch->items.size(), std::size_t(1));
    // The batch holds only old.deb, whose "unchanged" is 9 bytes.
    QCOMPARE(checked.batch->totalBytes(), same.size);

    // Without a check the grown file moves, logged with its 30 bytes on disk, not the indexed
    // size.
    const auto unchecked = service.moveToTrash({grown});
    QVERIFY(unchecked.batch);
    QCOMPARE(unchecked.batch->totalBytes(), std::int64_t(30));
    QCOMPARE(service.lastBatch()->totalBytes(), std::int64_t(30));
}

// While another program holds the index's write lock, no file moves without its log row.
void TrashServiceTest::aBusyIndexMovesNothing()
{
    auto& library = *library_;
    const auto a = library.add("a.txt", "a");
    const auto b = library.add("b.txt", "b");
    IndexStore::Options options;
    // A short busy timeout, so the first attempt gives up within 100 ms.
    options.busyTimeout = std::chrono::milliseconds(100);
    IndexStore impatient(library.databasePath, options);
    // A second connection that holds the write lock through BEGIN IMMEDIATE until ROLLBACK.
    DatabaseConnection holder(
        library.databasePath, DatabaseConnection::Mode::ReadWrite, std::chrono::milliseconds(0));
    holder.execute("BEGIN IMMEDIATE");
    const auto result = TrashService(impatient).moveToTrash({a, b});
    holder.execute("ROLLBACK");
    // No batch: both files are reported failed, with busy as the logging failure.
    QVERIFY(!result.batch);
    QCOMPARE(result.failed, (std::vector<std::string> {a.path, b.path}));
    QCOMPARE(result.logFailure, std::optional<FailureCause>(FailureCause::busy));
    QVERIFY(QFile::exists(QString::fromStdString(a.path)));
    QVERIFY(QFile::exists(QString::fromStdString(b.path)));
    // No place in the Trash was reserved for either file.
    QCOMPARE(QDir(QString::fromStdString(trashDir() + "/info")).entryList(QDir::Files).size(), 0);
    QCOMPARE(logRows(), 0);

    // With the usual patience for a busy index, the move still gives up soon, before any file
    // moved, rather than after waiting out the index's busy timeout (twice).
    options.busyTimeout = std::chrono::minutes(2);
    IndexStore patient(library.databasePath, options);
    holder.execute("BEGIN IMMEDIATE");
    // Runs on another thread so the wait below can be bounded while the lock is held.
    auto moving = std::async(std::launch::async, [&] {
        return TrashService(patient).moveToTrash({a, b});
    });
    // 30 seconds is far below the two-minute busy timeout, so being ready in time shows the move
    // gave up early.
    const bool gaveUp = moving.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // The lock is released before get, so the thread finishes even if it was still waiting.
    holder.execute("ROLLBACK");
    const auto late = moving.get();
    QVERIFY(gaveUp);
    QCOMPARE(late.logFailure, std::optional<FailureCause>(FailureCause::busy));
    QVERIFY(QFile::exists(QString::fromStdString(a.path)));
    QVERIFY(QFile::exists(QString::fromStdString(b.path)));
    QCOMPARE(logRows(), 0);
}

// Creates a main function with a QCoreApplication that runs every private slot of the test class.
QTEST_GUILESS_MAIN(TrashServiceTest)
#include "TrashServiceTest.moc"
