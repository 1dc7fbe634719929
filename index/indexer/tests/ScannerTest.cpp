// The walk of one root: what is visited, what is pruned, and how bad input is survived.
#include "index/indexer/Scanner.h"
#include "index/indexer/IndexConfiguration.h"

#include "index/indexer/tests/ChildProcess.h"
#include "index/platform/tests/TreeFixture.h"

#include "index/platform/ThreadPriority.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/syscall.h>
#include <thread>

using namespace ambrel;
using namespace ambrel::test;

namespace {

std::vector<std::string> scanPaths(const std::string& root, const std::set<std::string>& excluded,
    const Scanner::UnchangedTest& unchanged = {})
{
    std::vector<std::string> paths;
    Scanner::scan(
        root, excluded, [&](FileRecord&& record) { paths.push_back(record.path); }, unchanged);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The walk as text: one line per visited path, then one per unreadable path marked "! ", each
// group sorted.
std::string walkText(const std::string& root)
{
    std::vector<std::string> visited;
    std::vector<std::string> unreadable;
    Scanner::scan(
        root, {}, [&](FileRecord&& record) { visited.push_back(record.path); }, {},
        [&](const std::string& path) { unreadable.push_back("! " + path); });
    std::sort(visited.begin(), visited.end());
    std::sort(unreadable.begin(), unreadable.end());
    std::string text;
    for (const auto& line : visited)
        text += line + "\n";
    for (const auto& line : unreadable)
        text += line + "\n";
    return text;
}

std::string lines(const std::vector<std::string>& paths, const std::string& mark = {})
{
    std::string text;
    for (const auto& path : paths)
        text += mark + path + "\n";
    return text;
}

// The names in a folder as its listing gives them, hidden ones left out.
std::vector<std::string> listingOf(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

// A folder of `count` files "f00000.txt"…, file i holding i % 251 bytes, so a file's size
// tells which one it is.
bool writeNumberedFiles(const std::string& folder, int count)
{
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%05d.txt", i);
        if (!writeFile(folder + "/" + name, std::string(static_cast<std::size_t>(i % 251), 'x')))
            return false;
    }
    return true;
}

std::int64_t numberedSize(const std::string& name)
{
    return std::stoi(name.substr(1, 5)) % 251;
}

// The nice value and I/O priority of one of this process's threads.
std::pair<int, long> priorityOf(pid_t thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // After the name in parentheses: state is field 3, nice field 19.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 19; ++i)
        fields >> field;
    constexpr int whoProcess = 1; // a thread, given its id
    return {std::stoi(field), syscall(SYS_ioprio_get, whoProcess, thread)};
}

std::set<pid_t> threadsOfProcess()
{
    std::set<pid_t> threads;
    for (const std::string& name : listingOf("/proc/self/task"))
        threads.insert(std::stoi(name));
    return threads;
}

} // namespace

class ScannerTest : public QObject {
    Q_OBJECT

private slots:
    void visitsFilesAndPrunes()
    {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        for (const char* path : {"a.txt", "sub/b.pdf", "sub/deep/c.png", "node_modules/x.js",
                 "lib/node_modules", "Node_Modules/y.txt", ".git/config", "sub/.hidden.txt",
                 ".cache/z.txt", "Tool.app/Contents/Info.plist", "venv2/x.txt"})
            QVERIFY(writeFile(root + "/" + path, "data"));
        QVERIFY(symlink("a.txt", (root + "/link-to-file").c_str()) == 0);
        QVERIFY(symlink("sub", (root + "/link-to-folder").c_str()) == 0);
        QVERIFY(symlink("..", (root + "/sub/loop").c_str()) == 0);
        QCOMPARE(scanPaths(root, IndexConfiguration::defaultExcludedFolderNames()),
            under(root,
                {"a.txt", "sub/b.pdf", "sub/deep/c.png", "lib/node_modules", "Node_Modules/y.txt",
                    "Tool.app", "venv2/x.txt"}));
    }

    void visitErrorStopsTheWalk()
    {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        for (int i = 0; i < 6; ++i)
            QVERIFY(writeFile(root + "/f" + std::to_string(i) + ".txt"));
        int calls = 0;
        try {
            Scanner::scan(root, {}, [&](FileRecord&&) {
                if (++calls == 3)
                    throw std::runtime_error("stop");
            });
            QFAIL("the visit's error was swallowed");
        } catch (const std::runtime_error& error) {
            QCOMPARE(std::string(error.what()), std::string("stop"));
        }
        QCOMPARE(calls, 3);
    }

    void missingRootYieldsNothing()
    {
        QVERIFY(scanPaths("/nonexistent/ambrel-root", {}).empty());
        QTemporaryDir dir;
        const std::string file = dir.path().toStdString() + "/plain.txt";
        QVERIFY(writeFile(file));
        QVERIFY(scanPaths(file, {}).empty());
    }

