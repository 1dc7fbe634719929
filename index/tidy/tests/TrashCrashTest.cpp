// A move to the Trash killed at any point: the log then names exactly the files that went, and
// putting the batch back returns every one of them byte for byte. The batch runs in a child
// process (this executable, started with --move) that stops at a chosen step and is killed
// there.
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
    const auto paths = store.pool().read([](DatabaseConnection& db) {
        std::vector<std::string> all;
        for (const SqlRow& row : db.fetchAll("SELECT path FROM file ORDER BY path"))
            all.push_back(row.text("path"));
        return all;
    });
    std::vector<FileRecord> files;
    for (const std::string& path : paths)
        files.push_back(*store.record(path));
    const auto halt = [] {
        std::fputs("stopped\n", stdout);
        std::fflush(stdout);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    };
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

} // namespace

class TrashCrashTest : public QObject {
    Q_OBJECT

private slots:
    void putBackAfterAKill_data();
    void putBackAfterAKill();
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
    test::TidyLibrary library;
    const QString dataHome = library.dir.filePath("data-home");
    qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());
    std::vector<FileRecord> files;
    for (int i = 0; i < fileCount; ++i)
        files.push_back(library.add(fileName(i), test::contents(5000 + i, unsigned(i))));
    library.store.reset(); // the child has the index to itself

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
        {"--move", QString::fromStdString(library.databasePath), where, QString::number(stopAt)});
    QVERIFY(child.waitForStarted(30000));
    QByteArray said;
    while (!said.contains('\n') && child.state() == QProcess::Running) {
        child.waitForReadyRead(30000);
        said += child.readAllStandardOutput();
    }
    QCOMPARE(said, QByteArray("stopped\n"));
    child.kill(); // SIGKILL: nothing of the child's runs any more
    QVERIFY(child.waitForFinished(30000));

    library.reopen();
    std::set<std::string> gone;
    for (const FileRecord& file : files) {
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
    if (batch)
        QCOMPARE(service.putBack(*batch), std::vector<std::string> {});

    for (int i = 0; i < fileCount; ++i)
        QCOMPARE(test::readFile(files[std::size_t(i)].path), test::contents(5000 + i, unsigned(i)));
    QVERIFY(!service.lastBatch());
    // No record of a place that was reserved and never used is left in the Trash.
    QCOMPARE(QDir(dataHome + "/Trash/info").entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(dataHome + "/Trash/files").entryList(QDir::Files), QStringList());
    qunsetenv("XDG_DATA_HOME");
}

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--move")
        return moveAndStop(argv[2], argv[3], std::atoi(argv[4]));
    QCoreApplication app(argc, argv);
    TrashCrashTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TrashCrashTest.moc"
