#include "app/platform/IndexLock.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ambrel;

namespace {

// A process of its own that takes the lock of `index` and holds it until it is killed; its id,
// or -1 when it did not take the lock.
pid_t holdInAnotherProcess(const std::string& index)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        const IndexLock lock(index);
        const char held = lock.state() == IndexLock::State::held ? 'y' : 'n';
        if (::write(ready[1], &held, 1) != 1 || held != 'y')
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char held = 'n';
    const bool answered = child > 0 && ::read(ready[0], &held, 1) == 1;
    ::close(ready[0]);
    if (!answered || held != 'y') {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        return -1;
    }
    return child;
}

} // namespace

// One Ambrel per index: the lock beside the index is held for the holder's lifetime, refuses
// every other taker (in this process or another) with the holder named, and is free again the
// moment its holder is killed, though the file stays; a holder that lets go removes it.
class IndexLockTest : public QObject {
    Q_OBJECT

private slots:
    void oneHolderAtATime()
    {
        QTemporaryDir directory;
        const std::string index = directory.filePath("new/Ambrel/index.sqlite").toStdString();
        {
            const IndexLock first(index);
            QCOMPARE(first.state(), IndexLock::State::held);
            QVERIFY(first.message().empty());
            // Made as the index's own folder is: readable by its owner only.
            struct stat folder { };
            QCOMPARE(
                ::stat(directory.filePath("new/Ambrel").toLocal8Bit().constData(), &folder), 0);
            QCOMPARE(folder.st_mode & 0777, 0700u);

            const IndexLock second(index);
            QCOMPARE(second.state(), IndexLock::State::taken);
            QCOMPARE(second.holder(), ::getpid());
            QVERIFY2(
                QString::fromStdString(second.message()).startsWith("Ambrel is already running"),
                second.message().c_str());
        }
        const IndexLock again(index);
        QCOMPARE(again.state(), IndexLock::State::held);
        // Another index is another lock.
        const IndexLock other(directory.filePath("other.sqlite").toStdString());
        QCOMPARE(other.state(), IndexLock::State::held);
    }

    void killedHolderLetsGo()
    {
        QTemporaryDir directory;
        const std::string index = directory.filePath("index.sqlite").toStdString();
        const pid_t holder = holdInAnotherProcess(index);
        QVERIFY(holder > 0);
        {
            const IndexLock refused(index);
            QCOMPARE(refused.state(), IndexLock::State::taken);
            QCOMPARE(refused.holder(), holder);
            QVERIFY2(QString::fromStdString(refused.message()).contains(QString::number(holder)),
                refused.message().c_str());
        }
        QCOMPARE(::kill(holder, SIGKILL), 0);
        QCOMPARE(::waitpid(holder, nullptr, 0), holder);
        QVERIFY(QFile::exists(QString::fromStdString(IndexLock::pathFor(index))));
        const IndexLock taken(index);
        QCOMPARE(taken.state(), IndexLock::State::held);
    }

    // The lock is of the file the path leads to, however it is named, also before the index is
    // made; it lies beside that file, and goes with its holder.
    void oneLockPerFile_data()
    {
        QTest::addColumn<QString>("named"); // how the later launch names the index
        QTest::addColumn<bool>("made"); // whether the index exists
        QTest::newRow("its own path") << "data/index.sqlite" << true;
        QTest::newRow("a symbolic link to the index") << "link.sqlite" << true;
        QTest::newRow("a path through a linked folder") << "linked/index.sqlite" << true;
        QTest::newRow("a link to an index not made yet") << "link.sqlite" << false;
        QTest::newRow("a linked folder, the index not made yet") << "linked/index.sqlite" << false;
        QTest::newRow("a link to a link to a linked folder") << "link-to-link.sqlite" << true;
    }
    void oneLockPerFile()
    {
        QFETCH(QString, named);
        QFETCH(bool, made);
        QTemporaryDir directory;
        QVERIFY(QDir().mkpath(directory.filePath("data")));
        const std::string index = directory.filePath("data/index.sqlite").toStdString();
        if (made) {
            QFile file(QString::fromStdString(index));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link("data/index.sqlite", directory.filePath("link.sqlite")));
        QVERIFY(QFile::link("data", directory.filePath("linked")));
        QVERIFY(QFile::link("linked/index.sqlite", directory.filePath("link-to-link.sqlite")));
        const QStringList before
            = QDir(directory.path())
                  .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        const QStringList filesBefore = QDir(directory.filePath("data")).entryList(QDir::Files);
        {
            const IndexLock first(directory.filePath(named).toStdString());
            QCOMPARE(first.state(), IndexLock::State::held);
            QVERIFY(QFile::exists(QString::fromStdString(index + ".lock")));
            const IndexLock second(index);
            QCOMPARE(second.state(), IndexLock::State::taken);
            QCOMPARE(second.holder(), ::getpid());
        }
        QCOMPARE(
            QDir(directory.path())
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            before);
        QCOMPARE(QDir(directory.filePath("data")).entryList(QDir::Files), filesBefore);
    }

