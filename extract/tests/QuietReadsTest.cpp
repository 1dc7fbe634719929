/*
 * Checks that each way of reading a user's file leaves its access time unchanged: the in-process
 * readers, the same readers through the helper process via ExtractClient, and the metadata reads
 * for kind and package size. initTestCase first confirms that a plain read moves the access time
 * on this file system, and skips everything otherwise. Each row copies a fixture into the shared
 * temporary folder, backdates it two days, runs one reader, and requires the reader to find
 * something. It then compares the access time exactly, so any stray read of the file fails the
 * row.
 */
#include "extract/readers/ContentExtractor.h"
#include "extract/readers/FeaturePrintMaker.h"
#include "extract/readers/MediaMetadataReader.h"
#include "extract/tests/ExtractionFixtures.h"
#include "index/extraction/ExtractClient.h"
#include "index/platform/MetadataReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ambrel;

namespace {

// Folder of the fixture files, given by the build as a macro.
const std::string data = AMBREL_TEST_DATA;

// Two days ago, as both access and modification time: with relatime any read moves the access
// time, which the clean-up rules would then take for the user opening the file.
constexpr std::time_t twoDays = 2 * 24 * 3600;

// Sets both times to two days ago with zero nanoseconds; flags 0 means a symlink is followed.
// Returns whether the call succeeded.
bool setOldTimes(const std::string& path)
{
    const timespec old {std::time(nullptr) - twoDays, 0};
    const timespec times[2] {old, old};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// The stat result is not checked; on failure the zeroed struct gives a zero time.
timespec accessTime(const std::string& path)
{
    struct stat status { };
    ::stat(path.c_str(), &status);
    return status.st_atim;
}

// Exact match down to nanoseconds, so even a sub-second update counts as a move.
bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Picks one branch of the switch below. The helper values make the same request through
// ExtractClient, which runs the helper program.
enum class Reader {
    text,
    media,
    print,
    helperText,
    helperMedia,
    helperPrint,
    kindByContent,
    packageSize,
};

} // namespace

// Declared so the enum can be a data column and fetched with QFETCH.
Q_DECLARE_METATYPE(Reader)

// Every reader of a user's file, in this process and in the helper, leaves the file's access
// time as it was.
class QuietReadsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any row; a skip here skips the whole test case.
    void initTestCase();
    void readersLeaveAccessTimes_data();
    void readersLeaveAccessTimes();

private:
    // Shared by all rows; each row uses a different file name, so rows cannot disturb each other's
    // files.
    QTemporaryDir dir_;
};

