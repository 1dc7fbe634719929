// The preview window's rules: what each file shows as, stepping through the list, reading a
// text file's beginning, and the record of a URL.

#include "app/model/window/PreviewContent.h"
#include "app/model/tests/ViewValue.h"
#include "app/model/window/PreviewFile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

using namespace ambrel;
using ambrel::test::viewValue;

// Registering these two types lets QTest::addColumn and QFETCH carry them through the data rows;
// without it the columns below would not compile.
Q_DECLARE_METATYPE(ambrel::PreviewKind)
Q_DECLARE_METATYPE(std::optional<std::string>)

namespace {

// Builds a FileRecord under /tmp whose extension is the text after the last dot, so "notes.md"
// gives "md". A name with no dot makes rfind return npos, and npos + 1 wraps to 0, so the whole
// name becomes the extension. With no content type given, the record has none, which the markdown
// row relies on.
FileRecord record(
    const std::string& name, FileCategory category, std::optional<std::string> type = {})
{
    FileRecord file;
    file.path = "/tmp/" + name;
    file.name = name;
    file.fileExtension = name.substr(name.rfind('.') + 1);
    file.category = category;
    file.contentType = std::move(type);
    return file;
}

} // namespace

class PreviewContentTest : public QObject {
    Q_OBJECT

private slots:
    void kinds_data()
    {
        QTest::addColumn<FileRecord>("file");
        QTest::addColumn<PreviewKind>("kind");
        // Photos, videos and PDFs all preview as pictures, even though the PDF's category is
        // documents.
        QTest::newRow("photo") << record("a.jpg", FileCategory::images, "image/jpeg")
                               << PreviewKind::picture;
        QTest::newRow("video") << record("a.mp4", FileCategory::videos, "video/mp4")
                               << PreviewKind::picture;
        QTest::newRow("pdf") << record("a.pdf", FileCategory::documents, "application/pdf")
                             << PreviewKind::picture;
        QTest::newRow("plain text")
            << record("a.txt", FileCategory::documents, "text/plain") << PreviewKind::text;
        // With no content type, previewKind is left with only the category and the "md" extension
        // to decide on, and the row still expects text.
        QTest::newRow("markdown without type")
            << record("notes.md", FileCategory::documents) << PreviewKind::text;
        QTest::newRow("csv") << record("a.csv", FileCategory::documents, "text/csv")
                             << PreviewKind::text;
        // The docx row shares the documents category with the PDF and text rows but expects an
        // icon, so the category alone does not choose the kind.
        QTest::newRow("word document") << record("a.docx", FileCategory::documents,
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document")
                                       << PreviewKind::icon;
        QTest::newRow("song") << record("a.mp3", FileCategory::music, "audio/mpeg")
                              << PreviewKind::icon;
        QTest::newRow("archive") << record("a.zip", FileCategory::archives, "application/zip")
                                 << PreviewKind::icon;
    }

    void kinds()
    {
        QFETCH(FileRecord, file);
        QFETCH(PreviewKind, kind);
        QCOMPARE(previewKind(file), kind);
    }

    // The rows step through the list {"a", "b", "c"}. A step that lands on another entry gives
    // that entry, so "a" + 10 gives "c". A step that would leave the current entry where it is
    // gives nothing, as at either end. A name that is not listed also gives nothing.
    void steps_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("delta");
        QTest::addColumn<std::optional<std::string>>("next");
        using S = std::optional<std::string>;
        QTest::newRow("next") << "b" << 1 << S("c");
        QTest::newRow("previous") << "b" << -1 << S("a");
        QTest::newRow("held at the end") << "c" << 1 << S();
        QTest::newRow("held at the start") << "a" << -1 << S();
        QTest::newRow("far") << "a" << 10 << S("c");
        QTest::newRow("not listed") << "z" << 1 << S();
    }

