// The inotify translation on synthetic event buffers (overflow, lost watches, the watch limit),
// and the watcher end to end on a real temporary tree.
#include "index/platform/FileWatcher.h"
#include "index/platform/InotifyWatchTree.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <sys/inotify.h>

using namespace ambrel;

namespace {

// One inotify event to encode: the watch it came from, its mask, and the entry name inside that
// folder.
struct RawEvent {
    QString directory; // watched directory, relative to the root ("" is the root; "?" unknown)
    quint32 mask = 0;
    QString name;
};

// Stands in for inotify_add_watch / inotify_rm_watch, with a watch limit.
struct FakeCalls {
    // Maps paths to watch numbers; adding a path already watched returns its old number.
    std::map<std::string, int> watchOf;
    std::vector<int> removed;
    int next = 1;
    // Past this many watches a new path fails with -ENOSPC, the error inotify gives when the watch
    // limit is reached.
    std::size_t limit = 1000;

    InotifyWatchTree::Calls calls()
    {
        return {
            [this](const std::string& path, std::uint32_t) {
                if (auto found = watchOf.find(path); found != watchOf.end())
                    return found->second;
                if (watchOf.size() >= limit)
                    return -ENOSPC;
                watchOf[path] = next;
                return next++;
            },
            [this](int watch) {
                // Records each removed number and forgets every path that held it.
                removed.push_back(watch);
                std::erase_if(watchOf, [&](const auto& entry) { return entry.second == watch; });
            },
        };
    }
};

// Lists events as "<root>/path", adding " rescan" for mustRescan and " new" for isNewFolder,
// joined by ", "; an empty list gives "".
QString describe(const std::vector<FileWatcher::Event>& events, const QString& root)
{
    QStringList parts;
    for (const auto& event : events) {
        QString path = QString::fromStdString(event.path);
        path.replace(root, "<root>");
        parts << path + (event.mustRescan ? " rescan" : "") + (event.isNewFolder ? " new" : "");
    }
    return parts.join(", ");
}

// Collects what a watcher delivers, for a test to wait on.
struct Received {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<FileWatcher::Event> events;

    // Each delivered batch is appended under the mutex, and waiters are woken to check again.
    FileWatcher::Handler handler()
    {
        return [this](std::vector<FileWatcher::Event> batch) {
            std::lock_guard lock(mutex);
            events.insert(events.end(), batch.begin(), batch.end());
            arrived.notify_all();
        };
    }

    // Waits for `wanted` to be among the events delivered so far.
    bool waitFor(const FileWatcher::Event& wanted)
    {
        std::unique_lock lock(mutex);
        // Gives up after 20 seconds and returns false, so a missing event fails the test instead
        // of hanging it.
        return arrived.wait_for(lock, std::chrono::seconds(20),
            [&] { return std::find(events.begin(), events.end(), wanted) != events.end(); });
    }

    void clear()
    {
        std::lock_guard lock(mutex);
        events.clear();
    }
};

} // namespace

Q_DECLARE_METATYPE(QList<RawEvent>)

class FileWatcherTest : public QObject {
    Q_OBJECT

private:
    // Encodes events in inotify's layout: a header, then the name padded with NULs to a multiple
    // of 16 that includes its terminator ("f.txt" takes 16 bytes), or no name bytes when the name
    // is empty. "?" gets watch 999, which these few watches never reach, and an overflow gets -1.
    // Any other folder takes its number from the fake, so that folder must already be watched.
    QByteArray buffer(const QList<RawEvent>& raw, const FakeCalls& fake, const QString& root)
    {
        QByteArray bytes;
        for (const auto& event : raw) {
            inotify_event header {};
            if (event.directory == "?") {
                header.wd = 999;
            } else if (event.mask & IN_Q_OVERFLOW) {
                header.wd = -1;
            } else {
                const QString path
                    = event.directory.isEmpty() ? root : root + "/" + event.directory;
                header.wd = fake.watchOf.at(path.toStdString());
            }
            header.mask = event.mask;
            const QByteArray name = event.name.toUtf8();
            header.len
                = name.isEmpty() ? 0 : static_cast<quint32>((name.size() + 1 + 15) / 16 * 16);
            bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
            QByteArray padded = name;
            padded.resize(static_cast<qsizetype>(header.len), '\0');
            bytes.append(padded);
        }
        return bytes;
    }