    void rootVanishingMidWalkEndsCleanly()
    {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString() + "/root";
        for (const char* path : {"a/1.txt", "a/2.txt", "b/3.txt", "c/d/4.txt", "e/5.txt"})
            QVERIFY(writeFile(root + "/" + path));
        int calls = 0;
        Scanner::scan(root, {}, [&](FileRecord&&) {
            if (++calls == 1)
                removeTree(root);
        });
        QVERIFY(calls >= 1);
        QVERIFY(calls < 5);
    }

    // The index's key on the path takes a batch's rows at neighbouring places only when the
    // walk hands them over in order: a folder's files in the byte order of their names (not
    // the listing's order, nor the locale's), then its folders in the same order. So it does
    // with a test of stored files, which is asked about each file once, in whatever order.
    void visitsFilesInNameOrder_data()
    {
        QTest::addColumn<bool>("withTest");
        QTest::addColumn<QStringList>("held"); // the files the test holds unchanged
        QTest::newRow("no test of stored files") << false << QStringList {};
        QTest::newRow("a test that holds none") << true << QStringList {};
        QTest::newRow("a test that holds some")
            << true << QStringList {"a b.txt", "a0.txt", "Z.txt", "b/z.txt", "b/c/d.txt"};
    }
    void visitsFilesInNameOrder()
    {
        QFETCH(bool, withTest);
        QFETCH(QStringList, held);
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        const std::vector<std::string> files {"m.txt", "b/z.txt", "a b.txt", "Z.txt", "b/a.txt",
            "a.txt", "a/x.txt", "\xc3\xa9.txt", "a0.txt", "B.txt", "a-b.txt", "b/c/d.txt",
            "a/B/y.txt"};
        for (const auto& path : files)
            QVERIFY(writeFile(root + "/" + path, "x"));
        std::vector<std::string> asked;
        const Scanner::UnchangedTest unchanged
            = [&](const std::string& path, double, std::int64_t) {
                  asked.push_back(path);
                  return held.contains(QString::fromStdString(path.substr(root.size() + 1)));
              };
        std::string visited;
        Scanner::scan(
            root, {}, [&](FileRecord&& record) { visited += record.path + "\n"; },
            withTest ? unchanged : Scanner::UnchangedTest {});
        std::string expected;
        for (const char* path : {"B.txt", "Z.txt", "a b.txt", "a-b.txt", "a.txt", "a0.txt", "m.txt",
                 "\xc3\xa9.txt", "a/x.txt", "a/B/y.txt", "b/a.txt", "b/z.txt", "b/c/d.txt"}) {
            if (!held.contains(QString::fromStdString(path)))
                expected += root + "/" + path + "\n";
        }
        QCOMPARE(visited, expected);
        std::sort(asked.begin(), asked.end());
        QCOMPARE(asked, withTest ? under(root, files) : std::vector<std::string> {});
    }

    // A large folder's attributes are read a stretch of the listing at a time, on several
    // threads: the test of stored files is still asked about each file once, in the listing's
    // order, with that file's own size; what is left is visited in name order, each record
    // with its own attributes, and the subfolders after the files.
    void largeFolderReadsAsOneByOne_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("heldEvery"); // every n-th file is held unchanged; 0: none
        QTest::newRow("less than a stretch, none held") << 300 << 0;
        QTest::newRow("several stretches, a third held") << 2600 << 3;
        QTest::newRow("several stretches, all held") << 2100 << 1;
    }
    void largeFolderReadsAsOneByOne()
    {
        QFETCH(int, files);
        QFETCH(int, heldEvery);
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        QVERIFY(writeNumberedFiles(root, files));
        for (const char* path : {"f00007.txt.d/in.txt", "a/in.txt", "z/in.txt"})
            QVERIFY(writeFile(root + "/" + path, "inner"));
        const auto isHeld = [&](const std::string& name) {
            return heldEvery != 0 && name.size() == 10
                && std::stoi(name.substr(1, 5)) % heldEvery == 0;
        };

        std::string asked;
        std::string visited;
        Scanner::scan(
            root, {},
            [&](FileRecord&& record) {
                visited += record.path + " " + std::to_string(record.size) + "\n";
            },
            [&](const std::string& path, double, std::int64_t size) {
                asked += path + " " + std::to_string(size) + "\n";
                return isHeld(path.substr(path.rfind('/') + 1));
            });

        std::string expectedAsked;
        std::vector<std::string> left;
        for (const std::string& name : listingOf(root)) {
            if (!name.starts_with('f') || name.ends_with(".d"))
                continue;
            expectedAsked += root + "/" + name + " " + std::to_string(numberedSize(name)) + "\n";
            if (!isHeld(name))
                left.push_back(name);
        }
        const std::string inner
            = lines(under(root, {"a/in.txt 5", "f00007.txt.d/in.txt 5", "z/in.txt 5"}));
        expectedAsked += inner;
        QCOMPARE(asked, expectedAsked);
        std::sort(left.begin(), left.end());
        std::string expectedVisited;
        for (const std::string& name : left)
            expectedVisited += root + "/" + name + " " + std::to_string(numberedSize(name)) + "\n";
        expectedVisited += inner;
        QCOMPARE(visited, expectedVisited);
    }

