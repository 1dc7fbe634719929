/*
 * Exercises FreedesktopTrash against real folders under a fresh temporary root for each test. init
 * builds a home folder for fixture files and points trashDir_ at a Trash that does not exist yet,
 * so each first move also checks that the Trash gets created. Tests move items with moveToTrash,
 * then bring them back through putBack or the two-step restore and removeRecord calls. Each checks
 * the returned PutBack value, the file contents, and whether the .trashinfo record under info/ is
 * still there. Tests that need a second file system call mountVolume, which mounts a small tmpfs
 * or makes the test skip.
 */
#include "index/platform/FreedesktopTrash.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ambrel;

// Qt runs each private slot as a test function, calling init before every one and before every
// data row of a data-driven function.
class FreedesktopTrashTest : public QObject {
    Q_OBJECT

private slots:
    // Gives every test function and every data row its own root, its own home and its own absent
    // Trash, so names chosen by earlier moves never leak into later ones.
    void init();
    void moveCreatesAMissingTrashAndRecordsTheItem();
    void sameNamesGetTheirOwnPlaces();
    void putBackRestoresAndRecreatesFolders();
    void putBackNeverOverwrites();
    void putBackRefusesAnotherOriginal();
    void putBackOfAnEmptiedItem();
    void putBackInTwoSteps();
    void failedMoveLeavesTheItem();
    void itemsOfAnotherFileSystem();
    void namesComeBackByteForByte_data();
    void namesComeBackByteForByte();
    void trashFoldersOfAVolume();
    void longNamesAreShortened_data();
    void longNamesAreShortened();
    void trashInfoRecords_data();
    void trashInfoRecords();

private:
    std::string make(const QString& relative, const QByteArray& contents = "contents");
    // Returns the sentinel "<missing>" instead of failing, so a comparison against expected
    // contents also reports an absent file.
    QByteArray read(const std::string& path);
    // A small file system mounted at root/volume for the rest of the test, or empty when
    // mounting is not permitted here.
    std::string mountVolume();

    // Detaches the mount lazily (MNT_DETACH) on destruction, so a handle still open inside the
    // volume does not block it. An empty path means nothing was mounted.
    struct Unmount {
        std::string path;
        ~Unmount()
        {
            if (!path.empty())
                ::umount2(path.c_str(), MNT_DETACH);
        }
    };

    std::unique_ptr<QTemporaryDir> root_;
    std::unique_ptr<Unmount> volume_; // after root_: unmounted before the folder goes
    // Created lazily by make through mkpath, not by init.
    std::string home_;
    // Handed to every FreedesktopTrash built here; because it starts absent, the first move must
    // create files/ and info/ itself.
    std::string trashDir_;
};