    std::vector<FileWatcher::Event> feed(InotifyWatchTree& tree, const QByteArray& bytes)
    {
        // Hands all the encoded events to translate as one buffer.
        return tree.translate(
            std::span<const std::byte>(reinterpret_cast<const std::byte*>(bytes.constData()),
                static_cast<std::size_t>(bytes.size())));
    }

private slots:
    void translation_data()
    {
        QTest::addColumn<QList<RawEvent>>("raw");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file created")
            << QList<RawEvent> {{"", IN_CREATE, "f.txt"}} << "<root>/f.txt";
        // MODIFY and CLOSE_WRITE each give an event, so this single write reports the file twice.
        QTest::newRow("file written in a subfolder") << QList<RawEvent> {{"a", IN_MODIFY, "f"},
            {"a", IN_CLOSE_WRITE, "f"}} << "<root>/a/f, <root>/a/f";
        QTest::newRow("folder created")
            << QList<RawEvent> {{"", IN_CREATE | IN_ISDIR, "new"}} << "<root>/new new";
        QTest::newRow("folder moved in")
            << QList<RawEvent> {{"a", IN_MOVED_TO | IN_ISDIR, "m"}} << "<root>/a/m new";
        // An attribute change on a folder is reported by its parent and by the folder itself, so
        // its path appears twice with no new flag.
        QTest::newRow("folder attributes changed")
            << QList<RawEvent> {{"", IN_ATTRIB | IN_ISDIR, "a"}, {"a", IN_ATTRIB | IN_ISDIR, ""}}
            << "<root>/a, <root>/a";
        QTest::newRow("queue overflow")
            << QList<RawEvent> {{"", IN_Q_OVERFLOW, ""}} << "<root> rescan";
        // Losing the root, by deletion or by a move, asks for a rescan of the whole root; the
        // IN_IGNORED after a deletion adds no second event.
        QTest::newRow("root deleted")
            << QList<RawEvent> {{"", IN_DELETE_SELF, ""}, {"", IN_IGNORED, ""}} << "<root> rescan";
        QTest::newRow("root moved away")
            << QList<RawEvent> {{"", IN_MOVE_SELF, ""}} << "<root> rescan";
        // A subfolder deleted under a watched parent gives one plain event for it, not a rescan;
        // its own DELETE_SELF and IGNORED add nothing.
        QTest::newRow("subfolder deleted") << QList<RawEvent> {{"a/b", IN_DELETE_SELF, ""},
            {"a/b", IN_IGNORED, ""}, {"a", IN_DELETE | IN_ISDIR, "b"}}
                                           << "<root>/a/b";
        // An IN_IGNORED alone, or one after an unmount, means the watch is gone with no deletion
        // seen, so that folder is rescanned.
        QTest::newRow("watch lost") << QList<RawEvent> {{"a", IN_IGNORED, ""}} << "<root>/a rescan";
        QTest::newRow("file system unmounted")
            << QList<RawEvent> {{"a", IN_UNMOUNT, ""}, {"a", IN_IGNORED, ""}} << "<root>/a rescan";
        // Events from a watch the tree does not know are dropped.
        QTest::newRow("unknown watch") << QList<RawEvent> {{"?", IN_CREATE, "x"}} << "";
    }

    void translation()
    {
        QFETCH(QList<RawEvent>, raw);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString root = dir.path();
        // watchAll sees root, a, a/b and c, which makes four watches. new and a/m are made again
        // only afterwards, so the rows that report them find them on disk but not yet watched.
        QVERIFY(QDir(root).mkpath("a/b"));
        QVERIFY(QDir(root).mkpath("new"));
        QVERIFY(QDir(root).mkpath("a/m"));
        QVERIFY(QDir(root).mkdir("c"));
        QVERIFY(QDir(root).rmdir("new")); // created again below when the row needs it
        QVERIFY(QDir(root).rmdir("a/m"));
        FakeCalls fake;
        InotifyWatchTree tree({root.toStdString()}, fake.calls(), {});
        tree.watchAll();
        QCOMPARE(tree.watchCount(), std::size_t(4));
        QVERIFY(QDir(root).mkdir("new"));
        QVERIFY(QDir(root).mkdir("a/m"));
        QCOMPARE(describe(feed(tree, buffer(raw, fake, root)), root), expected);
    }

