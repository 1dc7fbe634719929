/*
 * Tests FileActions over a RecordingDesktop, which keeps the URLs it is asked to open in opened
 * and each batch it is asked to show in shown. The static helpers fileUrls and copyFiles are
 * tested against the application clipboard. The files given to openFiles are written to a
 * temporary folder with explicit modes, so whether a file is executable is real on disk.
 */
#include <QtTest>

#include "app/platform/FileActions.h"
#include "app/platform/tests/RecordingDesktop.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <sys/stat.h>

using namespace ambrel;
using namespace ambrel::test;

namespace {

// chmod after closing sets the exact mode whatever the umask is; the encoded name is returned
// because FileActions takes paths as bytes.
std::string write(const QTemporaryDir& dir, const QString& name, const QByteArray& content,
    bool executable = false)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(content);
    file.close();
    ::chmod(QFile::encodeName(file.fileName()).constData(), executable ? 0755 : 0644);
    return QFile::encodeName(file.fileName()).toStdString();
}

// Expected URLs are built by the same fileUrls, so the comparisons do not depend on how a path is
// encoded.
QUrl url(const std::string& path)
{
    return FileActions::fileUrls({path}).value(0);
}

} // namespace

class FileActionsTest : public QObject {
    Q_OBJECT

private slots:
    // Documents open one by one in their order; a script or launcher among them is shown in
    // the file manager instead of being run.
    void openNeverStartsAProgram()
    {
        QTemporaryDir dir;
        const auto photo = write(dir, "b-photo.jpg", "not really a photo");
        const auto script = write(dir, "a-run.sh", "#!/bin/sh\necho hi\n", true);
        const auto notes = write(dir, "notes.txt", "hello");
        const auto launcher = write(dir, "app.desktop", "[Desktop Entry]\nExec=true\n");
        RecordingDesktop recorder;
        FileActions actions(recorder.desktop());
        actions.openFiles(std::vector<std::string> {photo, script, notes, launcher});
        QCOMPARE(recorder.opened, (QList<QUrl> {url(photo), url(notes)}));
        // The launcher is written with mode 0644 and is still shown rather than opened, so the
        // mode bit is not the only test; both programs arrive in a single batch.
        QCOMPARE(recorder.shown, (QList<QList<QUrl>> {{url(script), url(launcher)}}));
    }

    void openNothing()
    {
        RecordingDesktop recorder;
        FileActions actions(recorder.desktop());
        actions.openFiles(std::vector<std::string> {});
        actions.showInFileManager(std::vector<std::string> {});
        QVERIFY(recorder.opened.isEmpty());
        QVERIFY(recorder.shown.isEmpty());
    }

    // Without a file manager on the bus, each folder of the files opens once.
    void showInFileManagerFallsBackToTheFolders()
    {
        RecordingDesktop recorder;
        recorder.fileManager = false;
        FileActions actions(recorder.desktop());
        actions.showInFileManager(std::vector<std::string> {
            "/home/ann/Docs/a.pdf", "/home/ann/b.pdf", "/home/ann/Docs/c"});
        QCOMPARE(recorder.shown.size(), 1);
        // Folders are deduplicated in first-seen order: Docs comes from a.pdf (c repeats it), then
        // the parent from b.pdf; shown still holds one request because the file manager is asked
        // first.
        QCOMPARE(recorder.opened, (QList<QUrl> {url("/home/ann/Docs"), url("/home/ann")}));

        // Resetting the recorder restores its default fileManager, and when the file manager
        // answers, no folder is opened.
        recorder = {};
        FileActions answered(recorder.desktop());
        answered.showInFileManager(std::vector<std::string> {"/home/ann/a.pdf"});
        QVERIFY(recorder.opened.isEmpty());
    }

    // A name that is no UTF-8 keeps its bytes, percent-encoded.
    void fileUrlsKeepEveryByte()
    {
        const auto urls = FileActions::fileUrls({"/tmp/caf\xe9 1.txt", "/tmp/a#b?.txt"});
        QCOMPARE(urls.value(0).toEncoded(), QByteArray("file:///tmp/caf%E9%201.txt"));
        QCOMPARE(urls.value(1).toEncoded(), QByteArray("file:///tmp/a%23b%3F.txt"));
        QCOMPARE(urls.value(1).toLocalFile(), QStringLiteral("/tmp/a#b?.txt"));
    }

    void copyFilesAsUrlsSorted()
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("old"));
        FileActions::copyFiles({"/b/two.pdf", "/a/one.pdf"}, clipboard);
        const QMimeData* data = clipboard->mimeData();
        QVERIFY(data);
        QCOMPARE(data->urls(), (QList<QUrl> {url("/a/one.pdf"), url("/b/two.pdf")}));
        // The GNOME format is a "copy" line followed by one URL per line, with no trailing line
        // feed.
        QCOMPARE(data->data(QStringLiteral("x-special/gnome-copied-files")),
            QByteArray("copy\nfile:///a/one.pdf\nfile:///b/two.pdf"));

        FileActions::copyFiles({}, clipboard);
        const QMimeData* cleared = clipboard->mimeData();
        // An empty list leaves the clipboard with no data or no formats at all.
        QVERIFY(!cleared || cleared->formats().isEmpty());
    }

    void copyPaths_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QStringList {} << "";
        QTest::newRow("one") << QStringList {"/a/one.pdf"} << "/a/one.pdf";
        // The sort is by character value, so "/B" comes before "/a".
        QTest::newRow("sorted, no trailing line feed") << QStringList {
            "/b/two.pdf", "/a/one.pdf", "/B/three.pdf"} << "/B/three.pdf\n/a/one.pdf\n/b/two.pdf";
    }
    void copyPaths()
    {
        QFETCH(QStringList, paths);
        QFETCH(QString, text);
        QClipboard* clipboard = QGuiApplication::clipboard();
        // The clipboard is filled with URLs first, so the hasUrls check shows copyPaths replaced
        // them with text only, including the empty text of the "none" row.
        FileActions::copyFiles({"/x/file"}, clipboard);
        RecordingDesktop recorder;
        FileActions actions(recorder.desktop());
        actions.copyPaths(paths);
        QCOMPARE(clipboard->text(), text);
        QVERIFY(clipboard->mimeData() && !clipboard->mimeData()->hasUrls());
    }
};

// QTEST_MAIN creates a QGuiApplication, which the clipboard needs.
QTEST_MAIN(FileActionsTest)
#include "FileActionsTest.moc"