    // Entries that go while the walk is in a folder, before it has read their attributes, are
    // gone: neither asked about nor visited, and not reported as unreadable.
    void entriesVanishingBeforeTheirAttributesAreRead_data()
    {
        QTest::addColumn<QString>("removed"); // the first letter of the names removed
        QTest::newRow("files") << "f";
        QTest::newRow("folders") << "g";
    }
    void entriesVanishingBeforeTheirAttributesAreRead()
    {
        QFETCH(QString, removed);
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        QVERIFY(writeNumberedFiles(root, 3000));
        for (int i = 0; i < 300; ++i)
            QVERIFY(writeFile(root + "/g" + std::to_string(100 + i) + "/in.txt"));
        // Removed at the first question: those among the listing's last 500 names, far past the
        // stretches of attributes read ahead of the walk.
        const std::vector<std::string> listing = listingOf(root);
        std::set<std::string> gone;
        for (std::size_t i = listing.size() - 500; i < listing.size(); ++i) {
            if (listing[i].starts_with(removed.toStdString()))
                gone.insert(listing[i]);
        }
        QVERIFY(!gone.empty());

        std::vector<std::string> asked;
        std::vector<std::string> visited;
        std::vector<std::string> unreadable;
        Scanner::scan(
            root, {}, [&](FileRecord&& record) { visited.push_back(record.path); },
            [&](const std::string& path, double, std::int64_t size) {
                if (asked.empty()) {
                    for (const std::string& name : gone)
                        removeTree(root + "/" + name);
                }
                asked.push_back(path);
                return size != 0;
            },
            [&](const std::string& path) { unreadable.push_back(path); });

        std::vector<std::string> expectedAsked;
        std::vector<std::string> expectedFiles;
        std::vector<std::string> expectedFolders;
        for (const std::string& name : listing) {
            if (gone.contains(name))
                continue;
            if (name.starts_with('g')) {
                expectedFolders.push_back(root + "/" + name + "/in.txt");
                continue;
            }
            expectedAsked.push_back(root + "/" + name);
            if (numberedSize(name) == 0)
                expectedFiles.push_back(root + "/" + name);
        }
        // Each folder's one file is asked about after the folder's files, and is empty.
        std::sort(expectedFolders.begin(), expectedFolders.end());
        expectedAsked.insert(expectedAsked.end(), expectedFolders.begin(), expectedFolders.end());
        QCOMPARE(asked, expectedAsked);
        std::sort(expectedFiles.begin(), expectedFiles.end());
        expectedFiles.insert(expectedFiles.end(), expectedFolders.begin(), expectedFolders.end());
        QCOMPARE(visited, expectedFiles);
        QCOMPARE(unreadable, std::vector<std::string> {});
    }

    // The threads that read a folder's attributes beside the walk give way as the walk does:
    // a scan lowered below the interface's priority must not have helpers at the interface's.
    void helpersTakeTheWalksPriority()
    {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        QVERIFY(writeNumberedFiles(root, 300));
        std::pair<int, long> walkPriority;
        std::vector<std::pair<int, long>> helperPriorities;
        std::thread walk([&] {
            lowerCallingThreadPriority(ThreadPriority::utility);
            const auto self = static_cast<pid_t>(syscall(SYS_gettid));
            walkPriority = priorityOf(self);
            const std::set<pid_t> before = threadsOfProcess();
            Scanner::scan(
                root, {}, [](FileRecord&&) {},
                [&](const std::string&, double, std::int64_t) {
                    if (helperPriorities.empty()) {
                        for (const pid_t thread : threadsOfProcess()) {
                            if (!before.contains(thread))
                                helperPriorities.push_back(priorityOf(thread));
                        }
                    }
                    return true;
                });
        });
        walk.join();
        QCOMPARE(walkPriority.first, 10);
        QVERIFY(!helperPriorities.empty());
        for (const auto& priority : helperPriorities)
            QCOMPARE(priority, walkPriority);
    }