    void newFolderIsWatchedAtOnce()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        FakeCalls fake;
        InotifyWatchTree tree({root.toStdString()}, fake.calls(), {});
        tree.watchAll();
        QVERIFY(QDir(root).mkpath("new/inner"));
        // Creating "new" watches both it and new/inner at once, taking the count from one to
        // three, so an event from inner is translated right away.
        feed(tree, buffer({{"", IN_CREATE | IN_ISDIR, "new"}}, fake, root));
        QCOMPARE(tree.watchCount(), std::size_t(3));
        const auto events = feed(tree, buffer({{"new/inner", IN_CREATE, "f"}}, fake, root));
        QCOMPARE(describe(events, root), QString("<root>/new/inner/f"));
    }

    void movedAwayFolderIsForgotten()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        QVERIFY(QDir(root).mkpath("a/b"));
        QVERIFY(QDir(root).mkpath("ab"));
        FakeCalls fake;
        InotifyWatchTree tree({root.toStdString()}, fake.calls(), {});
        tree.watchAll();
        // The watch number of a/b, which must stop resolving to a path once its parent moves away.
        const int oldWatch = fake.watchOf.at((root + "/a/b").toStdString());
        const auto events = feed(tree, buffer({{"", IN_MOVED_FROM | IN_ISDIR, "a"}}, fake, root));
        QCOMPARE(describe(events, root), QString("<root>/a"));
        // "a" and "a/b" are gone; the sibling "ab" that shares the prefix keeps its watch.
        QCOMPARE(tree.watchCount(), std::size_t(2));
        QCOMPARE(fake.removed.size(), std::size_t(2));
        // An empty string means the watch number is no longer known.
        QCOMPARE(tree.pathOfWatch(oldWatch), std::string());
        QVERIFY(fake.watchOf.contains((root + "/ab").toStdString()));
    }

    void skippedDirectoriesAreNotWatched()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        QVERIFY(QDir(root).mkpath(".git/objects"));
        QVERIFY(QDir(root).mkpath("src"));
        FakeCalls fake;
        // The filter skips dot-named folders, so only root and src are watched, not .git or
        // .git/objects.
        InotifyWatchTree tree({root.toStdString()}, fake.calls(),
            [](const std::string&, std::string_view name) { return !name.starts_with('.'); });
        tree.watchAll();
        QCOMPARE(tree.watchCount(), std::size_t(2));
    }

    void watchLimitFallsBackToPeriodicRescans()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        QVERIFY(QDir(root).mkpath("a/b"));
        QVERIFY(QDir(root).mkpath("c"));
        QTemporaryDir other;
        FakeCalls fake;
        // Only two watches fit, fewer than the five folders of both roots: root, a, a/b, c and
        // other.
        fake.limit = 2;
        InotifyWatchTree tree({root.toStdString(), other.path().toStdString()}, fake.calls(), {});
        tree.watchAll();
        QVERIFY(tree.hasUncoveredRoots());
        // While the limit holds, every retry asks for a rescan of each root left uncovered.
        const QString both = "<root> rescan, " + other.path() + " rescan";
        QCOMPARE(describe(tree.retryUncovered(), root), both);
        QCOMPARE(describe(tree.retryUncovered(), root), both);
        QVERIFY(tree.hasUncoveredRoots());
        // With room again, the retry still reports both roots, since changes may have been missed,
        // and then covers them.
        fake.limit = 100;
        QCOMPARE(describe(tree.retryUncovered(), root), both);
        QVERIFY(!tree.hasUncoveredRoots());
        QCOMPARE(tree.watchCount(), std::size_t(5));
        // Once every root is covered, a retry returns nothing.
        QVERIFY(tree.retryUncovered().empty());
    }

    void vanishedRootIsWatchedWhenItReturns()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + "/root";
        FakeCalls fake;
        InotifyWatchTree::Calls calls = fake.calls();
        // Wraps the fake so that a path missing on disk fails with -ENOENT, as a vanished root
        // would.
        calls.addWatch = [inner = calls.addWatch](const std::string& path, std::uint32_t mask) {
            return QFileInfo::exists(QString::fromStdString(path)) ? inner(path, mask) : -ENOENT;
        };
        InotifyWatchTree tree({root.toStdString()}, calls, {});
        tree.watchAll();
        QVERIFY(tree.hasUncoveredRoots());
        QVERIFY(tree.retryUncovered().empty()); // still missing: nothing to rescan
        QVERIFY(QDir(root).mkpath("x"));
        QCOMPARE(describe(tree.retryUncovered(), root), QString("<root> rescan"));
        QVERIFY(!tree.hasUncoveredRoots());
    }

    void liveEvents()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + "/root";
        const QString outside = dir.path() + "/outside";
        QVERIFY(QDir(root).mkpath("sub"));
        QVERIFY(QDir(outside).mkpath("moved/deep"));

        Received received;
        FileWatcher watcher({root.toStdString()}, {0.2, 600.0, {}}, received.handler());
        watcher.start();
        watcher.start(); // a second start changes nothing
        QVERIFY(watcher.isWatching());
        auto waitFor = [&](const FileWatcher::Event& wanted) { return received.waitFor(wanted); };
        const std::string r = root.toStdString();
        QFile file(root + "/sub/a.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("hello");
        file.close();
        // Each expected event gives the path, then the rescan flag, then the new-folder flag: a
        // written file sets neither, and a made or moved-in folder is new.
        QVERIFY(waitFor({r + "/sub/a.txt", false, false}));
        QVERIFY(QDir(root).mkdir("made"));
        QVERIFY(waitFor({r + "/made", false, true}));
        QVERIFY(QDir().rename(outside + "/moved", root + "/made/moved"));
        QVERIFY(waitFor({r + "/made/moved", false, true}));
        // The moved-in folder's own subfolders are watched too.
        QFile deep(root + "/made/moved/deep/d.txt");
        QVERIFY(deep.open(QIODevice::WriteOnly));
        deep.close();
        QVERIFY(waitFor({r + "/made/moved/deep/d.txt", false, false}));
        // Deleting the whole root gives a rescan of the root itself.
        QVERIFY(QDir(root).removeRecursively());
        QVERIFY(waitFor({r, true, false}));

        watcher.stop();
        // A second stop must also leave the watcher stopped.
        watcher.stop();
        QVERIFY(!watcher.isWatching());
    }

    void rootThatReturnsIsWatchedAgainPromptly()
    {
        // A root deleted and made again (or a drive mounted again) is watched again within
        // moments, not at the next periodic rescan.
        QTemporaryDir dir;
        const QString root = dir.path() + "/root";
        QVERIFY(QDir(root).mkpath("."));
        Received received;
        FileWatcher watcher({root.toStdString()}, {0.2, 600.0, {}}, received.handler());
        watcher.start();
        auto waitFor = [&](const FileWatcher::Event& wanted) {
            const bool found = received.waitFor(wanted);
            // Clearing after each match makes every later wait see only newer events, so the
            // second root rescan has to be a fresh one.
            received.clear();
            return found;
        };
        const std::string r = root.toStdString();
        QVERIFY(QDir(root).removeRecursively());
        QVERIFY(waitFor({r, true, false}));
        QVERIFY(QDir(root).mkpath("."));
        // Making the root again must bring another rescan of it, and the file event after that
        // shows the new root is watched.
        QVERIFY(waitFor({r, true, false}));
        QFile file(root + "/back.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(waitFor({r + "/back.txt", false, false}));
    }

    void withoutPathsNothingStarts()
    {
        // With no paths, start does nothing and stop is still allowed.
        FileWatcher watcher({}, {}, [](std::vector<FileWatcher::Event>) {});
        watcher.start();
        QVERIFY(!watcher.isWatching());
        watcher.stop();
    }
};

QTEST_GUILESS_MAIN(FileWatcherTest)
#include "FileWatcherTest.moc"
