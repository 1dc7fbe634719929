// A move to the Trash killed at any point: the log then names exactly the files that went, and
// putting the batch back returns every one of them byte for byte. A put-back killed at any
// point: the next one finishes it, with every file counted as restored. The batch runs in a
// child process (this executable, started with --move or --put-back) that stops at a chosen
// step and is killed there.
#include "index/tidy/TrashService.h"
#include "index/tidy/tests/TidyLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <thread>

using namespace ambrel;

namespace {

constexpr int fileCount = 20;

[[noreturn]] void halt()
{
    std::fputs("stopped\n", stdout);
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

std::vector<FileRecord> indexedFiles(IndexStore& store)
{
    const auto paths = store.pool().read([](DatabaseConnection& db) {
        std::vector<std::string> all;
        for (const SqlRow& row : db.fetchAll("SELECT path FROM file ORDER BY path"))
            all.push_back(row.text("path"));
        return all;
    });
    std::vector<FileRecord> files;
    for (const std::string& path : paths)
        files.push_back(*store.record(path));
    return files;
}

std::string fileName(int i)
{
    return "Downloads/file " + std::to_string(100 + i) + ".bin";
}

// The child: moves every indexed file as one batch and, at file `stopAt` of the step `where`
// ("reserve": before its place is taken, "before": before it moves, "after": right after it
// moved), says so and waits to be killed.
int moveAndStop(const std::string& databasePath, const std::string& where, int stopAt)
{
    IndexStore store(databasePath);
    const std::vector<FileRecord> files = indexedFiles(store);
    int reserved = 0;
    int moved = 0;
    TrashService::Trash trash = TrashService::defaultTrash();
    trash.reserve = [&, reserve = trash.reserve](const std::string& path) {
        if (where == "reserve" && reserved == stopAt)
            halt();
        ++reserved;
        return reserve(path);
    };
    trash.move = [&, move = trash.move](const FreedesktopTrash::Reservation& place) {
        if (where == "before" && moved == stopAt)
            halt();
        const bool done = move(place);
        if (where == "after" && moved == stopAt)
            halt();
        ++moved;
        return done;
    };
    TrashService(store, trash).moveToTrash(files);
    std::fputs("finished\n", stdout);
    return 0;
}

// The child: puts the last batch back and, at file `stopAt` of the step `where` ("restored":
// back in place with its record left in the Trash, "forgotten": its record removed too), says
// so and waits to be killed.
int putBackAndStop(const std::string& databasePath, const std::string& where, int stopAt)
{
    IndexStore store(databasePath);
    int restored = 0;
    int forgotten = 0;
    TrashService::Trash trash = TrashService::defaultTrash();
    trash.restore = [&, restore = trash.restore](
                        const std::string& trashedPath, const std::string& originalPath) {
        const auto outcome = restore(trashedPath, originalPath);
        if (where == "restored" && restored == stopAt)
            halt();
        ++restored;
        return outcome;
    };
    trash.removeRecord = [&, remove = trash.removeRecord](
                             const std::string& trashedPath, const std::string& originalPath) {
        remove(trashedPath, originalPath);
        if (where == "forgotten" && forgotten == stopAt)
            halt();
        ++forgotten;
    };
    const TrashService service(store, trash);
    if (const auto batch = service.lastBatch())
        service.putBack(*batch);
    std::fputs("finished\n", stdout);
    return 0;
}

std::string contentsOf(int i)
{
    return test::contents(5000 + std::size_t(i), unsigned(i));
}

// A home of `fileCount` indexed files, with a Trash of its own.
struct CrashHome {
    test::TidyLibrary library;
    QString dataHome = library.dir.filePath("data-home");
    std::vector<FileRecord> files;

    CrashHome()
    {
        qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());
        for (int i = 0; i < fileCount; ++i)
            files.push_back(library.add(fileName(i), contentsOf(i)));
    }
    ~CrashHome() { qunsetenv("XDG_DATA_HOME"); }

    // Puts the batch back, if any, restoring every item; then every file holds its bytes and
    // is indexed, nothing is left to put back, and the Trash holds nothing, not even the record
    // of a place reserved and never used.
    void putBackAll(const TrashService& service, const std::optional<TrashService::Batch>& batch)
    {
        if (batch)
            QCOMPARE(service.putBack(*batch), std::vector<std::string> {});
        for (int i = 0; i < fileCount; ++i) {
            const FileRecord& file = files[std::size_t(i)];
            QCOMPARE(test::readFile(file.path), contentsOf(i));
            QVERIFY2(library.store->record(file.path), file.path.c_str());
        }
        QVERIFY(!service.lastBatch());
        QCOMPARE(QDir(dataHome + "/Trash/info").entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(dataHome + "/Trash/files").entryList(QDir::Files), QStringList());
    }
};

// Runs this executable with `arguments` until it says it stopped, and kills it there.
void runAndKill(const QStringList& arguments)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QVERIFY(child.waitForStarted(30000));
    QByteArray said;
    while (!said.contains('\n') && child.state() == QProcess::Running) {
        child.waitForReadyRead(30000);
        said += child.readAllStandardOutput();
    }
    QCOMPARE(said, QByteArray("stopped\n"));
    child.kill(); // SIGKILL: nothing of the child's runs any more
    QVERIFY(child.waitForFinished(30000));
}

} // namespace