namespace {

// Writes bytes to a raw path (any bytes, not only UTF-8).
bool writeRaw(const std::string& path, const QByteArray& contents)
{
    // O_EXCL makes a name collision fail the write instead of silently reusing an existing
    // fixture.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A short write and a failed write (-1) both leave written false.
    const bool written = ::write(fd, contents.data(), size_t(contents.size())) == contents.size();
    // The descriptor is closed even after a failed write, and the call succeeds only if both the
    // write and the close did.
    return ::close(fd) == 0 && written;
}

// Opens through open(2) on the raw byte path rather than through a QString, so names that are not
// UTF-8 can still be read. QFile takes over the descriptor through AutoCloseHandle.
QByteArray readRaw(const std::string& path)
{
    QFile file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return "<missing>";
    return file.readAll();
}

// Uses lstat, so a link counts as present even when its target is gone.
bool exists(const std::string& path)
{
    struct stat status { };
    return ::lstat(path.c_str(), &status) == 0;
}

// For "/t/files/a.pdf", rfind finds the last '/' and the result is "a.pdf". Without any '/', npos
// + 1 wraps to 0 and the whole string is returned.
std::string lastComponent(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

} // namespace

// Relative paths beginning with "../" reach outside home. For example, "../data/Trash/files/photo
// 2.jpg" lands in trashDir_'s files folder, which lets tests plant orphans and bogus records.
// qFatal ends the whole run when a fixture cannot be written.
std::string FreedesktopTrashTest::make(const QString& relative, const QByteArray& contents)
{
    const QString path = QDir(QString::fromStdString(home_)).filePath(relative);
    // Creates any missing parent folders, including the Trash folders when the path goes through
    // "../".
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

std::string FreedesktopTrashTest::mountVolume()
{
    // The mount point lives inside root_, so it is removed along with the temporary folder after
    // Unmount has detached it.
    const std::string volume = root_->filePath("volume").toStdString();
    // A failure in either mkpath or mount returns an empty string, which callers turn into QSKIP.
    // "size=4m" caps the tmpfs at 4 MiB.
    if (!QDir().mkpath(QString::fromStdString(volume))
        || ::mount("tmpfs", volume.c_str(), "tmpfs", 0, "size=4m") != 0)
        return {};
    // Set only after the mount has succeeded, so the destructor never detaches a path that was not
    // mounted.
    volume_ = std::make_unique<Unmount>();
    volume_->path = volume;
    return volume;
}

void FreedesktopTrashTest::init()
{
    // Detaches the previous volume first, because the assignment below destroys the old
    // QTemporaryDir and deletes its folder.
    volume_.reset();
    root_ = std::make_unique<QTemporaryDir>();
    home_ = root_->filePath("home").toStdString();
    trashDir_ = root_->filePath("data/Trash").toStdString(); // not there yet
}

// The space in the name checks two things: the name stays plain in files/, and it is encoded as
// %20 in the record.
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
    // The Trash's info folder must be private: owner-only 0700, whatever the umask.
    QCOMPARE(::stat((trashDir_ + "/info").c_str(), &status), 0);
    QCOMPARE(status.st_mode & 0777, mode_t(0700));

    const QByteArray info = read(trashDir_ + "/info/report final.pdf.trashinfo");
    QVERIFY(info.startsWith("[Trash Info]\nPath="));
    // A top of "/" means an absolute Path in the record comes back unchanged and must equal the
    // original path.
    const auto recorded = FreedesktopTrash::originalPathFromInfo(info, "/");
    QVERIFY(recorded);
    QCOMPARE(*recorded, file);
    QVERIFY(info.contains("report%20final.pdf"));
    // DeletionDate is matched as YYYY-MM-DDThh:mm:ss followed by a newline, with no time-zone
    // suffix.
    QVERIFY(QRegularExpression("DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")
                .match(QString::fromUtf8(info))
                .hasMatch());
}

// a takes "photo.jpg" and the planted orphan holds "photo 2.jpg", so b gets "photo 3.jpg" and c
// gets "photo 4.jpg". This proves the name search checks files/, not only info/.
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
    // Putting back in reverse order shows that each record is found from the item's trashed name,
    // not from the order of moves.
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
    // Removes the whole parent chain Deep/er/down, so putBack must recreate every folder up to the
    // original.
    QVERIFY(QDir(QString::fromStdString(home_ + "/Deep")).removeRecursively());

    QCOMPARE(FreedesktopTrash::putBack(*movedFile, file), FreedesktopTrash::PutBack::restored);
    QCOMPARE(read(file), QByteArray("notes"));
    // A successful putBack removes the item's record as well.
    QVERIFY(!QFile::exists(QString::fromStdString(trashDir_ + "/info/notes.txt.trashinfo")));
    // A folder moves out and comes back as a single item, with its contents intact.
    QCOMPARE(FreedesktopTrash::putBack(*movedFolder, home_ + "/Album"),
        FreedesktopTrash::PutBack::restored);
    QCOMPARE(read(folder), QByteArray("one"));
}

// putBack refuses when anything already lies at the original path. It leaves the newcomer, the
// trashed copy and its record untouched.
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
    // Once the path is free, the same trashed item restores, so an occupied result leaves the item
    // usable.
    QCOMPARE(FreedesktopTrash::putBack(*moved, file), FreedesktopTrash::PutBack::restored);
    QCOMPARE(read(file), QByteArray("old"));
}

// The destination given to putBack must equal the record's Path. A mismatch is refused before any
// folder is made, as the Documents check below shows.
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
    // Once the record is removed, even the true original path is refused and the item stays in
    // files/.
    QCOMPARE(FreedesktopTrash::putBack(*moved, file), FreedesktopTrash::PutBack::otherOriginal);
    QCOMPARE(read(*moved), QByteArray("mine"));
    // A path outside any files/ folder of a Trash is never taken for a trashed item.
    const std::string loose = make("loose.txt");
    // Refused even though the destination is free, because the source does not lie in a Trash's
    // files/.
    QCOMPARE(FreedesktopTrash::putBack(loose, home_ + "/x.txt"),
        FreedesktopTrash::PutBack::otherOriginal);
    QCOMPARE(read(loose), QByteArray("contents"));
}