    void steps()
    {
        QFETCH(QString, current);
        QFETCH(int, delta);
        QFETCH(std::optional<std::string>, next);
        QCOMPARE(previewStep({"a", "b", "c"}, current.toStdString(), delta), next);
        // An empty list gives nothing for every row, whatever the step.
        QCOMPARE(previewStep({}, current.toStdString(), delta), std::optional<std::string>());
    }

    void text()
    {
        QTemporaryDir directory;
        const std::string path = directory.filePath("notes.txt").toStdString();
        // The temporary stream is destroyed at the end of this statement, which closes the file,
        // so the bytes are on disk before readPreviewText opens it.
        std::ofstream(path) << "Grüße\nline two\n";
        QCOMPARE(readPreviewText(path), std::optional<QString>("Grüße\nline two\n"));
        // The limit is counted in bytes. In UTF-8, "G" and "r" take one byte each and "ü" takes
        // two, so 4 bytes end just after "ü". Four characters would have given "Grüß".
        QCOMPARE(readPreviewText(path, 4), std::optional<QString>("Gr\u00FC"));
        // A missing file and a directory both read as nothing rather than as empty text.
        QCOMPARE(readPreviewText(directory.filePath("missing.txt").toStdString()),
            std::optional<QString>());
        QCOMPARE(readPreviewText(directory.path().toStdString()), std::optional<QString>());
    }

    void records()
    {
        // The size of 42 is set so the comparison proves that the listed record itself comes back.
        // A record made from the URL alone would not carry that size.
        FileRecord listed = record("Report Q1.pdf", FileCategory::documents, "application/pdf");
        listed.size = 42;
        const std::vector<FileRecord> list {listed};
        QCOMPARE(previewRecord(listed.url(), {&list}), listed);
        // This URL is not in the list, so a record is made from the URL itself. The "%20" is
        // decoded to a space in both the path and the name, and the extension is lowercased from
        // "TXT" to "txt".
        const FileRecord made = previewRecord("file:///tmp/other%20file.TXT", {&list});
        QCOMPARE(made.path, std::string("/tmp/other file.TXT"));
        QCOMPARE(made.name, std::string("other file.TXT"));
        QCOMPARE(made.fileExtension, std::string("txt"));
        // The made record has no content type, yet its "txt" extension still makes it preview as
        // text.
        QCOMPARE(previewKind(made), PreviewKind::text);
    }

    // The preview file as QML reads it, its thumbnail's values included: shown for the address
    // it was opened with, whatever the file's own.
    void fileReadByName()
    {
        FileRecord file = record("a plan.pdf", FileCategory::documents, "application/pdf");
        file.modifiedAt = 1'700'000'000;
        const QVariant shown = QVariant::fromValue(PreviewFile::of("file:///tmp/shown.pdf", file));
        // The url property echoes the address passed to PreviewFile::of, while path comes from the
        // record. This is why the two differ here.
        QCOMPARE(viewValue(shown, "url").toString(), QStringLiteral("file:///tmp/shown.pdf"));
        QCOMPARE(viewValue(shown, "path").toString(), QStringLiteral("/tmp/a plan.pdf"));
        QCOMPARE(viewValue(shown, "kind").toString(), QStringLiteral("picture"));
        QCOMPARE(viewValue(shown, "contentType").toString(), QStringLiteral("application/pdf"));
        QCOMPARE(viewValue(shown, "category").toString(), QStringLiteral("documents"));
        QCOMPARE(viewValue(shown, "modifiedAt").toDouble(), 1'700'000'000.0);
        // A record with no content type leaves the contentType property as an invalid QVariant,
        // not an empty string.
        QVERIFY(!viewValue(QVariant::fromValue(PreviewFile::of(
                               "file:///tmp/a.md", record("a.md", FileCategory::documents))),
            "contentType")
                     .isValid());
    }
};

// The test runs without a GUI application object. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(PreviewContentTest)
#include "PreviewContentTest.moc"
