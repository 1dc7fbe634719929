// Which items become records, and with which category, dates, screenshot flag and source.
#include "index/platform/MetadataReader.h"

#include "index/platform/tests/TreeFixture.h"

#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/xattr.h>

using namespace ambrel;
using namespace ambrel::test;

namespace {

// `size` bytes of filler with the transport-stream sync byte at the given offsets.
std::string withSyncBytes(std::size_t size, std::initializer_list<std::size_t> offsets)
{
    // Filler bytes of 0x01 make sure only the given offsets hold the sync byte.
    std::string bytes(size, '\x01');
    for (const std::size_t offset : offsets)
        bytes[offset] = '\x47';
    return bytes;
}

} // namespace

// Every test writes under its own subfolder or file name of the one temporary folder shared for
// the whole run.
class MetadataReaderTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::string base;

private slots:
    void initTestCase() { base = dir.path().toStdString(); }

    // Only the regular file yields a record; a link to it, a folder, a FIFO and a missing path
    // yield none.
    void itemsWithoutRecords()
    {
        QVERIFY(writeFile(base + "/plain/file.txt", "text"));
        QVERIFY(symlink((base + "/plain/file.txt").c_str(), (base + "/link.txt").c_str()) == 0);
        QVERIFY(mkfifo((base + "/pipe").c_str(), 0644) == 0);
        QVERIFY(!MetadataReader::readFetchingValues(base + "/link.txt"));
        QVERIFY(!MetadataReader::readFetchingValues(base + "/plain"));
        QVERIFY(!MetadataReader::readFetchingValues(base + "/pipe"));
        QVERIFY(!MetadataReader::readFetchingValues(base + "/missing"));
        QVERIFY(MetadataReader::readFetchingValues(base + "/plain/file.txt"));
    }

    // The trailing slash is dropped from the stored path. The package counts as one file of
    // category apps, and its reported size stays 0.
    void packageIsOneFile()
    {
        QVERIFY(writeFile(base + "/Tool.app/Contents/Info.plist", std::string(5000, 'x')));
        const auto record = MetadataReader::readFetchingValues(base + "/Tool.app/");
        QVERIFY(record);
        QCOMPARE(record->path, base + "/Tool.app");
        QCOMPARE(record->category, FileCategory(FileCategory::apps));
        QCOMPARE(record->size, std::int64_t(0));
        QCOMPARE(record->fileExtension, std::string("app"));
        // allocatedSize looks inside the package, so the 5000-byte plist gives a nonzero disk use
        // even though size is 0.
        QVERIFY(MetadataReader::allocatedSize(base + "/Tool.app") >= 4096);
    }

    void allocatedSizeOfAWidePackage()
    {
        // Far more subfolders than the process may hold open at once.
        const std::string package = base + "/Wide.app";
        // 300 folders, each holding one file, under Contents.
        for (int i = 0; i < 300; ++i)
            QVERIFY(writeFile(package + "/Contents/" + std::to_string(i) + "/f", "x"));
        const std::int64_t expected = MetadataReader::allocatedSize(package);
        QVERIFY(expected > 0);
        rlimit limit {};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &limit), 0);
        rlimit lowered = limit;
        // 64 descriptors is far below the 300 folders, so the walk must not hold one open per
        // folder.
        lowered.rlim_cur = 64;
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &lowered), 0);
        const std::int64_t measured = MetadataReader::allocatedSize(package);
        // The limit is restored before comparing, so a failing QCOMPARE cannot leave the rest of
        // the run limited.
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &limit), 0);
        QCOMPARE(measured, expected);
    }

    void category_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("extension");
        // Converts the std::string built by withSyncBytes into the QByteArray column.
        const auto bytes = [](const std::string& text) { return QByteArray::fromStdString(text); };
        QTest::newRow("transport stream, upper-case extension")
            << "clip.TS" << bytes(withSyncBytes(580, {0, 188, 376})) << "videos"
            << "ts";
        // The same pattern shifted: offsets 4, 196 and 388, with 192 bytes between them.
        QTest::newRow("timestamped transport stream")
            << "clip.mts" << bytes(withSyncBytes(580, {4, 196, 388})) << "videos"
            << "mts";
        // Only offsets 0 and 188 are set in 300 bytes, and the row name says a third would lie
        // beyond the bytes read. The file still counts as videos.
        QTest::newRow("short stream, third offset beyond the bytes read")
            << "short.ts" << bytes(withSyncBytes(300, {0, 188})) << "videos"
            << "ts";
        // A 150-byte file with one sync byte is not taken for a video, despite its extension.
        QTest::newRow("150 bytes") << "tiny.ts" << bytes(withSyncBytes(150, {0})) << "other"
                                   << "ts";
        // The same "ts" extension with text contents is classed other, so the contents decide, not
        // the extension.
        QTest::newRow("TypeScript source")
            << "app.ts" << bytes("export const x = 1;\n" + std::string(600, ' ')) << "other"
            << "ts";
        QTest::newRow("photo") << "photo.JPG" << bytes("\xff\xd8\xff\xe0") << "images"
                               << "jpg";
        QTest::newRow("text by content, no extension")
            << "README" << bytes("plain words\n") << "documents"
            << "";
        // The extension is lower-cased beyond ASCII too, while the category comes from the text
        // contents.
        QTest::newRow("extension lower-cased in any script")
            << QString::fromUtf8("отчёт.ДОК") << bytes("plain words\n") << "documents"
            << QString::fromUtf8("док");
        QTest::newRow("self-extracting installer, a script by its bytes")
            << "driver-550.run" << bytes("#!/bin/sh\n# This script was generated\n") << "archives"
            << "run";
        QTest::newRow("windows installer") << "setup.exe" << bytes("MZ\x90") << "archives"
                                           << "exe";
        QTest::newRow("windows installer package")
            << "setup.msi" << bytes("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1") << "archives"
            << "msi";
        QTest::newRow("an AppImage stays an application") << "tool.AppImage"
                                                          << bytes("\x7f"
                                                                   "ELF")
                                                          << "apps"
                                                          << "appimage";
        // Only the last dot-separated part is kept as the extension: "gz", not "tar.gz".
        QTest::newRow("archive.tar.gz") << "archive.tar.gz" << bytes("\x1f\x8b") << "archives"
                                        << "gz";
    }

    void category()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, category);
        QFETCH(QString, extension);
        const std::string path = base + "/category/" + name.toStdString();
        QVERIFY(writeFile(path, bytes.toStdString()));
        const auto record = MetadataReader::readFetchingValues(path);
        QVERIFY(record);
        QCOMPARE(QString::fromUtf8(record->category.rawValue()), category);
        QCOMPARE(QString::fromStdString(record->fileExtension), extension);
        // size is the exact byte count of the written contents.
        QCOMPARE(record->size, static_cast<std::int64_t>(bytes.size()));
    }

    // Names that end alike but whose types differ by the rest of the name: the second of each
    // pair gets its own type, not the one the first left for that ending.
    void typesOfNamesThatEndAlike_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("whole name") << "notes.txt"
                                    << "CMakeLists.txt";
        QTest::newRow("longer ending") << "y.gz"
                                       << "x.tar.gz";
        QTest::newRow("shorter ending") << "b.tar.gz"
                                        << "a.gz";
        QTest::newRow("beginning") << "doc.md"
                                   << "README.md";
        QTest::newRow("beginning and any ending") << "rules.am"
                                                  << "Makefile.am";
        QTest::newRow("other case") << "paper.pdf"
                                    << "PAPER.PDF";
        QTest::newRow("backup") << "report.txt"
                                << "report.txt~";
        QTest::newRow("library version") << "libfoo.so"
                                         << "libfoo.so.6";
        QTest::newRow("manual page") << "page.1"
                                     << "intro.1";
        QTest::newRow("letters beyond ASCII") << "photo.jpg" << QString::fromUtf8("zdjęcie.jpg");
        QTest::newRow("hidden file") << ".profile"
                                     << ".bashrc";
        QTest::newRow("no dot") << "core"
                                << "notes";
    }

    void typesOfNamesThatEndAlike()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        // The expected type is worked out independently: by name first, then by contents when the
        // name gives only the default type.
        const QMimeDatabase database;
        const QByteArray bytes("plain words\n");
        // Both names are read in turn; the second must not inherit a type cached for the shared
        // ending by the first.
        for (const QString& name : {first, second}) {
            const std::string path = base + "/endings/" + name.toStdString();
            QVERIFY(writeFile(path, bytes.toStdString()));
            QMimeType expected = database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
            if (expected.isDefault())
                expected = database.mimeTypeForData(bytes);
            const auto record = MetadataReader::readFetchingValues(path);
            QVERIFY(record);
            QCOMPARE(QString::fromStdString(record->contentType.value_or("")), expected.name());
        }
    }

    void datesAndSize()
    {
        const std::string path = base + "/dated.pdf";
        QVERIFY(writeFile(path, "%PDF-1.4"));
        // A fractional modification time, with its quarter second, must come back unchanged in
        // modifiedAt.
        QVERIFY(setModified(path, 1600000000.25));
        const auto record = MetadataReader::readFetchingValues(path);
        QVERIFY(record);
        QCOMPARE(record->modifiedAt, 1600000000.25);
        QCOMPARE(record->size, std::int64_t(8));
        QCOMPARE(record->contentType, std::optional<std::string>("application/pdf"));
        // ext4 records a birth time: created and added are when the file arrived on this disk.
        QVERIFY(record->createdAt);
        QCOMPARE(record->addedAt, record->createdAt);
        // The modification time was set to a fixed past instant, while the birth time is when the
        // file was written here, so it is later.
        QVERIFY(*record->createdAt > record->modifiedAt);
        QVERIFY(!record->isCloudOnly);
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");
        QTest::newRow("English") << "Screenshot 2024-05-01 at 10.00.00.png" << true;
        QTest::newRow("GNOME") << "Screenshot from 2024-05-01 10-00-00.png" << true;
        QTest::newRow("Android") << "Screenshot_20240501-100000.png" << true;
        QTest::newRow("Polish") << "Zrzut ekranu 2024-05-01.png" << true;
        QTest::newRow("French, decomposed accent") << "Capture d\u2019e\u0301cran 1.png" << true;
        // A lower-case name is not counted as a screenshot.
        QTest::newRow("lower case") << "screenshot.png" << false;
        // A matching name is still no screenshot when the file is not an image.
        QTest::newRow("not an image") << "Screenshot 2024.pdf" << false;
    }

    void screenshots()
    {
        QFETCH(QString, name);
        QFETCH(bool, expected);
        const std::string path = base + "/shots/" + name.toStdString();
        // Every row writes the same bytes, so only the name decides isScreenshot.
        QVERIFY(writeFile(path, "\x89PNG\r\n\x1a\n"));
        const auto record = MetadataReader::readFetchingValues(path);
        QVERIFY(record);
        QCOMPARE(record->isScreenshot, expected);
    }

    // The referrer is stored without a trailing NUL and the origin with one (size + 1). Both come
    // back as equal strings, with the origin listed first though it was set second.
    void whereFromList()
    {
        const std::string path = base + "/download.zip";
        QVERIFY(writeFile(path, "PK"));
        QVERIFY(MetadataReader::whereFroms(path).empty());
        const std::string origin = "https://files.example.com/get/download.zip";
        const std::string referrer = "https://example.com/page";
        QVERIFY(
            lsetxattr(path.c_str(), "user.xdg.referrer.url", referrer.data(), referrer.size(), 0)
            == 0);
        QVERIFY(lsetxattr(path.c_str(), "user.xdg.origin.url", origin.c_str(), origin.size() + 1, 0)
            == 0);
        QCOMPARE(MetadataReader::whereFroms(path), (std::vector<std::string> {origin, referrer}));
        const auto record = MetadataReader::readFetchingValues(path);
        QVERIFY(record);
        // A where-from attribute marks the record's source as "web", and the origin becomes
        // sourceURL.
        QCOMPARE(record->source, std::optional<std::string>("web"));
        QCOMPARE(record->sourceURL, std::optional<std::string>(origin));
    }

    // The where-from list among other attributes of the file, and names that only begin or end
    // like a where-from attribute.
    void whereFromListAmongOtherAttributes_data()
    {
        QTest::addColumn<QStringList>("attributes"); // name=value, set in this order
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("others only")
            << QStringList {"user.comment=note", "user.xdg.tags=red"} << QStringList {};
        QTest::newRow("referrer among others")
            << QStringList {"user.comment=note", "user.xdg.referrer.url=https://example.com/"}
            << QStringList {"https://example.com/"};
        QTest::newRow("origin after others")
            << QStringList {"user.a=1", "user.b=2", "user.xdg.origin.url=https://a.example/f"}
            << QStringList {"https://a.example/f"};
        // Names that only begin or end like a where-from attribute are not read as one.
        QTest::newRow("longer and shorter names")
            << QStringList {"user.xdg.origin.url.old=https://old.example/",
                   "user.xdg.origin=https://short.example/"}
            << QStringList {};
        QTest::newRow("both, referrer set first")
            << QStringList {"user.xdg.referrer.url=https://r.example/",
                   "user.xdg.origin.url=https://o.example/"}
            << QStringList {"https://o.example/", "https://r.example/"};
        // Longer than a first read takes: measured, then read whole.
        const QString longUrl = "https://long.example/" + QString("a").repeated(3000);
        QTest::newRow("a long origin")
            << QStringList {"user.xdg.origin.url=" + longUrl} << QStringList {longUrl};
        QStringList many;
        for (int i = 0; i < 40; ++i)
            many << QString("user.an-attribute-with-a-long-name-%1=1").arg(i);
        // Forty long attribute names before the referrer make the name list long, and the referrer
        // must still be found after them.
        QTest::newRow("a long list of names")
            << (QStringList(many) << "user.xdg.referrer.url=https://after.example/")
            << QStringList {"https://after.example/"};
    }
    void whereFromListAmongOtherAttributes()
    {
        QFETCH(QStringList, attributes);
        QFETCH(QStringList, expected);
        // A static counter gives every data row a new file, so attributes set by earlier rows
        // never carry over.
        static int files = 0;
        const std::string path = base + "/attributes-" + std::to_string(++files) + ".zip";
        QVERIFY(writeFile(path, "PK"));
        for (const QString& attribute : attributes) {
            // Splits at the first '=' only, so everything after it belongs to the value.
            const auto equals = attribute.indexOf('=');
            const std::string name = attribute.left(equals).toStdString();
            const std::string value = attribute.mid(equals + 1).toStdString();
            // Values are stored without a trailing NUL, the same as the referrer in whereFromList.
            QVERIFY(lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0);
        }
        std::vector<std::string> wanted;
        for (const QString& url : expected)
            wanted.push_back(url.toStdString());
        QCOMPARE(MetadataReader::whereFroms(path), wanted);
    }
};

QTEST_GUILESS_MAIN(MetadataReaderTest)
#include "MetadataReaderTest.moc"