// When the trashed item itself is gone, putBack reports missing and creates none of the original's
// parent folders.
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

// Restored with its record left, as a put-back cut short leaves it: the record goes only once
// nothing lies at its place, and only when it names the item's path.
void FreedesktopTrashTest::putBackInTwoSteps()
{
    FreedesktopTrash trash(trashDir_);
    const std::string file = make("Notes/plan.txt", "plan");
    const auto moved = trash.moveToTrash(file);
    QVERIFY(moved);
    const std::string record = trashDir_ + "/info/plan.txt.trashinfo";
    const std::string elsewhere = home_ + "/Elsewhere/plan.txt";
    // recordNamesAnother is false when the record's Path equals the given path and true when it
    // names a different one.
    QVERIFY(!FreedesktopTrash::recordNamesAnother(*moved, file));
    QVERIFY(FreedesktopTrash::recordNamesAnother(*moved, elsewhere));
    FreedesktopTrash::removeRecord(*moved, file); // the item still lies there
    QVERIFY(QFile::exists(QString::fromStdString(record)));

    // restore moves the item back but keeps its record, leaving the same state an interrupted
    // putBack leaves.
    QCOMPARE(FreedesktopTrash::restore(*moved, file), FreedesktopTrash::PutBack::restored);
    QCOMPARE(read(file), QByteArray("plan"));
    QVERIFY(QFile::exists(QString::fromStdString(record)));
    // A second restore finds nothing in files/ and reports missing, without touching the file
    // already restored.
    QCOMPARE(FreedesktopTrash::restore(*moved, file), FreedesktopTrash::PutBack::missing);
    // A path the record does not name leaves the record in place.
    FreedesktopTrash::removeRecord(*moved, elsewhere);
    QVERIFY(QFile::exists(QString::fromStdString(record)));
    FreedesktopTrash::removeRecord(*moved, file);
    QVERIFY(!QFile::exists(QString::fromStdString(record)));
    // No record names nothing; one that is no record names another.
    QVERIFY(!FreedesktopTrash::recordNamesAnother(*moved, elsewhere));
    // Plants text without a [Trash Info] group where the record was, and recordNamesAnother treats
    // it as naming another path.
    make("../data/Trash/info/plan.txt.trashinfo", "not a record");
    QVERIFY(FreedesktopTrash::recordNamesAnother(*moved, file));
    QCOMPARE(read(file), QByteArray("plan"));
}

void FreedesktopTrashTest::failedMoveLeavesTheItem()
{
    FreedesktopTrash trash(trashDir_);
    int error = 0;
    // A missing source reports ENOENT through the error out-parameter.
    QVERIFY(!trash.moveToTrash(home_ + "/missing.txt", &error));
    QCOMPARE(error, ENOENT);
    // A relative path is rejected with EINVAL.
    QVERIFY(!trash.moveToTrash("relative.txt", &error));
    QCOMPARE(error, EINVAL);

    // A Trash that cannot be made: the item stays where it was.
    const std::string file = make("keep.txt", "keep");
    // A regular file named "blocker" sits where the Trash's parent folder must go, so the Trash
    // cannot be created and nothing moves.
    make("../blocker", "a file where the Trash's parent should be");
    FreedesktopTrash blocked(root_->filePath("blocker/Trash").toStdString());
    QVERIFY(!blocked.moveToTrash(file, &error));
    QVERIFY(error != 0);
    QCOMPARE(read(file), QByteArray("keep"));
}