class TrashCrashTest : public QObject {
    Q_OBJECT

private slots:
    void putBackAfterAKill_data();
    void putBackAfterAKill();
    void putBackAfterAKilledPutBack_data();
    void putBackAfterAKilledPutBack();
};

void TrashCrashTest::putBackAfterAKill_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("stopAt");
    // Eight files are logged per step: 0-7 in the first, 8-15 in the second.
    QTest::newRow("before anything was logged") << "reserve" << 0;
    QTest::newRow("logged, nothing moved yet") << "before" << 0;
    QTest::newRow("first file moved, not yet marked") << "after" << 0;
    QTest::newRow("inside the first step") << "before" << 5;
    QTest::newRow("first step moved, not yet marked") << "after" << 7;
    QTest::newRow("second step being reserved") << "reserve" << 8;
    QTest::newRow("inside the second step") << "after" << 12;
    QTest::newRow("last file about to move") << "before" << fileCount - 1;
}

void TrashCrashTest::putBackAfterAKill()
{
    QFETCH(QString, where);
    QFETCH(int, stopAt);
    CrashHome home;
    auto& library = home.library;
    library.store.reset(); // the child has the index to itself

    runAndKill(
        {"--move", QString::fromStdString(library.databasePath), where, QString::number(stopAt)});
    if (QTest::currentTestFailed())
        return;

    library.reopen();
    std::set<std::string> gone;
    for (const FileRecord& file : home.files) {
        if (!QFile::exists(QString::fromStdString(file.path)))
            gone.insert(file.path);
    }
    const TrashService service(*library.store);
    const auto batch = service.lastBatch();
    std::set<std::string> logged;
    if (batch) {
        for (const auto& item : batch->items)
            logged.insert(item.originalPath);
    }
    QCOMPARE(logged, gone);
    home.putBackAll(service, batch);
}

void TrashCrashTest::putBackAfterAKilledPutBack_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("stopAt");
    QTest::newRow("first file back, its record left") << "restored" << 0;
    QTest::newRow("first file back, its record removed") << "forgotten" << 0;
    QTest::newRow("some back, the next one's record left") << "restored" << 7;
    QTest::newRow("some back, records removed") << "forgotten" << 12;
    QTest::newRow("all back, the last record left") << "restored" << fileCount - 1;
    QTest::newRow("all back, the log not yet cleared") << "forgotten" << fileCount - 1;
}

void TrashCrashTest::putBackAfterAKilledPutBack()
{
    QFETCH(QString, where);
    QFETCH(int, stopAt);
    CrashHome home;
    auto& library = home.library;
    const auto moved = TrashService(*library.store).moveToTrash(home.files);
    QVERIFY(moved.batch);
    QCOMPARE(moved.batch->items.size(), std::size_t(fileCount));
    library.store.reset(); // the child has the index to itself

    runAndKill({"--put-back", QString::fromStdString(library.databasePath), where,
        QString::number(stopAt)});
    if (QTest::currentTestFailed())
        return;

    library.reopen();
    const TrashService service(*library.store);
    const auto batch = service.lastBatch();
    QVERIFY(batch);
    QCOMPARE(batch->items.size(), std::size_t(fileCount)); // no row is lost
    home.putBackAll(service, batch);
}

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--move")
        return moveAndStop(argv[2], argv[3], std::atoi(argv[4]));
    if (argc == 5 && std::string(argv[1]) == "--put-back")
        return putBackAndStop(argv[2], argv[3], std::atoi(argv[4]));
    QCoreApplication app(argc, argv);
    TrashCrashTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TrashCrashTest.moc"
