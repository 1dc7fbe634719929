// The preview window's rules: what each file shows as, stepping through the list, reading a
// text file's beginning, and the record of a URL.

#include "app/model/window/PreviewContent.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

using namespace ambrel;

Q_DECLARE_METATYPE(ambrel::PreviewKind)
Q_DECLARE_METATYPE(std::optional<std::string>)

namespace {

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
        QTest::newRow("photo") << record("a.jpg", FileCategory::images, "image/jpeg")
                               << PreviewKind::picture;
        QTest::newRow("video") << record("a.mp4", FileCategory::videos, "video/mp4")
                               << PreviewKind::picture;
        QTest::newRow("pdf") << record("a.pdf", FileCategory::documents, "application/pdf")
                             << PreviewKind::picture;
        QTest::newRow("plain text")
            << record("a.txt", FileCategory::documents, "text/plain") << PreviewKind::text;
        QTest::newRow("markdown without type")
            << record("notes.md", FileCategory::documents) << PreviewKind::text;
        QTest::newRow("csv") << record("a.csv", FileCategory::documents, "text/csv")
                             << PreviewKind::text;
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
        QCOMPARE(previewStep({}, current.toStdString(), delta), std::optional<std::string>());
    }

    void text()
    {
        QTemporaryDir directory;
        const std::string path = directory.filePath("notes.txt").toStdString();
        std::ofstream(path) << "Grüße\nline two\n";
        QCOMPARE(readPreviewText(path), std::optional<QString>("Grüße\nline two\n"));
        QCOMPARE(readPreviewText(path, 4), std::optional<QString>("Gr\u00FC"));
        QCOMPARE(readPreviewText(directory.filePath("missing.txt").toStdString()),
            std::optional<QString>());
        QCOMPARE(readPreviewText(directory.path().toStdString()), std::optional<QString>());
    }

    void records()
    {
        FileRecord listed = record("Report Q1.pdf", FileCategory::documents, "application/pdf");
        listed.size = 42;
        const std::vector<FileRecord> list {listed};
        QCOMPARE(previewRecord(listed.url(), {&list}), listed);
        const FileRecord made = previewRecord("file:///tmp/other%20file.TXT", {&list});
        QCOMPARE(made.path, std::string("/tmp/other file.TXT"));
        QCOMPARE(made.name, std::string("other file.TXT"));
        QCOMPARE(made.fileExtension, std::string("txt"));
        QCOMPARE(previewKind(made), PreviewKind::text);
    }
};

QTEST_GUILESS_MAIN(PreviewContentTest)
#include "PreviewContentTest.moc"