void FreedesktopTrashTest::itemsOfAnotherFileSystem()
{
    const std::string volume = mountVolume();
    if (volume.empty())
        QSKIP("mounting needs CAP_SYS_ADMIN");
    const std::string file = volume + "/Photos/card.jpg";
    QVERIFY(QDir().mkpath(QString::fromStdString(volume + "/Photos")));
    {
        QFile out(QString::fromStdString(file));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("card");
    }
    // Such an item goes to its own volume's Trash instead of being copied across.
    FreedesktopTrash trash(trashDir_);
    // The same FreedesktopTrash, built for the home Trash, chooses the volume's own Trash for this
    // item by itself.
    const auto moved = trash.moveToTrash(file);
    QVERIFY(moved);
    // The trashed copy stays on the tmpfs, so the move is a rename within that file system.
    QVERIFY(moved->starts_with(volume + "/"));
    QVERIFY(!QFile::exists(QString::fromStdString(file)));
    QCOMPARE(FreedesktopTrash::putBack(*moved, file), FreedesktopTrash::PutBack::restored);
    QCOMPARE(read(file), QByteArray("card"));
}

// Every name runs twice: once in home, whose record holds an absolute path, and once on a tmpfs,
// whose record is relative to the volume's top.
void FreedesktopTrashTest::namesComeBackByteForByte_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("onVolume"); // on another file system than the user's Trash
    const QList<QPair<const char*, QByteArray>> names {
        {"percent", "100% sure.txt"},
        {"percent escapes", "a%2Fb%0A%25.txt"},
        {"newline", "first\nsecond.pdf"},
        {"not UTF-8", "caf\xe9 \xff.txt"},
        {"spaces, tab and backslash", " lead\ttab\\ "},
    };
    // addRow formats the label, giving rows such as "percent, home" and "percent, other volume".
    for (const auto& [label, name] : names) {
        QTest::addRow("%s, home", label) << name << false;
        QTest::addRow("%s, other volume", label) << name << true;
    }
}

void FreedesktopTrashTest::namesComeBackByteForByte()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, onVolume);
    std::string folder = home_ + "/Downloads";
    if (onVolume) {
        const std::string volume = mountVolume();
        if (volume.empty())
            QSKIP("mounting needs CAP_SYS_ADMIN");
        folder = volume + "/Downloads";
    }
    QVERIFY(QDir().mkpath(QString::fromStdString(folder)));
    // The name's raw bytes go straight into the path, and writeRaw creates it without any text
    // conversion.
    const std::string file = folder + "/" + name.toStdString();
    QVERIFY(writeRaw(file, "precious"));

    FreedesktopTrash trash(trashDir_);
    const auto moved = trash.moveToTrash(file);
    QVERIFY(moved);
    QVERIFY(!exists(file));
    const std::string trashFolder
        = onVolume ? volume_->path + "/.Trash-" + std::to_string(::getuid()) : trashDir_;
    // The trashed name keeps every byte of the original, so files/ never needed a different one.
    QCOMPARE(*moved, trashFolder + "/files/" + name.toStdString());

    // The record is one line per key, percent-encoded; another volume's is relative to its top.
    const QByteArray info = readRaw(trashFolder + "/info/" + name.toStdString() + ".trashinfo");
    const QList<QByteArray> lines = info.split('\n');
    // The record ends with a newline, so splitting yields an empty fourth element.
    QCOMPARE(lines.size(), 4); // group, path, date, and the empty rest after the last newline
    // toPercentEncoding("/") keeps '/' and unreserved characters bare and escapes every other
    // byte. For example, "100% sure.txt" becomes "100%25%20sure.txt", and a newline becomes %0A.
    QCOMPARE(lines[1],
        "Path="
            + QByteArray::fromStdString(onVolume ? "Downloads/" + name.toStdString() : file)
                  .toPercentEncoding("/"));

    QCOMPARE(FreedesktopTrash::putBack(*moved, file), FreedesktopTrash::PutBack::restored);
    QCOMPARE(readRaw(file), QByteArray("precious"));
    // The record goes once the item is back, on both the home Trash and the volume's Trash.
    QVERIFY(!exists(trashFolder + "/info/" + name.toStdString() + ".trashinfo"));
    ::unlink(file.c_str()); // QTemporaryDir cannot remove a name that is not UTF-8
}

