// Root resolution, the XDG default roots and the Downloads folder.
#include "index/indexer/IndexConfiguration.h"
#include "index/platform/XdgUserDirectories.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ambrel;

namespace {

std::string s(const QString& text)
{
    return text.toStdString();
}

// QVERIFY in a helper that returns void leaves only this helper on failure, so the caller goes on
// with a missing or short file; QFile closes and flushes the file when it goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class IndexConfigurationTest : public QObject {
    Q_OBJECT

private slots:
    void rootsAreResolvedAndKeptInOrder()
    {
        QTemporaryDir dir;
        // The temporary folder's path may pass through a symbolic link, and the configuration
        // resolves links, so the expected paths are built from the canonical path or they would
        // never match.
        const QString base = QFileInfo(dir.path()).canonicalFilePath();
        QVERIFY(QDir(base).mkpath("real/inner"));
        QVERIFY(QFile::link(base + "/real", base + "/link"));
        // The link and "inner/.." both resolve to "real", a missing root is kept exactly as given,
        // trailing slash included, and duplicates keep their places, so the four inputs give four
        // roots in input order.
        const IndexConfiguration config({s(base + "/link"), s(base + "/real/inner/.."),
                                            s(base + "/missing/"), s(base + "/real")},
            {"venv"}, std::nullopt);
        const std::vector<std::string> expected {
            s(base + "/real"), s(base + "/real"), s(base + "/missing/"), s(base + "/real")};
        QCOMPARE(config.roots, expected);
        QCOMPARE(config.excludedFolderNames, std::set<std::string> {"venv"});
    }

    void defaultRootsFollowUserDirectories()
    {
        QTemporaryDir dir;
        const QString home = QFileInfo(dir.path()).canonicalFilePath();
        QVERIFY(QDir(home).mkpath(".config"));
        // Localized names from xdg-user-dirs; Music points at the home folder (turned off).
        writeFile(home + "/.config/user-dirs.dirs",
            "# written by xdg-user-dirs-update\n"
            "XDG_DESKTOP_DIR=\"$HOME/Pulpit\"\n"
            "XDG_DOWNLOAD_DIR=\"$HOME/Pobrane\"\n"
            "XDG_VIDEOS_DIR=\""
                + home.toUtf8()
                + "/Wideo\"\n"
                  "XDG_MUSIC_DIR=\"$HOME/\"\n"
                  "XDG_PICTURES_DIR=relative\n");
        // Documents has no line in the file and so keeps its default name; Desktop is made but not
        // expected, since the file names Pulpit; Music points at home and Pictures is relative, so
        // neither is expected, and Wideo comes from an absolute path.
        for (const char* name :
            {"Pulpit", "Documents", "Pobrane", "Wideo", "Applications", "Desktop"})
            QVERIFY(QDir(home).mkdir(name));
        const auto config = IndexConfiguration::defaultFor(s(home), s(home + "/.config"));
        std::vector<std::string> expected {
            s(home + "/Pulpit"), s(home + "/Documents"), s(home + "/Pobrane"), s(home + "/Wideo")};
        // A machine-wide /Applications, when present, is expected before the one in the home
        // folder.
        if (QFileInfo::exists("/Applications"))
            expected.push_back("/Applications");
        expected.push_back(s(home + "/Applications"));
        QCOMPARE(config.roots, expected);
        QCOMPARE(config.excludedFolderNames, IndexConfiguration::defaultExcludedFolderNames());
        // The XDG download folder is the Downloads folder, whatever its name.
        QCOMPARE(config.downloadsFolder(), std::optional<std::string>(s(home + "/Pobrane")));
    }

    void turnedOffDownloadFolderIsNoDownloadsFolder()
    {
        // xdg-user-dirs turns a folder off by pointing it at the home folder: with the home
        // folder given as a root, that root is still not the Downloads folder.
        QTemporaryDir dir;
        const QString home = QFileInfo(dir.path()).canonicalFilePath();
        QVERIFY(QDir(home).mkpath(".config"));
        writeFile(home + "/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/\"\n");
        // The two-argument constructor is built with HOME and XDG_CONFIG_HOME pointing at the
        // fixture, and both are restored before QCOMPARE, which returns from the test on failure
        // and would otherwise leave the process environment changed.
        const QByteArray savedHome = qgetenv("HOME");
        const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
        const IndexConfiguration config({s(home)}, {});
        qputenv("HOME", savedHome);
        // qgetenv gives a null array for an unset variable, so an unset variable is unset again
        // rather than set to empty.
        if (savedConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfig);
        QCOMPARE(config.downloadsFolder(), std::optional<std::string>());
    }

