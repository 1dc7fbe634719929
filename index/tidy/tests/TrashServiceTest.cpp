#include "index/tidy/TrashService.h"
#include "index/platform/FreedesktopTrash.h"
#include "index/tidy/tests/TidyLibrary.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>
#include <sys/mount.h>

using namespace ambrel;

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

private:
    int logRows(const std::string& batch = {});
    std::string trashDir() const { return library_->dir.filePath("data-home/Trash").toStdString(); }

    std::unique_ptr<test::TidyLibrary> library_;
};

void TrashServiceTest::init()
{
    library_ = std::make_unique<test::TidyLibrary>();
    // The user's Trash lives here, and does not exist yet.
    qputenv("XDG_DATA_HOME", library_->dir.filePath("data-home").toLocal8Bit());
}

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

    const auto [batch, failed] = service.moveToTrash({a, b, a}); // a given twice
    QVERIFY(batch);
    QCOMPARE(failed, std::vector<std::string> {a.path});
    QVERIFY(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                .match(QString::fromStdString(batch->id))
                .hasMatch());
    QCOMPARE(batch->items.size(), std::size_t(2));
    QCOMPARE(batch->items[0], (TrashService::Item {a.path, trashDir() + "/files/a.pdf", 4}));
    QCOMPARE(batch->items[1], (TrashService::Item {b.path, trashDir() + "/files/a 2.pdf", 2}));
    QCOMPARE(batch->totalBytes(), std::int64_t(6));
    QVERIFY(!QFile::exists(QString::fromStdString(a.path)));
    QVERIFY(QFile::exists(QString::fromStdString(batch->items[1].trashedPath)));

    QCOMPARE(logRows(batch->id), 2);
    QVERIFY(!library.store->record(a.path));
    QVERIFY(!library.store->record(b.path));
    QCOMPARE(service.lastBatch(), batch);

    // Nothing given: nothing happens.
    const auto none = service.moveToTrash({});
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
    const TrashService picky(*library.store, [&](const std::string& path) {
        if (path == b.path)
            return std::optional<std::string>();
        return TrashService::defaultTrash(path);
    });
    const auto [batch, failed] = picky.moveToTrash({a, b, c});
    QCOMPARE(failed, std::vector<std::string> {b.path});
    QVERIFY(batch);
    QCOMPARE(batch->items.size(), std::size_t(2));
    QVERIFY(QFile::exists(QString::fromStdString(b.path)));
    QVERIFY(library.store->record(b.path));
    QCOMPARE(logRows(batch->id), 2);

    // Every move fails: no batch, all paths in order, nothing logged or unindexed.
    const auto d = library.add("d.txt", "d");
    const TrashService refusing(*library.store,
        [](const std::string&) -> std::optional<std::string> { throw std::runtime_error("no"); });
    const auto all = refusing.moveToTrash({d, b});
    QVERIFY(!all.batch);
    QCOMPARE(all.failed, (std::vector<std::string> {d.path, b.path}));
    QVERIFY(library.store->record(d.path));
    QCOMPARE(logRows(), 2);

    // A file that vanished since it was indexed cannot be moved either.
    QVERIFY(QFile::remove(QString::fromStdString(d.path)));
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
    QCOMPARE(TrashService(*library.store).lastBatch(), second);

    library.reopen();
    QCOMPARE(TrashService(*library.store).lastBatch(), second);

    // Logged at one instant: the one logged last wins.
    library.store->pool().write(
        [&](DatabaseConnection& db) { db.execute("UPDATE trashLog SET trashedAt = 5"); });
    QCOMPARE(TrashService(*library.store).lastBatch()->id, second->id);
    library.store->pool().write([&](DatabaseConnection& db) {
        db.execute("DELETE FROM trashLog WHERE batch = ?", {second->id});
    });
    const auto left = TrashService(*library.store).lastBatch();
    QVERIFY(left);
    QCOMPARE(left->id, first->id);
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

    QCOMPARE(service.putBack(*batch), std::vector<std::string> {});
    QCOMPARE(QFile(QString::fromStdString(a.path)).size(), 4);
    QVERIFY(QFile::exists(QString::fromStdString(b.path)));
    const auto restored = library.store->record(a.path);
    QVERIFY(restored);
    QCOMPARE(restored->size, std::int64_t(4));
    QVERIFY(library.store->record(b.path));
    QCOMPARE(logRows(), 0);
    QVERIFY(!service.lastBatch());
    // Their Trash records went with them.
    QCOMPARE(QDir(QString::fromStdString(trashDir() + "/info")).entryList(QDir::Files).size(), 0);
}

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
    tampered.items[2].originalPath = library.home + "/elsewhere/other.txt";

    QCOMPARE(service.putBack(tampered),
        (std::vector<std::string> {kept.path, tampered.items[2].originalPath}));
    QCOMPARE(QFile(QString::fromStdString(kept.path)).size(), 10); // "new report"
    QVERIFY(QFile::exists(QString::fromStdString(batch->items[0].trashedPath)));
    QVERIFY(QFile::exists(QString::fromStdString(trashDir() + "/info/report.pdf.trashinfo")));
    QVERIFY(QFile::exists(QString::fromStdString(batch->items[2].trashedPath)));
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
    QVERIFY(QDir(QString::fromStdString(trashDir())).removeRecursively());
    QCOMPARE(service.putBack(*batch), (std::vector<std::string> {a.path, b.path}));
    QCOMPARE(logRows(), 0);

    // A batch without items only forgets its log rows.
    const auto c = library.add("c.txt", "c");
    const auto withC = service.moveToTrash({c}).batch;
    QVERIFY(withC);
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
    const bool mounted = ::mount("tmpfs", volume.c_str(), "tmpfs", 0, "size=4m") == 0;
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

    QCOMPARE(service.putBack(*logged), std::vector<std::string> {});
    for (const FileRecord& file : files) {
        QFile back(QString::fromStdString(file.path));
        QVERIFY2(back.open(QIODevice::ReadOnly), file.path.c_str());
        QCOMPARE(back.readAll().toStdString(), file.name);
        QVERIFY(library.store->record(file.path));
    }
    if (!mounted)
        QSKIP("mounting needs CAP_SYS_ADMIN: only the home Trash was tried");
}

QTEST_GUILESS_MAIN(TrashServiceTest)
#include "TrashServiceTest.moc"