void FreedesktopTrashTest::trashFoldersOfAVolume()
{
    const std::string volume = mountVolume();
    if (volume.empty())
        QSKIP("mounting needs CAP_SYS_ADMIN");
    const std::string user = std::to_string(::getuid());
    FreedesktopTrash trash(trashDir_);
    // Writes a file named after itself with its name as its contents, then returns where it was
    // moved, or nullopt if it was not.
    const auto trashed = [&](const std::string& name) -> std::optional<std::string> {
        if (!writeRaw(volume + "/" + name, name.c_str()))
            return std::nullopt;
        return trash.moveToTrash(volume + "/" + name);
    };

    // An administrator's shared .Trash with the sticky bit holds a folder per user.
    QVERIFY(::mkdir((volume + "/.Trash").c_str(), 01777) == 0);
    // mkdir's mode passes through the umask, so chmod sets the sticky and world-writable bits
    // explicitly.
    QVERIFY(::chmod((volume + "/.Trash").c_str(), 01777) == 0);
    // With a sticky, world-writable .Trash present, the item goes into that Trash's folder for the
    // user id.
    QCOMPARE(trashed("shared.txt"), volume + "/.Trash/" + user + "/files/shared.txt");
    QCOMPARE(FreedesktopTrash::putBack(
                 volume + "/.Trash/" + user + "/files/shared.txt", volume + "/shared.txt"),
        FreedesktopTrash::PutBack::restored);

    // Without the sticky bit it is not trusted: the user's own .Trash-UID serves.
    QVERIFY(::chmod((volume + "/.Trash").c_str(), 0777) == 0);
    // The fallback folder is created at the volume's top.
    QCOMPARE(trashed("own.txt"), volume + "/.Trash-" + user + "/files/own.txt");
    struct stat status { };
    QCOMPARE(::lstat((volume + "/.Trash-" + user).c_str(), &status), 0);
    // lstat checks the folder itself rather than anything it might link to, and it must be
    // owner-only 0700.
    QCOMPARE(status.st_mode & 0777, mode_t(0700));

    // A .Trash-UID that is a link would hand the files to whoever made it: nothing moves.
    QVERIFY(QDir(QString::fromStdString(volume + "/.Trash-" + user)).removeRecursively());
    QVERIFY(QDir().mkpath(QString::fromStdString(volume + "/elsewhere")));
    // The link replaces .Trash-UID, and the shared .Trash is removed next, so no acceptable Trash
    // remains on the volume.
    QCOMPARE(::symlink("elsewhere", (volume + "/.Trash-" + user).c_str()), 0);
    QVERIFY(QDir(QString::fromStdString(volume + "/.Trash")).removeRecursively());
    // With no acceptable Trash, the move fails and the file stays where it was.
    QVERIFY(!trashed("kept.txt"));
    QVERIFY(exists(volume + "/kept.txt"));
    // Nothing was written through the link into its target.
    QCOMPARE(
        QDir(QString::fromStdString(volume + "/elsewhere")).entryList(QDir::NoDotAndDotDot).size(),
        0);
}

// Every name is between 246 and 255 bytes, above what leaves room for ".trashinfo" on a 255-byte
// name.
void FreedesktopTrashTest::longNamesAreShortened_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("extension"); // what the name in the Trash ends with
    // 242 + 4 = 246 bytes, the smallest length that needs shortening.
    QTest::newRow("246 bytes") << QByteArray(242, 'a') + ".pdf" << QByteArray(".pdf");
    // 250 + 5 = 255 bytes, the largest name a single component can hold.
    QTest::newRow("255 bytes") << QByteArray(250, 'b') + ".jpeg" << QByteArray(".jpeg");
    // 125 × 2 + 4 = 254 bytes; cutting must not split one of the two-byte letters.
    QTest::newRow("two-byte letters")
        << QByteArray("\xc5\xbc").repeated(125) + ".txt" << QByteArray(".txt");
    QTest::newRow("no extension") << QByteArray(255, 'c') << QByteArray();
    // 1 + 254 = 255 bytes; a leading dot marks a hidden name, not an extension.
    QTest::newRow("hidden") << "." + QByteArray(254, 'd') << QByteArray();
    // 20 + 1 + 234 = 255 bytes; the expected column says this dot gives no extension to keep.
    QTest::newRow("a dot deep inside is no extension")
        << QByteArray(20, 'e') + "." + QByteArray(234, 'f') << QByteArray();
}