void QuietReadsTest::initTestCase()
{
    // Without access times there is nothing to keep.
    const std::string probe = dir_.filePath("probe.txt").toStdString();
    // The probe is backdated first, so relatime is certain to update it on the one-byte read.
    QVERIFY(QFile::copy(QString::fromStdString(data + "/utf8.txt"), QString::fromStdString(probe)));
    QVERIFY(setOldTimes(probe));
    const timespec before = accessTime(probe);
    const int fd = ::open(probe.c_str(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    char byte = 0;
    QCOMPARE(::read(fd, &byte, 1), ssize_t(1));
    ::close(fd);
    // An unchanged time after a real read means this mount does not record access, so no row could
    // fail.
    if (sameTime(before, accessTime(probe)))
        QSKIP("this file system does not record access times on reading");
}

void QuietReadsTest::readersLeaveAccessTimes_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QString>("fixture"); // in the test data; "heic": a HEIC photo made here
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");

    QTest::newRow("feature print of a JPEG") << Reader::print << "rotated.jpg"
                                             << "a.jpg"
                                             << "images";
    QTest::newRow("feature print of a HEIC") << Reader::print << "heic"
                                             << "a.heic"
                                             << "images";
    QTest::newRow("helper's feature print") << Reader::helperPrint << "upside-down.jpg"
                                            << "b.jpg"
                                            << "images";
    QTest::newRow("helper's feature print of a HEIC") << Reader::helperPrint << "heic"
                                                      << "b.heic"
                                                      << "images";
    QTest::newRow("text of an image") << Reader::text << "text.png"
                                      << "c.png"
                                      << "images";
    QTest::newRow("text of a PDF") << Reader::text << "text.pdf"
                                   << "c.pdf"
                                   << "documents";
    QTest::newRow("text of a scanned PDF") << Reader::text << "scanned.pdf"
                                           << "d.pdf"
                                           << "documents";
    QTest::newRow("plain text") << Reader::text << "utf8.txt"
                                << "c.txt"
                                << "documents";
    QTest::newRow("helper's text") << Reader::helperText << "text.pdf"
                                   << "e.pdf"
                                   << "documents";
    QTest::newRow("image size") << Reader::media << "rotated.jpg"
                                << "f.jpg"
                                << "images";
    QTest::newRow("size of a HEIC") << Reader::media << "heic"
                                    << "f.heic"
                                    << "images";
    QTest::newRow("video length") << Reader::media << "plain.mp4"
                                  << "f.mp4"
                                  << "videos";
    QTest::newRow("audio length") << Reader::media << "tone.wav"
                                  << "f.wav"
                                  << "music";
    QTest::newRow("page count") << Reader::media << "text.pdf"
                                << "f.pdf"
                                << "documents";
    QTest::newRow("helper's media") << Reader::helperMedia << "plain.mp4"
                                    << "g.mp4"
                                    << "videos";
    // The name has no dot, so the extension is empty and the category can only come from the
    // file's content.
    QTest::newRow("kind told by content") << Reader::kindByContent << "text.png"
                                          << "no-extension"
                                          << "images";
    // The path is a folder named Maps.app, giving the extension "app".
    QTest::newRow("size of a package") << Reader::packageSize << "package"
                                       << "Maps.app"
                                       << "apps";
}

void QuietReadsTest::readersLeaveAccessTimes()
{
    QFETCH(Reader, reader);
    QFETCH(QString, fixture);
    QFETCH(QString, name);
    QFETCH(QString, category);

    const std::string path = dir_.filePath(name).toStdString();
    // Builds a bundle folder with one file inside; the folder's own access time is what is
    // compared.
    if (fixture == "package") {
        // An application bundle: the clean-up rules read the folder's own access time.
        QVERIFY(QDir().mkpath(QString::fromStdString(path + "/Contents/MacOS")));
        QVERIFY(QFile::copy(QString::fromStdString(data + "/utf8.txt"),
            QString::fromStdString(path + "/Contents/MacOS/Maps")));
    } else if (fixture == "heic") {
        if (!fixtures::writeHeic(
                QImage(QString::fromStdString(data + "/text.png")), path, heif_orientation_normal))
            QSKIP("no HEVC encoder available");
    } else {
        QVERIFY(QFile::copy(
            QString::fromStdString(data) + "/" + fixture, QString::fromStdString(path)));
    }
    // Backdated after the copy, because copying gives the new file current times.
    QVERIFY(setOldTimes(path));
    const timespec before = accessTime(path);

    // section('.', -1) takes the text after the last dot: "a.jpg" gives "jpg", and a name without
    // a dot gives "".
    const std::string extension = name.contains('.') ? name.section('.', -1).toStdString() : "";
    const ExtractionTarget file = fixtures::target(path, category.toStdString(), extension);
    ExtractClient::Options options;
    // The helper program's path from the build; only the helper rows use these options.
    options.program = AMBREL_EXTRACT_HELPER;
    // Each row must find a value, so a reader that gave up before reading cannot pass by leaving
    // the time alone.
    bool found = false;
    switch (reader) {
    case Reader::text:
        found = ContentExtractor::text(file, nullptr).has_value();
        break;
    case Reader::media:
        found = MediaMetadataReader::read(file).has_value();
        break;
    case Reader::print:
        found = FeaturePrintMaker::ofFile(path).has_value();
        break;
    case Reader::helperText:
        found = ExtractClient(options).content(file).value.has_value();
        break;
    case Reader::helperMedia:
        found = ExtractClient(options).media(file).value.has_value();
        break;
    case Reader::helperPrint:
        found = ExtractClient(options).featurePrint(file).value.has_value();
        break;
    case Reader::packageSize:
        // The package counts as read when a positive allocated size is reported for the bundle
        // folder.
        found = MetadataReader::allocatedSize(path) > 0;
        break;
    case Reader::kindByContent: {
        const auto record = MetadataReader::readFetchingValues(path);
        // Found only if the kind read from the content matches the row's category.
        found = record && record->category.rawValue() == category.toStdString();
        break;
    }
    }
    QVERIFY(found);
    const timespec after = accessTime(path);
    // On failure the message gives how far the access time moved, in whole seconds.
    QVERIFY2(sameTime(before, after),
        qPrintable(QStringLiteral("access time moved by %1 s").arg(after.tv_sec - before.tv_sec)));
}

// Runs with a QCoreApplication; the moc include is needed because the Q_OBJECT class is in this
// .cpp file.
QTEST_GUILESS_MAIN(QuietReadsTest)
#include "QuietReadsTest.moc"