    void oddNamesKeepTheirBytes()
    {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        const TreeRemover remover {root};
        const std::vector<std::string> names {std::string("new\nline.txt"),
            std::string("bad-\xff\xfe-utf8.txt"), std::string(251, 'n') + ".txt",
            std::string("quote\"'%_.txt")};
        for (const auto& name : names)
            QVERIFY(writeFile(root + "/" + name, "x"));
        std::vector<FileRecord> records;
        Scanner::scan(root, {}, [&](FileRecord&& record) { records.push_back(std::move(record)); });
        QCOMPARE(records.size(), names.size());
        for (const auto& name : names) {
            const auto found = std::find_if(records.begin(), records.end(),
                [&](const FileRecord& record) { return record.name == name; });
            QVERIFY(found != records.end());
            QCOMPARE(found->path, root + "/" + name);
        }
    }

    void unchangedFilesAreNotRead()
    {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        QVERIFY(writeFile(root + "/same.txt", "abc"));
        QVERIFY(writeFile(root + "/other.txt", "abc"));
        QVERIFY(writeFile(root + "/Tool.app/x", "abc"));
        std::vector<std::string> asked;
        const auto paths
            = scanPaths(root, {}, [&](const std::string& path, double, std::int64_t size) {
                  asked.push_back(path);
                  return path.ends_with("same.txt") && size == 3;
              });
        std::sort(asked.begin(), asked.end());
        // Packages are always read; only regular files are asked about.
        QCOMPARE(asked, under(root, {"other.txt", "same.txt"}));
        QCOMPARE(paths, under(root, {"Tool.app", "other.txt"}));
    }

    void unreadableEntriesAreSkipped()
    {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        QVERIFY(chmod(root.c_str(), 0755) == 0);
        QVERIFY(writeFile(root + "/open/a.txt", "a"));
        QVERIFY(writeFile(root + "/closed/b.txt", "b"));
        QVERIFY(writeFile(root + "/secret.txt", "s"));
        QVERIFY(writeFile(root + "/z.txt", "z"));
        QVERIFY(chmod((root + "/closed").c_str(), 0700) == 0);
        QVERIFY(chmod((root + "/secret.txt").c_str(), 0600) == 0);
        // Tests run as root, which reads everything: walk as an unprivileged user in a child.
        const auto output = inChild([&]() -> std::optional<std::string> {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                return std::nullopt;
            return walkText(root);
        });
        // The unreadable file is still listed (its metadata is readable); the closed folder is
        // not, and is reported.
        QCOMPARE(output,
            std::optional(lines(under(root, {"open/a.txt", "secret.txt", "z.txt"}))
                + lines({root + "/closed"}, "! ")));
    }

    // Each level of a deep tree is walked however few descriptors the process has left; what
    // cannot be opened at all is reported, never silently left out.
    void descriptorLimit_data()
    {
        QTest::addColumn<int>("freeDescriptors");
        QTest::addColumn<bool>("walksEverything");
        QTest::newRow("a tree deeper than the descriptors a walk holds") << 64 << true;
        QTest::newRow("a tree far deeper than the spare descriptors") << 3 << true;
        QTest::newRow("one descriptor: the root alone") << 1 << false;
        QTest::newRow("no descriptor: not even the root") << 0 << false;
    }

    void descriptorLimit()
    {
        QFETCH(int, freeDescriptors);
        QFETCH(bool, walksEverything);
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        std::string deep = root;
        std::vector<std::string> files {root + "/top.txt"};
        for (int level = 0; level < 40; ++level) {
            deep += "/d" + std::to_string(level);
            if (level % 10 == 9)
                files.push_back(deep + "/f.txt");
        }
        for (const auto& file : files)
            QVERIFY(writeFile(file, "x"));
        QVERIFY(writeFile(root + "/side/s.txt", "x"));
        files.push_back(root + "/side/s.txt");
        std::sort(files.begin(), files.end());

        const auto output = inChild([&]() -> std::optional<std::string> {
            if (!leaveFreeDescriptors(freeDescriptors))
                return std::nullopt;
            return walkText(root);
        });
        std::string expected;
        if (walksEverything)
            expected = lines(files);
        else if (freeDescriptors == 1)
            expected = lines({root + "/top.txt"}) + lines(under(root, {"d0", "side"}), "! ");
        else
            expected = lines({root}, "! ");
        QCOMPARE(output, std::optional(expected));
    }

    void isExcluded_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("excluded");
        QTest::newRow("dot component") << "a/.git/b" << true;
        QTest::newRow("excluded last component") << "src/venv" << true;
        QTest::newRow("similar name") << "venv2/x" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("double slash") << "/a//b" << false;
        QTest::newRow("leading slash, excluded") << "/node_modules/x" << true;
        QTest::newRow("letter case") << "Pods2/pods/x" << false;
    }

    void isExcluded()
    {
        QFETCH(QString, path);
        QFETCH(bool, excluded);
        QCOMPARE(Scanner::isExcluded(
                     path.toStdString(), IndexConfiguration::defaultExcludedFolderNames()),
            excluded);
    }
};

QTEST_GUILESS_MAIN(ScannerTest)
#include "ScannerTest.moc"