    void noDefaultCandidateGivesNoRoots()
    {
        // /Applications is a default candidate of its own, so on such a machine the roots cannot
        // be empty.
        if (QFileInfo::exists("/Applications"))
            QSKIP("this machine has /Applications");
        QTemporaryDir dir;
        // The same empty folder serves as home and as config folder: no user-dirs file and no
        // candidate folder exists.
        QVERIFY(IndexConfiguration::defaultFor(s(dir.path()), s(dir.path())).roots.empty());
    }

    // Roots and folders are relative to the temporary folder; an empty expected value means no
    // Downloads folder is found.
    void downloadsFolder_data()
    {
        QTest::addColumn<QStringList>("roots");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("expected");
        QTest::newRow("named root, even when missing")
            << QStringList {"Documents", "x/Downloads"} << QStringList {} << "x/Downloads";
        QTest::newRow("named root before a folder inside another")
            << QStringList {"Documents", "Downloads"}
            << QStringList {"Documents/Downloads", "Downloads"} << "Downloads";
        QTest::newRow("first root holding one")
            << QStringList {"Documents", "Desktop"}
            << QStringList {"Documents/Downloads", "Desktop/Downloads"} << "Documents/Downloads";
        QTest::newRow("letter case matters")
            << QStringList {"downloads"} << QStringList {"downloads"} << "";
        QTest::newRow("none") << QStringList {"Documents"} << QStringList {"Documents"} << "";
    }

    void downloadsFolder()
    {
        QFETCH(QStringList, roots);
        QFETCH(QStringList, folders);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString base = QFileInfo(dir.path()).canonicalFilePath();
        for (const auto& folder : folders)
            QVERIFY(QDir(base).mkpath(folder));
        std::vector<std::string> paths;
        for (const auto& root : roots)
            paths.push_back(s(base + "/" + root));
        // The download directory passed lies outside every root and is never made, and no row
        // expects it: every answer comes from the roots.
        const IndexConfiguration config(paths, {}, s(base + "/elsewhere"));
        const auto found = config.downloadsFolder();
        QCOMPARE(found.has_value(), !expected.isEmpty());
        if (found)
            QCOMPARE(*found, s(base + "/" + expected));
    }

    // a and b differ only in the download directory and in the order of the excluded names, which
    // form a set; c repeats a root, so roots compare as a list.
    void equalityIgnoresTheDownloadDirectory()
    {
        const IndexConfiguration a({"/nowhere/a"}, {"x", "y"}, std::nullopt);
        const IndexConfiguration b({"/nowhere/a"}, {"y", "x"}, "/nowhere/a");
        const IndexConfiguration c({"/nowhere/a", "/nowhere/a"}, {"x", "y"}, std::nullopt);
        QVERIFY(a == b);
        QVERIFY(!(a == c));
    }

    // The rows cover escaped quotes kept in the value, "$HOMEX" giving the default Music folder,
    // leading spaces and a trailing slash dropped, an unclosed quote giving the default Videos
    // folder, and no download line giving the default Downloads.
    void userDirsEscapes()
    {
        const auto folders = XdgUserDirectories::parse(
            "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\nXDG_MUSIC_DIR=\"$HOMEX\"\n"
            "  XDG_DESKTOP_DIR=\"/abs/Desk/\"\nXDG_VIDEOS_DIR=\"$HOME/unclosed\n",
            "/home/u");
        QCOMPARE(folders.documents, std::string("/home/u/My \"Docs\""));
        QCOMPARE(folders.music, std::string("/home/u/Music"));
        QCOMPARE(folders.desktop, std::string("/abs/Desk"));
        QCOMPARE(folders.videos, std::string("/home/u/Videos"));
        QCOMPARE(folders.download, std::string("/home/u/Downloads"));
    }
};

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(IndexConfigurationTest)
#include "IndexConfigurationTest.moc"
