/*
 * Checks FileCategory::classify on hand-written type descriptions, on the types the installed
 * shared MIME database detects from file names, and on missing, malformed and oversized input. It
 * then checks package-folder extensions, the fixed type lists, identifier lookup, type conformance
 * and raw-string round trips. Each *_data slot fills named columns that the slot of the same name
 * reads back with QFETCH, once per row, so a column's name and type must match in both.
 * Q_DECLARE_METATYPE and the toString overload let FileCategory sit in a test column and print
 * itself when a comparison fails.
 */
#include "core/FileCategory.h"

#include <QMimeDatabase>
#include <QTest>

using namespace ambrel;

// Without this, QTest::addColumn<FileCategory> does not compile, because every column type must be
// known to the meta-type system.
Q_DECLARE_METATYPE(ambrel::FileCategory)

namespace ambrel {
// Lets failed comparisons print the category.
char* toString(const FileCategory& category)
{
    // QTest frees the returned string with delete[], so it is copied with qstrdup rather than
    // returned from the temporary std::string.
    return qstrdup(std::string(category.rawValue()).c_str());
}
} // namespace ambrel

namespace {

// Example: "text/x-c++src<text/x-csrc<text/plain" gives the name "text/x-c++src" and the ancestors
// "text/x-csrc" then "text/plain", in that order. A description without '<' gives no ancestors,
// and the empty description gives the empty name with no ancestors, as the "empty name" row needs.
ContentType typeFrom(const QString& description)
{
    // "name<ancestor<ancestor": a MIME name and its ancestors as shared-mime-info lists them.
    const QStringList parts = description.split(QLatin1Char('<'));
    std::vector<std::string> ancestors;
    for (qsizetype i = 1; i < parts.size(); ++i)
        ancestors.push_back(parts[i].toStdString());
    return ContentType(parts.first().toStdString(), std::move(ancestors));
}

} // namespace

class FileCategoryTest : public QObject {
    Q_OBJECT

private slots:
    void classify_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<FileCategory>("expected");