void FreedesktopTrashTest::longNamesAreShortened()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, extension);
    // 245 bytes plus the 10 of ".trashinfo" is exactly 255, so only longer names force shortening.
    QVERIFY(name.size() > 245 && name.size() <= 255);
    FreedesktopTrash trash(trashDir_);
    std::vector<std::pair<std::string, std::string>> moves; // original, trashed
    for (const char* folder : {"first", "second"}) {
        // Two items of one name: each keeps a place of its own.
        QVERIFY(QDir().mkpath(QString::fromStdString(home_ + "/" + folder)));
        const std::string file = home_ + "/" + folder + "/" + name.toStdString();
        QVERIFY(writeRaw(file, folder));
        int error = 0;
        const auto moved = trash.moveToTrash(file, &error);
        QVERIFY2(moved, strerror(error));
        const std::string trashedName = lastComponent(*moved);
        // The record's name, the trashed name plus ".trashinfo", must fit in one 255-byte
        // component.
        QVERIFY(trashedName.size() + strlen(".trashinfo") <= 255);
        QVERIFY(QByteArray::fromStdString(trashedName).endsWith(extension));
        // A cut through a multi-byte letter would leave invalid UTF-8 here.
        QVERIFY(QUtf8StringView(trashedName).isValidUtf8());
        QCOMPARE(trashedName.front(), name.front());
        const auto recorded = FreedesktopTrash::originalPathFromInfo(
            readRaw(trashDir_ + "/info/" + trashedName + ".trashinfo"), "/");
        // The record still holds the full original name, not the shortened one.
        QCOMPARE(recorded, std::optional(file));
        moves.emplace_back(file, *moved);
    }
    // Both items shortened to the same prefix, yet each got its own trashed name.
    QVERIFY(moves[0].second != moves[1].second);
    for (const auto& [file, moved] : moves) {
        QCOMPARE(FreedesktopTrash::putBack(moved, file), FreedesktopTrash::PutBack::restored);
        QVERIFY(exists(file));
    }
    // The second folder's item holds its own contents, so the two restores did not swap items.
    QCOMPARE(readRaw(moves[1].first), QByteArray("second"));
}

void FreedesktopTrashTest::trashInfoRecords_data()
{
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<QString>("path"); // empty: none
    QTest::addColumn<QString>("top"); // the top folder of the Trash's file system
    // Percent escapes in Path are decoded, and an absolute Path ignores the top folder.
    QTest::newRow("absolute") << QByteArray("[Trash Info]\nPath=/home/a%20b/c\nDeletionDate=x\n")
                              << "/home/a b/c"
                              << "/mnt/disk";
    // A relative Path is joined to the top folder of the Trash's file system.
    QTest::newRow("relative to the top folder")
        << QByteArray("[Trash Info]\nPath=docs/c.txt\n") << "/mnt/disk/docs/c.txt"
        << "/mnt/disk";
    // CRLF line ends are accepted, and the '\r' does not end up in the path.
    QTest::newRow("crlf") << QByteArray("[Trash Info]\r\nPath=/x\r\n") << "/x"
                          << "/mnt/disk";
    // With "/" as the top, the join gives "/srv/c.txt" with a single slash.
    QTest::newRow("relative to the root folder")
        << QByteArray("[Trash Info]\nPath=srv/c.txt\n") << "/srv/c.txt"
        << "/";
    // Rows expecting an empty path expect no path at all (nullopt).
    QTest::newRow("other group") << QByteArray("[Other]\nPath=/x\n") << ""
                                 << "/mnt/disk";
    QTest::newRow("no path") << QByteArray("[Trash Info]\nDeletionDate=x\n") << ""
                             << "/mnt/disk";
    QTest::newRow("empty path") << QByteArray("[Trash Info]\nPath=\n") << ""
                                << "/mnt/disk";
    // A decoded NUL byte cannot be part of a path, so the record yields nothing.
    QTest::newRow("nul byte") << QByteArray("[Trash Info]\nPath=/a%00b\n") << ""
                              << "/mnt/disk";
}

void FreedesktopTrashTest::trashInfoRecords()
{
    QFETCH(QByteArray, info);
    QFETCH(QString, path);
    QFETCH(QString, top);
    const auto found = FreedesktopTrash::originalPathFromInfo(info, top.toStdString());
    // nullopt maps to an empty QString, matching the empty path of the rows that expect none.
    QCOMPARE(found ? QString::fromStdString(*found) : QString(), path);
}

QTEST_GUILESS_MAIN(FreedesktopTrashTest)
#include "FreedesktopTrashTest.moc"
