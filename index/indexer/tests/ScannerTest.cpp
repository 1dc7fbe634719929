// The walk of one root: what is visited, what is pruned, and how bad input is survived.
#include "index/indexer/Scanner.h"
#include "index/indexer/IndexConfiguration.h"

#include "index/platform/tests/TreeFixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <stdexcept>
#include <sys/wait.h>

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
        int pipeFds[2];
        QVERIFY(pipe(pipeFds) == 0);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            close(pipeFds[0]);
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(3);
            std::string out;
            for (const auto& path : scanPaths(root, {}))
                out += path + "\n";
            _exit(write(pipeFds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size())
                    ? 0
                    : 4);
        }
        close(pipeFds[1]);
        std::string output;
        char buffer[4096];
        for (ssize_t count; (count = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            output.append(buffer, static_cast<std::size_t>(count));
        close(pipeFds[0]);
        int status = 0;
        QVERIFY(waitpid(child, &status, 0) == child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        // The unreadable file is still listed (its metadata is readable); the closed folder is not.
        std::string expected;
        for (const auto& path : under(root, {"open/a.txt", "secret.txt", "z.txt"}))
            expected += path + "\n";
        QCOMPARE(output, expected);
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
