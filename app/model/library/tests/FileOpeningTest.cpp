/*
 * Checks the rule that decides whether opening a file would run a program. launchesProgram is
 * tested on MIME types looked up by name, with the execute bit passed as a flag. openActionFor is
 * tested on real files written to a temporary folder, with chmod setting the bit, so both name and
 * content can decide the type. A file that launches a program must give OpenAction::reveal;
 * everything else, folders and missing paths included, gives OpenAction::open.
 */
#include <QtTest>

#include "app/model/library/FileOpening.h"

#include <QMimeDatabase>

#include <sys/stat.h>

using namespace ambrel;

class FileOpeningTest : public QObject {
    Q_OBJECT

private slots:
    // Binaries and shell scripts launch only with the bit. Launchers, AppImages and Windows
    // programs launch without it. Images, PDFs and plain text never launch, even with the bit.
    void launchesProgram_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("program");
        QTest::newRow("binary") << "application/x-executable" << true << true;
        QTest::newRow("binary without permission") << "application/x-executable" << false << false;
        QTest::newRow("position-independent binary") << "application/x-sharedlib" << true << true;
        QTest::newRow("shell script") << "application/x-shellscript" << true << true;
        QTest::newRow("shell script without permission")
            << "application/x-shellscript" << false << false;
        QTest::newRow("python script") << "text/x-python3" << true << true;
        QTest::newRow("launcher") << "application/x-desktop" << false << true;
        QTest::newRow("AppImage") << "application/vnd.appimage" << false << true;
        QTest::newRow("Windows program") << "application/x-ms-dos-executable" << false << true;
        QTest::newRow("photo with permission") << "image/jpeg" << true << false;
        QTest::newRow("document") << "application/pdf" << false << false;
        QTest::newRow("plain text with permission") << "text/plain" << true << false;
    }
    void launchesProgram()
    {
        QFETCH(QString, type);
        QFETCH(bool, executable);
        QFETCH(bool, program);
        // A name the MIME database doesn't know gives an invalid type, so a mistyped row fails
        // here with its name printed instead of being compared as some other type.
        const QMimeType mime = QMimeDatabase().mimeTypeForName(type);
        QVERIFY2(mime.isValid(), qPrintable(type));
        QCOMPARE(ambrel::launchesProgram(mime, executable), program);
    }

    // Real files: the name and the content both count, and so does the permission.
    void openActionForFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("reveal");
        const QByteArray script("#!/bin/sh\necho hello\n");
        // The test's own executable supplies real binary content, so the binary rows depend on the
        // content being judged rather than the file name.
        QFile self(QCoreApplication::applicationFilePath());
        QVERIFY(self.open(QIODevice::ReadOnly));
        const QByteArray binary = self.read(4096);
        QTest::newRow("script") << "run.sh" << script << true << true;
        QTest::newRow("script without permission opens") << "run.sh" << script << false << false;
        // The shebang content wins over the .jpg name, so with the bit set the file is revealed.
        QTest::newRow("script named like a photo") << "photo.jpg" << script << true << true;
        QTest::newRow("binary without extension") << "tool" << binary << true << true;
        QTest::newRow("binary named like a document") << "report.pdf" << binary << true << true;
        QTest::newRow("launcher") << "app.desktop"
                                  << QByteArray("[Desktop Entry]\nType=Application\nExec=true\n")
                                  << false << true;
        QTest::newRow("text") << "notes.txt" << QByteArray("hello\n") << false << false;
        // An execute bit on plain text, as some mounts set on every file, must not turn it into a
        // program.
        QTest::newRow("text on a mount that marks all executable")
            << "notes.txt" << QByteArray("hello\n") << true << false;
    }
    void openActionForFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, executable);
        QFETCH(bool, reveal);
        QTemporaryDir dir;
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // 0755 sets the execute bit and 0644 clears it; chmod must succeed or the row would not
        // test the permission it names.
        QVERIFY(
            ::chmod(QFile::encodeName(file.fileName()).constData(), executable ? 0755 : 0644) == 0);
        QCOMPARE(openActionFor(file.fileName().toStdString()),
            reveal ? OpenAction::reveal : OpenAction::open);
    }

    void foldersAndMissingFilesOpen()
    {
        QTemporaryDir dir;
        // A folder, and a path that was never created, both fall back to plain opening.
        QCOMPARE(openActionFor(dir.path().toStdString()), OpenAction::open);
        QCOMPARE(openActionFor(dir.filePath("gone").toStdString()), OpenAction::open);
    }
};

QTEST_GUILESS_MAIN(FileOpeningTest)
#include "FileOpeningTest.moc"
