#include "app/platform/IndexLock.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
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
// moment its holder is killed, though the file stays.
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
};

QTEST_GUILESS_MAIN(IndexLockTest)
#include "IndexLockTest.moc"
