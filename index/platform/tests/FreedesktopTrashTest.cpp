#include "index/platform/FreedesktopTrash.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace ambrel;

class FreedesktopTrashTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void moveCreatesAMissingTrashAndRecordsTheItem();
    void sameNamesGetTheirOwnPlaces();
    void putBackRestoresAndRecreatesFolders();
    void putBackNeverOverwrites();
    void putBackRefusesAnotherOriginal();
    void putBackOfAnEmptiedItem();
    void failedMoveLeavesTheItem();
    void itemsOfAnotherFileSystem();
    void trashInfoRecords_data();
    void trashInfoRecords();

private:
    std::string make(const QString& relative, const QByteArray& contents = "contents");
    QByteArray read(const std::string& path);

    std::unique_ptr<QTemporaryDir> root_;
    std::string home_;
    std::string trashDir_;
};

std::string FreedesktopTrashTest::make(const QString& relative, const QByteArray& contents)
{
    const QString path = QDir(QString::fromStdString(home_)).filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write a fixture file");
    file.write(contents);
    return path.toStdString();
}

QByteArray FreedesktopTrashTest::read(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void FreedesktopTrashTest::init()
{
    root_ = std::make_unique<QTemporaryDir>();
    home_ = root_->filePath("home").toStdString();
    trashDir_ = root_->filePath("data/Trash").toStdString(); // not there yet
}

void FreedesktopTrashTest::moveCreatesAMissingTrashAndRecordsTheItem()
{
    const std::string file = make("Documents/report final.pdf");
    FreedesktopTrash trash(trashDir_);
    const auto moved = trash.moveToTrash(file);
    QVERIFY(moved);
    QCOMPARE(*moved, trashDir_ + "/files/report final.pdf");
    QVERIFY(!QFile::exists(QString::fromStdString(file)));
    QCOMPARE(read(*moved), QByteArray("contents"));
    struct stat status { };
    QCOMPARE(::stat((trashDir_ + "/info").c_str(), &status), 0);
    QCOMPARE(status.st_mode & 0777, mode_t(0700));

    const QByteArray info = read(trashDir_ + "/info/report final.pdf.trashinfo");
    QVERIFY(info.startsWith("[Trash Info]\nPath="));
    const auto recorded = FreedesktopTrash::originalPathFromInfo(info, "/");
    QVERIFY(recorded);
    QCOMPARE(*recorded, file);
    QVERIFY(info.contains("report%20final.pdf"));
    QVERIFY(QRegularExpression("DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")
                .match(QString::fromUtf8(info))
                .hasMatch());
}

void FreedesktopTrashTest::sameNamesGetTheirOwnPlaces()
{
    FreedesktopTrash trash(trashDir_);
    const std::string a = make("a/photo.jpg", "first");
    const std::string b = make("b/photo.jpg", "second");
    const std::string c = make("c/photo.jpg", "third");
    QVERIFY(trash.moveToTrash(a));
    // A leftover in files/ without a record must not be overwritten either.
    make("../data/Trash/files/photo 2.jpg", "orphan");
    const auto second = trash.moveToTrash(b);
    const auto third = trash.moveToTrash(c);
    QVERIFY(second && third);
    QCOMPARE(*second, trashDir_ + "/files/photo 3.jpg");
    QCOMPARE(*third, trashDir_ + "/files/photo 4.jpg");
    QCOMPARE(read(trashDir_ + "/files/photo 2.jpg"), QByteArray("orphan"));
    QVERIFY(!QFile::exists(QString::fromStdString(trashDir_ + "/info/photo 2.jpg.trashinfo")));

    // Each goes back to its own place from the name it got.
    QCOMPARE(FreedesktopTrash::putBack(*third, c), FreedesktopTrash::PutBack::restored);
    QCOMPARE(FreedesktopTrash::putBack(*second, b), FreedesktopTrash::PutBack::restored);
    QCOMPARE(read(b), QByteArray("second"));
    QCOMPARE(read(c), QByteArray("third"));
}

void FreedesktopTrashTest::putBackRestoresAndRecreatesFolders()
{
    FreedesktopTrash trash(trashDir_);
    const std::string file = make("Deep/er/down/notes.txt", "notes");
    const std::string folder = make("Album/one.jpg", "one");
    const auto movedFile = trash.moveToTrash(file);
    const auto movedFolder = trash.moveToTrash(home_ + "/Album");
    QVERIFY(movedFile && movedFolder);
    QVERIFY(QDir(QString::fromStdString(home_ + "/Deep")).removeRecursively());

    QCOMPARE(FreedesktopTrash::putBack(*movedFile, file), FreedesktopTrash::PutBack::restored);
    QCOMPARE(read(file), QByteArray("notes"));
    QVERIFY(!QFile::exists(QString::fromStdString(trashDir_ + "/info/notes.txt.trashinfo")));
    QCOMPARE(FreedesktopTrash::putBack(*movedFolder, home_ + "/Album"),
        FreedesktopTrash::PutBack::restored);
    QCOMPARE(read(folder), QByteArray("one"));
}

void FreedesktopTrashTest::putBackNeverOverwrites()
{
    FreedesktopTrash trash(trashDir_);
    const std::string file = make("report.pdf", "old");
    const auto moved = trash.moveToTrash(file);
    QVERIFY(moved);
    make("report.pdf", "new");
    QCOMPARE(FreedesktopTrash::putBack(*moved, file), FreedesktopTrash::PutBack::occupied);
    QCOMPARE(read(file), QByteArray("new"));
    QCOMPARE(read(*moved), QByteArray("old"));
    QVERIFY(QFile::exists(QString::fromStdString(trashDir_ + "/info/report.pdf.trashinfo")));

    // An empty folder in the way counts as occupied too.
    QVERIFY(QFile::remove(QString::fromStdString(file)));
    QVERIFY(QDir().mkdir(QString::fromStdString(file)));
    QCOMPARE(FreedesktopTrash::putBack(*moved, file), FreedesktopTrash::PutBack::occupied);
    QVERIFY(QDir().rmdir(QString::fromStdString(file)));
    QCOMPARE(FreedesktopTrash::putBack(*moved, file), FreedesktopTrash::PutBack::restored);
    QCOMPARE(read(file), QByteArray("old"));
}

void FreedesktopTrashTest::putBackRefusesAnotherOriginal()
{
    FreedesktopTrash trash(trashDir_);
    const std::string file = make("mine.txt", "mine");
    const auto moved = trash.moveToTrash(file);
    QVERIFY(moved);
    const std::string elsewhere = home_ + "/Documents/mine.txt";
    QCOMPARE(
        FreedesktopTrash::putBack(*moved, elsewhere), FreedesktopTrash::PutBack::otherOriginal);
    QVERIFY(!QFile::exists(QString::fromStdString(elsewhere)));
    QVERIFY(!QFile::exists(QString::fromStdString(home_ + "/Documents")));

    // Without its record the item is not put anywhere.
    QVERIFY(QFile::remove(QString::fromStdString(trashDir_ + "/info/mine.txt.trashinfo")));
    QCOMPARE(FreedesktopTrash::putBack(*moved, file), FreedesktopTrash::PutBack::otherOriginal);
    QCOMPARE(read(*moved), QByteArray("mine"));
    // A path outside any files/ folder of a Trash is never taken for a trashed item.
    const std::string loose = make("loose.txt");
    QCOMPARE(FreedesktopTrash::putBack(loose, home_ + "/x.txt"),
        FreedesktopTrash::PutBack::otherOriginal);
    QCOMPARE(read(loose), QByteArray("contents"));
}

void FreedesktopTrashTest::putBackOfAnEmptiedItem()
{
    FreedesktopTrash trash(trashDir_);
    const std::string file = make("gone/gone.txt");
    const auto moved = trash.moveToTrash(file);
    QVERIFY(moved);
    QVERIFY(QFile::remove(QString::fromStdString(*moved)));
    QVERIFY(QDir(QString::fromStdString(home_ + "/gone")).removeRecursively());
    QCOMPARE(FreedesktopTrash::putBack(*moved, file), FreedesktopTrash::PutBack::missing);
    QVERIFY(!QFile::exists(QString::fromStdString(home_ + "/gone"))); // no folders made for nothing
}

void FreedesktopTrashTest::failedMoveLeavesTheItem()
{
    FreedesktopTrash trash(trashDir_);
    int error = 0;
    QVERIFY(!trash.moveToTrash(home_ + "/missing.txt", &error));
    QCOMPARE(error, ENOENT);
    QVERIFY(!trash.moveToTrash("relative.txt", &error));
    QCOMPARE(error, EINVAL);

    // A Trash that cannot be made: the item stays where it was.
    const std::string file = make("keep.txt", "keep");
    make("../blocker", "a file where the Trash's parent should be");
    FreedesktopTrash blocked(root_->filePath("blocker/Trash").toStdString());
    QVERIFY(!blocked.moveToTrash(file, &error));
    QVERIFY(error != 0);
    QCOMPARE(read(file), QByteArray("keep"));
}

void FreedesktopTrashTest::itemsOfAnotherFileSystem()
{
    const std::string volume = root_->filePath("volume").toStdString();
    QVERIFY(QDir().mkpath(QString::fromStdString(volume)));
    if (::mount("tmpfs", volume.c_str(), "tmpfs", 0, "size=4m") != 0)
        QSKIP("mounting needs CAP_SYS_ADMIN");
    const struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount {volume};
    const std::string file = volume + "/Photos/card.jpg";
    QVERIFY(QDir().mkpath(QString::fromStdString(volume + "/Photos")));
    {
        QFile out(QString::fromStdString(file));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("card");
    }
    // Such an item goes to its own volume's Trash instead of being copied across.
    FreedesktopTrash trash(trashDir_);
    const auto moved = trash.moveToTrash(file);
    QVERIFY(moved);
    QVERIFY(moved->starts_with(volume + "/"));
    QVERIFY(!QFile::exists(QString::fromStdString(file)));
    QCOMPARE(FreedesktopTrash::putBack(*moved, file), FreedesktopTrash::PutBack::restored);
    QCOMPARE(read(file), QByteArray("card"));
}

void FreedesktopTrashTest::trashInfoRecords_data()
{
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<QString>("path"); // empty: none
    QTest::newRow("absolute") << QByteArray("[Trash Info]\nPath=/home/a%20b/c\nDeletionDate=x\n")
                              << "/home/a b/c";
    QTest::newRow("relative to the top folder")
        << QByteArray("[Trash Info]\nPath=docs/c.txt\n") << "/mnt/disk/docs/c.txt";
    QTest::newRow("crlf") << QByteArray("[Trash Info]\r\nPath=/x\r\n") << "/x";
    QTest::newRow("other group") << QByteArray("[Other]\nPath=/x\n") << "";
    QTest::newRow("no path") << QByteArray("[Trash Info]\nDeletionDate=x\n") << "";
    QTest::newRow("empty path") << QByteArray("[Trash Info]\nPath=\n") << "";
    QTest::newRow("nul byte") << QByteArray("[Trash Info]\nPath=/a%00b\n") << "";
}

void FreedesktopTrashTest::trashInfoRecords()
{
    QFETCH(QByteArray, info);
    QFETCH(QString, path);
    const auto found = FreedesktopTrash::originalPathFromInfo(info, "/mnt/disk");
    QCOMPARE(found ? QString::fromStdString(*found) : QString(), path);
}

QTEST_GUILESS_MAIN(FreedesktopTrashTest)
#include "FreedesktopTrashTest.moc"
