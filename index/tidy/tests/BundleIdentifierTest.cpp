/*
 * Checks how BundleIdentifier names an application item in three ways. desktopFileId turns a
 * launcher path into an id relative to the given data folders. fromInfoPlist reads a top-level
 * CFBundleIdentifier string out of plist bytes. of classifies real items written to a temporary
 * folder. Each _data slot lists rows, and its matching slot fetches one row and compares a single
 * result; an empty expected id stands for none.
 */
#include "index/tidy/BundleIdentifier.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace ambrel;

class BundleIdentifierTest : public QObject {
    Q_OBJECT

private slots:
    void desktopFileIds_data();
    void desktopFileIds();
    void infoPlists_data();
    void infoPlists();
    void itemsOnDisk();
};

// Inside a listed folder's applications folder, the path below it becomes the id with '/' turned
// into '-', so kde/editor.desktop gives kde-editor. Anywhere else only the file name without
// .desktop remains, and a folder named applicationsx is not taken for applications.
void BundleIdentifierTest::desktopFileIds_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("id");
    QTest::newRow("system launcher") << "/usr/share/applications/org.example.Maps.desktop"
                                     << "org.example.Maps";
    QTest::newRow("sub-folder") << "/usr/share/applications/kde/editor.desktop"
                                << "kde-editor";
    QTest::newRow("user launcher")
        << "/home/ann/.local/share/applications/app.ambrel.Ambrel.desktop"
        << "app.ambrel.Ambrel";
    QTest::newRow("outside the data folders") << "/home/ann/Desktop/tool.desktop"
                                              << "tool";
    QTest::newRow("folder named like one") << "/usr/share/applicationsx/a.desktop"
                                           << "a";
}

void BundleIdentifierTest::desktopFileIds()
{
    QFETCH(QString, path);
    QFETCH(QString, id);
    // The first folder ends in '/' and the others do not, so the user row and the system rows
    // cover both spellings.
    const std::vector<std::string> dirs
        = {"/home/ann/.local/share/", "/usr/local/share", "/usr/share"};
    QCOMPARE(QString::fromStdString(BundleIdentifier::desktopFileId(path.toStdString(), dirs)), id);
}

void BundleIdentifierTest::infoPlists_data()
{
    QTest::addColumn<QByteArray>("plist");
    QTest::addColumn<QString>("id"); // empty: none
    // Only the well-formed rows carry this declaration and doctype. The plist written in
    // itemsOnDisk has neither and is still read.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC "
                            "\"-//Apple//DTD PLIST 1.0//EN\" "
                            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    // Surrounding spaces are trimmed from the value, and the key before it is passed over.
    QTest::newRow("plain") << head
            + "<plist version=\"1.0\"><dict><key>CFBundleName</key>"
              "<string>Maps</string><key>CFBundleIdentifier</key>"
              "<string> com.example.maps </string></dict></plist>"
                           << "com.example.maps";
    QTest::newRow("nested key does not count") << head
            + "<plist><dict><key>Inner</key><dict><key>CFBundleIdentifier</key>"
              "<string>wrong</string></dict><key>CFBundleIdentifier</key>"
              "<string>right</string></dict></plist>"
                                               << "right";
    QTest::newRow("value not a string")
        << head + "<plist><dict><key>CFBundleIdentifier</key><integer>3</integer></dict></plist>"
        << "";
    QTest::newRow("key last") << head + "<plist><dict><key>CFBundleIdentifier</key></dict></plist>"
                              << "";
    QTest::newRow("not a plist") << QByteArray("<html><dict><key>CFBundleIdentifier</key>"
                                               "<string>x</string></dict></html>")
                                 << "";
    // The length is passed so the array holds exactly these eleven bytes.
    QTest::newRow("binary form") << QByteArray("bplist00\xd1\x01\x02", 11) << "";
    QTest::newRow("broken") << QByteArray("<plist><dict><key>CFBundleIdentifier") << "";
}

void BundleIdentifierTest::infoPlists()
{
    QFETCH(QByteArray, plist);
    QFETCH(QString, id);
    const auto found = BundleIdentifier::fromInfoPlist(plist);
    QCOMPARE(found ? QString::fromStdString(*found) : QString(), id);
}

void BundleIdentifierTest::itemsOnDisk()
{
    QTemporaryDir dir;
    // Parent folders are made first because Maps.app/Contents does not exist yet. A failing
    // QVERIFY here returns only from the lambda, so the test goes on but is already marked failed.
    const auto write = [&](const QString& relative, const QByteArray& text) {
        QVERIFY(QDir(dir.path()).mkpath(QFileInfo(dir.filePath(relative)).path()));
        QFile file(dir.filePath(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write("Tool-1.2-x86_64.AppImage", "ELF");
    write("lower.appimage", "ELF");
    write("launcher.desktop", "[Desktop Entry]\nType=Application\n");
    write("Maps.app/Contents/Info.plist",
        "<plist><dict><key>CFBundleIdentifier</key><string>com.example.maps</string></dict>"
        "</plist>");
    write("notes.txt", "x");
    // Empty.app has no Contents/Info.plist and folder.desktop is a folder, so neither yields an
    // id.
    QVERIFY(QDir(dir.path()).mkpath("Empty.app"));
    QVERIFY(QDir(dir.path()).mkpath("folder.desktop"));

    // Maps none to "-" so that it cannot be mistaken for an empty id.
    const auto id = [&](const QString& name) {
        const auto found = BundleIdentifier::of(dir.filePath(name).toStdString());
        return found ? QString::fromStdString(*found) : QString("-");
    };
    QCOMPARE(id("Tool-1.2-x86_64.AppImage"), QString("Tool-1.2-x86_64"));
    QCOMPARE(id("lower.appimage"), QString("lower"));
    QCOMPARE(id("launcher.desktop"), QString("launcher"));
    QCOMPARE(id("Maps.app"), QString("com.example.maps"));
    QCOMPARE(id("Empty.app"), QString("-"));
    QCOMPARE(id("folder.desktop"), QString("-"));
    QCOMPARE(id("notes.txt"), QString("-"));
    QCOMPARE(id("missing.AppImage"), QString("-"));
}

QTEST_GUILESS_MAIN(BundleIdentifierTest)
#include "BundleIdentifierTest.moc"