        // The tag names the row in test output. The type goes through QString::fromUtf8, so
        // invalid bytes, as in the "non-utf-8 name" row, reach the classifier as replacement
        // characters; classifyNonUtf8Bytes covers the raw bytes.
        const auto row = [](const char* tag, const char* type, FileCategory expected) {
            QTest::newRow(tag) << QString::fromUtf8(type) << expected;
        };
        // Applications: launchers, AppImages (which also inherit a disk image) and bundles.
        row("desktop launcher", "application/x-desktop<text/plain", FileCategory::apps);
        // Inheriting from an executable or a disk image must not pull an AppImage into other or
        // archives: the application rule has to win over both.
        row("appimage",
            "application/vnd.appimage<application/x-executable<application/vnd.squashfs",
            FileCategory::apps);
        row("iso appimage",
            "application/x-iso9660-appimage<application/x-executable<application/x-cd-image",
            FileCategory::apps);
        row("application bundle", "com.apple.application-bundle", FileCategory::apps);
        row("application identifier", "com.apple.application", FileCategory::apps);
        // A plain executable ancestor or name alone is not enough for apps; compare the "windows
        // executable, newer name" row, which shares this ancestor yet expects archives.
        row("elf executable is no app", "application/x-executable", FileCategory::other);
        // Media by top-level type, whatever the subtype.
        row("png", "image/png", FileCategory::images);
        // The top-level "image/" part decides before the xml ancestor, which on its own would give
        // other.
        row("svg is an image before xml", "image/svg+xml<application/xml", FileCategory::images);
        row("movie", "video/quicktime", FileCategory::videos);
        row("video", "video/mp4", FileCategory::videos);
        // Shows that videos does not come only from the "video/" top-level type: this name is
        // under "application/".
        row("realmedia movie", "application/vnd.rn-realmedia", FileCategory::videos);
        row("audio", "audio/mpeg", FileCategory::music);
        // Archives, disk images and installers.
        row("zip", "application/zip", FileCategory::archives);
        row("gzip tar", "application/x-compressed-tar<application/gzip", FileCategory::archives);
        row("7z", "application/x-7z-compressed", FileCategory::archives);
        row("rar", "application/vnd.rar", FileCategory::archives);
        row("dmg", "application/x-apple-diskimage", FileCategory::archives);
        row("iso", "application/x-cd-image<application/x-raw-disk-image", FileCategory::archives);
        row("installer package", "com.apple.installer-package-archive", FileCategory::archives);
        row("installer meta-package", "com.apple.installer-meta-package", FileCategory::archives);
        row("deb", "application/vnd.debian.binary-package", FileCategory::archives);
        row("rpm", "application/x-rpm", FileCategory::archives);
        row("flatpak", "application/vnd.flatpak", FileCategory::archives);
        // The installer rule must run before the plain-text document rule, or this text/plain
        // ancestor would make it a document.
        row("flatpakref is text yet an installer", "application/vnd.flatpak.ref<text/plain",
            FileCategory::archives);
        row("snap", "application/vnd.snap<application/vnd.squashfs", FileCategory::archives);
        row("self-extracting installer", "application/x-makeself", FileCategory::archives);
        row("windows executable", "application/x-ms-dos-executable", FileCategory::archives);
        row("windows executable, newer name", "application/x-msdownload<application/x-executable",
            FileCategory::archives);
        row("windows installer package", "application/x-msi<application/x-ole-storage",
            FileCategory::archives);
        // Same name as the "appimage" row but without the squashfs ancestor, so the apps result
        // cannot depend on that ancestor.
        row("appimage stays an application", "application/vnd.appimage<application/x-executable",
            FileCategory::apps);
        // Zip-based documents are documents, not archives.
        row("docx",
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document"
            "<application/zip",
            FileCategory::documents);
        row("xlsx",
            "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"
            "<application/zip",
            FileCategory::documents);
        row("pptx",
            "application/vnd.openxmlformats-officedocument.presentationml.presentation"
            "<application/zip",
            FileCategory::documents);
        row("odt", "application/vnd.oasis.opendocument.text<application/zip",
            FileCategory::documents);
        row("epub", "application/epub+zip<application/zip", FileCategory::documents);
        row("zip-based unknown format", "application/x-something<application/zip",
            FileCategory::other);
        // Code and data are never documents, even as plain text.
        row("c source", "text/x-csrc<text/plain", FileCategory::other);
        // Matched through its "text/x-csrc" ancestor as well as its own name.
        row("c++ source", "text/x-c++src<text/x-csrc<text/plain", FileCategory::other);
        row("python script", "text/x-python3<text/x-python<application/x-executable<text/plain",
            FileCategory::other);
        row("shell script", "application/x-shellscript<application/x-executable<text/plain",
            FileCategory::other);
        row("json", "application/json<application/javascript<text/plain", FileCategory::other);
        row("json-ld", "application/ld+json<application/json", FileCategory::other);
        row("xml", "application/xml<text/plain", FileCategory::other);
        row("property list", "com.apple.property-list", FileCategory::other);
        row("yaml", "application/x-yaml<text/plain", FileCategory::other);
        row("html", "text/html<text/plain", FileCategory::other);
        row("log", "text/x-log<text/plain", FileCategory::other);
        // Documents.
        row("plain text", "text/plain", FileCategory::documents);
        row("markdown", "text/markdown<text/plain", FileCategory::documents);
        row("rtf", "application/rtf<text/plain", FileCategory::documents);
        // Apple identifiers with no ancestors are listed by name in the document types.
        row("rtfd", "com.apple.rtfd", FileCategory::documents);
        row("flat rtfd", "com.apple.flat-rtfd", FileCategory::documents);
        row("pdf", "application/pdf", FileCategory::documents);
        row("presentation", "application/vnd.oasis.opendocument.presentation<application/zip",
            FileCategory::documents);
        row("keynote package", "com.apple.iwork.keynote.key", FileCategory::documents);
        row("spreadsheet", "application/vnd.ms-excel", FileCategory::documents);
        row("word doc", "application/msword", FileCategory::documents);
        row("word identifier", "org.openxmlformats.wordprocessingml.document",
            FileCategory::documents);
        row("doc identifier", "com.microsoft.word.doc", FileCategory::documents);
        row("pages file", "application/vnd.apple.pages<application/zip", FileCategory::documents);
        row("pages sff identifier", "com.apple.iwork.pages.sffpages", FileCategory::documents);
        row("pages package identifier", "com.apple.iwork.pages.pages", FileCategory::documents);
        row("opendocument text identifier", "org.oasis-open.opendocument.text",
            FileCategory::documents);
        // Nothing listed.
        row("font", "font/ttf", FileCategory::other);
        row("generic data", "application/octet-stream", FileCategory::other);
        // An empty name, a name with no slash and names outside every list all expect other.
        row("empty name", "", FileCategory::other);
        row("non-utf-8 name", "\xff\xfe/\x80", FileCategory::other);
        // A top-level word without its slash must not match "image/".
        row("bare top-level word", "image", FileCategory::other);
    }

    // Runs once per row of classify_data, building the ContentType through typeFrom.
    void classify()
    {
        QFETCH(QString, type);
        QFETCH(FileCategory, expected);
        QCOMPARE(FileCategory::classify(typeFrom(type)), expected);
    }

    // The table against the installed shared MIME database, with the names and ancestors it
    // really gives for these file names.
    void classifyDetectedTypes_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<FileCategory>("expected");
        QTest::newRow("photo.png")
            << QStringLiteral("photo.png") << FileCategory(FileCategory::images);
        QTest::newRow("drawing.svg")
            << QStringLiteral("drawing.svg") << FileCategory(FileCategory::images);
        QTest::newRow("photo.heic")
            << QStringLiteral("photo.heic") << FileCategory(FileCategory::images);
        QTest::newRow("layers.psd")
            << QStringLiteral("layers.psd") << FileCategory(FileCategory::images);
        QTest::newRow("clip.mp4") << QStringLiteral("clip.mp4")
                                  << FileCategory(FileCategory::videos);
        QTest::newRow("clip.mov") << QStringLiteral("clip.mov")
                                  << FileCategory(FileCategory::videos);
        QTest::newRow("film.mkv") << QStringLiteral("film.mkv")
                                  << FileCategory(FileCategory::videos);
        QTest::newRow("clip.webm")
            << QStringLiteral("clip.webm") << FileCategory(FileCategory::videos);
        QTest::newRow("song.mp3") << QStringLiteral("song.mp3")
                                  << FileCategory(FileCategory::music);
        QTest::newRow("song.flac")
            << QStringLiteral("song.flac") << FileCategory(FileCategory::music);
        QTest::newRow("voice.m4a")
            << QStringLiteral("voice.m4a") << FileCategory(FileCategory::music);
        QTest::newRow("song.ogg") << QStringLiteral("song.ogg")
                                  << FileCategory(FileCategory::music);
        QTest::newRow("a.zip") << QStringLiteral("a.zip") << FileCategory(FileCategory::archives);
        QTest::newRow("a.tar.gz") << QStringLiteral("a.tar.gz")
                                  << FileCategory(FileCategory::archives);
        QTest::newRow("a.tar.xz") << QStringLiteral("a.tar.xz")
                                  << FileCategory(FileCategory::archives);
        QTest::newRow("a.tar.zst")
            << QStringLiteral("a.tar.zst") << FileCategory(FileCategory::archives);
        QTest::newRow("a.7z") << QStringLiteral("a.7z") << FileCategory(FileCategory::archives);
        QTest::newRow("a.rar") << QStringLiteral("a.rar") << FileCategory(FileCategory::archives);
        QTest::newRow("disk.dmg") << QStringLiteral("disk.dmg")
                                  << FileCategory(FileCategory::archives);
        QTest::newRow("disk.iso") << QStringLiteral("disk.iso")
                                  << FileCategory(FileCategory::archives);
        QTest::newRow("setup.pkg")
            << QStringLiteral("setup.pkg") << FileCategory(FileCategory::archives);
        QTest::newRow("tool.deb") << QStringLiteral("tool.deb")
                                  << FileCategory(FileCategory::archives);
        QTest::newRow("tool.rpm") << QStringLiteral("tool.rpm")
                                  << FileCategory(FileCategory::archives);
        QTest::newRow("tool.flatpak")
            << QStringLiteral("tool.flatpak") << FileCategory(FileCategory::archives);
        QTest::newRow("tool.flatpakref")
            << QStringLiteral("tool.flatpakref") << FileCategory(FileCategory::archives);
        QTest::newRow("tool.snap")
            << QStringLiteral("tool.snap") << FileCategory(FileCategory::archives);
        // The extension is in mixed case here, unlike the other rows.
        QTest::newRow("Tool.AppImage")
            << QStringLiteral("Tool.AppImage") << FileCategory(FileCategory::apps);
        QTest::newRow("tool.desktop")
            << QStringLiteral("tool.desktop") << FileCategory(FileCategory::apps);
        QTest::newRow("a.docx") << QStringLiteral("a.docx")
                                << FileCategory(FileCategory::documents);
        QTest::newRow("a.xlsx") << QStringLiteral("a.xlsx")
                                << FileCategory(FileCategory::documents);
        QTest::newRow("a.pptx") << QStringLiteral("a.pptx")
                                << FileCategory(FileCategory::documents);
        QTest::newRow("a.odt") << QStringLiteral("a.odt") << FileCategory(FileCategory::documents);
        QTest::newRow("a.ods") << QStringLiteral("a.ods") << FileCategory(FileCategory::documents);
        QTest::newRow("a.odp") << QStringLiteral("a.odp") << FileCategory(FileCategory::documents);
        QTest::newRow("book.epub")
            << QStringLiteral("book.epub") << FileCategory(FileCategory::documents);
        QTest::newRow("a.doc") << QStringLiteral("a.doc") << FileCategory(FileCategory::documents);
        QTest::newRow("a.xls") << QStringLiteral("a.xls") << FileCategory(FileCategory::documents);
        QTest::newRow("a.ppt") << QStringLiteral("a.ppt") << FileCategory(FileCategory::documents);
        QTest::newRow("a.pdf") << QStringLiteral("a.pdf") << FileCategory(FileCategory::documents);
        QTest::newRow("a.rtf") << QStringLiteral("a.rtf") << FileCategory(FileCategory::documents);
        QTest::newRow("notes.txt")
            << QStringLiteral("notes.txt") << FileCategory(FileCategory::documents);
        QTest::newRow("notes.md") << QStringLiteral("notes.md")
                                  << FileCategory(FileCategory::documents);
        QTest::newRow("table.csv")
            << QStringLiteral("table.csv") << FileCategory(FileCategory::documents);
        QTest::newRow("a.pages") << QStringLiteral("a.pages")
                                 << FileCategory(FileCategory::documents);
        QTest::newRow("a.key") << QStringLiteral("a.key") << FileCategory(FileCategory::documents);
        QTest::newRow("a.numbers")
            << QStringLiteral("a.numbers") << FileCategory(FileCategory::documents);
        QTest::newRow("main.c") << QStringLiteral("main.c") << FileCategory(FileCategory::other);
        QTest::newRow("main.cpp") << QStringLiteral("main.cpp")
                                  << FileCategory(FileCategory::other);
        QTest::newRow("main.h") << QStringLiteral("main.h") << FileCategory(FileCategory::other);
        QTest::newRow("tool.py") << QStringLiteral("tool.py") << FileCategory(FileCategory::other);
        QTest::newRow("run.sh") << QStringLiteral("run.sh") << FileCategory(FileCategory::other);
        QTest::newRow("app.js") << QStringLiteral("app.js") << FileCategory(FileCategory::other);
        QTest::newRow("data.json")
            << QStringLiteral("data.json") << FileCategory(FileCategory::other);
        QTest::newRow("data.xml") << QStringLiteral("data.xml")
                                  << FileCategory(FileCategory::other);
        QTest::newRow("conf.yaml")
            << QStringLiteral("conf.yaml") << FileCategory(FileCategory::other);
        QTest::newRow("page.html")
            << QStringLiteral("page.html") << FileCategory(FileCategory::other);
        QTest::newRow("server.log")
            << QStringLiteral("server.log") << FileCategory(FileCategory::other);
        QTest::newRow("query.sql")
            << QStringLiteral("query.sql") << FileCategory(FileCategory::other);
        QTest::newRow("Main.java")
            << QStringLiteral("Main.java") << FileCategory(FileCategory::other);
        QTest::newRow("style.css")
            << QStringLiteral("style.css") << FileCategory(FileCategory::other);
        QTest::newRow("font.ttf") << QStringLiteral("font.ttf")
                                  << FileCategory(FileCategory::other);
        QTest::newRow("blob.bin") << QStringLiteral("blob.bin")
                                  << FileCategory(FileCategory::other);
        // A Java archive is zip-based yet expects other, like the "zip-based unknown format" row.
        QTest::newRow("lib.jar") << QStringLiteral("lib.jar") << FileCategory(FileCategory::other);
        // Downloaded to be run once: an installer, like a .deb.
        QTest::newRow("setup.exe")
            << QStringLiteral("setup.exe") << FileCategory(FileCategory::archives);
    }

    void classifyDetectedTypes()
    {
        QFETCH(QString, fileName);
        QFETCH(FileCategory, expected);
        // MatchExtension looks only at the file name, so none of these files has to exist on disk.
        const QMimeType mime
            = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
        std::vector<std::string> ancestors;
        // allAncestors gives the whole inheritance chain, not only the direct parents, which is
        // the shape the hand-written rows imitate.
        for (const QString& ancestor : mime.allAncestors())
            ancestors.push_back(ancestor.toStdString());
        const ContentType type(mime.name().toStdString(), std::move(ancestors));
        QCOMPARE(FileCategory::classify(type), expected);
    }

    void classifyWithoutType()
    {
        // A missing type expects other rather than an error.
        QCOMPARE(FileCategory::classify(std::nullopt), FileCategory::other);
    }

    void classifyNonUtf8Bytes()
    {
        // The length 8 is passed explicitly so the name keeps all of its bytes. Although it starts
        // with "text/", it neither is nor inherits text/plain, and it expects other.
        const ContentType type(std::string("text/\xc3\x28\xff", 8), {std::string("\x80\x81")});
        QCOMPARE(FileCategory::classify(type), FileCategory::other);
    }

    void hugeNames()
    {
        // 100 * 1024 gives a 102400-character subtype; the "image/" prefix still decides, and the
        // ancestor made only of slashes must not disturb that.
        const std::string name = "image/" + std::string(100 * 1024, 'x');
        QCOMPARE(FileCategory::classify(ContentType(name, {std::string(100 * 1024, '/')})),
            FileCategory::images);
        // withIdentifier expects a name of this length with an "image/" prefix to be accepted.
        QVERIFY(ContentType::withIdentifier(name));
        QVERIFY(!ContentType::packageType(std::string(100 * 1024, '\xff')));
        QVERIFY(!FileCategory::fromRawValue(std::string(100 * 1024, 'a')));
    }

    // Maps the extension of a package folder to the category its type must classify as.
    void packageFolders_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<FileCategory>("expected");
        QTest::newRow("app") << "app" << FileCategory(FileCategory::apps);
        // The lookup must ignore case: "APP" expects the same result as "app".
        QTest::newRow("app upper case") << "APP" << FileCategory(FileCategory::apps);
        QTest::newRow("rtfd") << "rtfd" << FileCategory(FileCategory::documents);
        QTest::newRow("pages") << "pages" << FileCategory(FileCategory::documents);
        QTest::newRow("key") << "key" << FileCategory(FileCategory::documents);
        QTest::newRow("numbers") << "numbers" << FileCategory(FileCategory::documents);
        QTest::newRow("mpkg") << "mpkg" << FileCategory(FileCategory::archives);
        // A known package extension can still classify as other.
        QTest::newRow("photos library") << "photoslibrary" << FileCategory(FileCategory::other);
    }

    void packageFolders()
    {
        QFETCH(QString, extension);
        QFETCH(FileCategory, expected);
        // packageType returns an optional; QVERIFY fails the row if the extension is unknown,
        // before the optional reaches classify.
        const auto type = ContentType::packageType(extension.toStdString());
        QVERIFY(type);
        QCOMPARE(FileCategory::classify(type), expected);
    }

    void unknownPackageExtension()
    {
        // "zip" names a plain file, not a package folder, so it has no package type; the empty
        // extension has none either.
        QVERIFY(!ContentType::packageType("zip"));
        QVERIFY(!ContentType::packageType(""));
    }

    // Pins the sizes of the fixed lists and the positions of some entries, so adding, removing or
    // reordering an entry in a list means updating these numbers.
    void typeLists()
    {
        QCOMPARE(FileCategory::installerPackageTypes().size(), size_t(11));
        QCOMPARE(FileCategory::installerPackageTypes()[0].name(),
            std::string("com.apple.installer-package-archive"));
        QCOMPARE(FileCategory::installerPackageTypes()[1].name(),
            std::string("com.apple.installer-meta-package"));
        QCOMPARE(FileCategory::codeAndDataTypes().size(), size_t(9));
        QCOMPARE(FileCategory::documentTypes().size(), size_t(13));
        // Index 8 of the 13 document types must be this identifier, so the list's order is part of
        // what is tested.
        QCOMPARE(FileCategory::documentTypes()[8].name(),
            std::string("org.openxmlformats.wordprocessingml.document"));
    }

    void identifiers()
    {
        QVERIFY(ContentType::withIdentifier("com.apple.installer-package-archive"));
        QVERIFY(ContentType::withIdentifier("image/png"));
        QVERIFY(!ContentType::withIdentifier("com.example.unknown"));
        QVERIFY(!ContentType::withIdentifier(""));
        QVERIFY(!ContentType::withIdentifier("image/*"));
    }

    void conformance()
    {
        // A type conforms to itself and to what it inherits from.
        const ContentType cpp("text/x-c++src", {"text/x-csrc", "text/plain"});
        // Conformance is reflexive, holds through the listed ancestors and through the named
        // types, and does not run backwards from a parent to a child.
        QVERIFY(cpp.conformsTo(cpp));
        QVERIFY(cpp.conformsTo(ContentType("text/plain")));
        QVERIFY(cpp.conformsTo(ContentType::sourceCode()));
        QVERIFY(cpp.conformsTo(ContentType::plainText()));
        QVERIFY(!ContentType("text/plain").conformsTo(cpp));
        // Named types nest: a shell script is a script and source code.
        const ContentType shell("application/x-shellscript");
        QVERIFY(shell.conformsTo(ContentType::script()));
        QVERIFY(shell.conformsTo(ContentType::sourceCode()));
        // Video conforms to movie but not the other way, as the check that follows expects.
        QVERIFY(ContentType::video().conformsTo(ContentType::movie()));
        QVERIFY(ContentType::applicationBundle().conformsTo(ContentType::application()));
        QVERIFY(!ContentType::movie().conformsTo(ContentType::video()));
    }

    // Parsing is exact: wrong case, an empty string or a trailing space gives no category.
    void rawStrings_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("valid");
        // For invalid rows the expected column is filled but never read, because rawStrings
        // compares it only when valid is true.
        QTest::addColumn<FileCategory>("expected");
        QTest::newRow("images") << "images" << true << FileCategory(FileCategory::images);
        QTest::newRow("other") << "other" << true << FileCategory(FileCategory::other);
        QTest::newRow("title") << "Images" << false << FileCategory(FileCategory::other);
        QTest::newRow("upper") << "APPS" << false << FileCategory(FileCategory::other);
        QTest::newRow("empty") << "" << false << FileCategory(FileCategory::other);
        QTest::newRow("trailing space") << "music " << false << FileCategory(FileCategory::other);
    }

    void rawStrings()
    {
        QFETCH(QString, raw);
        QFETCH(bool, valid);
        QFETCH(FileCategory, expected);
        const auto category = FileCategory::fromRawValue(raw.toStdString());
        QCOMPARE(category.has_value(), valid);
        if (valid)
            QCOMPARE(*category, expected);
    }

    // allCases must be in this order, with lowercase raw values and capitalized titles, and each
    // raw value must parse back to the same case.
    void casesAndTitles()
    {
        const std::vector<std::string> raws {
            "images", "videos", "music", "documents", "archives", "apps", "other"};
        const std::vector<std::string> titles {
            "Images", "Videos", "Music", "Documents", "Archives", "Apps", "Other"};
        QCOMPARE(FileCategory::allCases().size(), size_t(7));
        for (size_t i = 0; i < raws.size(); ++i) {
            const FileCategory category = FileCategory::allCases()[i];
            QCOMPARE(std::string(category.rawValue()), raws[i]);
            QCOMPARE(std::string(category.title()), titles[i]);
            QCOMPARE(FileCategory::fromRawValue(raws[i]), std::optional(category));
        }
        const auto browsable = FileCategory::browsableCases();
        QCOMPARE(browsable.size(), size_t(6));
        // The browsable cases are the first six of allCases, which leaves out other.
        QVERIFY(std::ranges::equal(browsable, FileCategory::allCases().first(6)));
        // Hashes must agree for equal categories however they were made.
        QCOMPARE(std::hash<FileCategory>()(FileCategory::music),
            std::hash<FileCategory>()(*FileCategory::fromRawValue("music")));
    }
};

// Runs without a GUI application. The .moc include is needed because the Q_OBJECT class is defined
// in this .cpp file.
QTEST_GUILESS_MAIN(FileCategoryTest)
#include "FileCategoryTest.moc"