    // The id in the file is the holder's only once it wrote it: until then it is the last
    // holder's, which may have ended (killed), or none. Only a process that runs is named.
    void holderNamedOnlyWhileItRuns_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("named");
        QTest::newRow("a running holder") << "running" << true;
        QTest::newRow("a holder that has ended") << "ended" << false;
        QTest::newRow("no id written yet") << "" << false;
    }
    void holderNamedOnlyWhileItRuns()
    {
        QFETCH(QString, written);
        QFETCH(bool, named);
        QTemporaryDir directory;
        const std::string index = directory.filePath("index.sqlite").toStdString();
        pid_t id = 0;
        if (written == "running")
            id = ::getpid();
        if (written == "ended") {
            id = ::fork();
            if (id == 0)
                ::_exit(0);
            QVERIFY(id > 0);
            QCOMPARE(::waitpid(id, nullptr, 0), id);
        }
        // A winner that has the lock and has not written its id yet.
        const std::string lockFile = IndexLock::pathFor(index);
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        const std::string text = id > 0 ? std::to_string(id) + "\n" : std::string();
        QCOMPARE(::write(fd, text.data(), text.size()), ssize_t(text.size()));
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);

        const IndexLock refused(index);
        ::close(fd);
        QCOMPARE(refused.state(), IndexLock::State::taken);
        QCOMPARE(refused.holder(), named ? id : 0);
        const QString message = QString::fromStdString(refused.message());
        QVERIFY2(
            message.startsWith("Ambrel is already running") && message.contains("process") == named,
            qPrintable(message));
    }

    // A holder removes the lock file as it lets go: a launch that opened that file before then
    // locks a file nobody else can find any more. It counts its lock only while the path still
    // names the file it locked, and takes the lock again on what the path names now.
    void launchRacingAHolderThatLetsGo_data()
    {
        QTest::addColumn<bool>("thirdTakesIt"); // a third launch takes the new file first
        QTest::newRow("the holder lets go") << false;
        QTest::newRow("the holder lets go and another launch takes it") << true;
    }
    void launchRacingAHolderThatLetsGo()
    {
        QFETCH(bool, thirdTakesIt);
        QTemporaryDir directory;
        const std::string index = directory.filePath("index.sqlite").toStdString();
        auto first = std::make_unique<IndexLock>(index);
        QCOMPARE(first->state(), IndexLock::State::held);
        std::unique_ptr<IndexLock> third;
        // Runs once the racing launch has opened the file, before it locks it.
        const auto meanwhile = [&] {
            if (!first)
                return;
            first.reset();
            if (thirdTakesIt)
                third = std::make_unique<IndexLock>(index);
        };
        const IndexLock racing(index, meanwhile);
        QVERIFY(!first);
        if (thirdTakesIt) {
            QCOMPARE(third->state(), IndexLock::State::held);
            QCOMPARE(racing.state(), IndexLock::State::taken);
        } else {
            QCOMPARE(racing.state(), IndexLock::State::held);
            const IndexLock later(index);
            QCOMPARE(later.state(), IndexLock::State::taken);
        }
    }
};

QTEST_GUILESS_MAIN(IndexLockTest)
#include "IndexLockTest.moc"
