#include "app/tests/AppSession.h"

#include <QtTest>

using namespace ambrel::test;

namespace {

// A small tree to index: three files.
QString writeTree(AppSession& session)
{
    session.writeFile("tree/Documents/report.txt", "quarterly report");
    session.writeFile("tree/Documents/notes.md", "# notes");
    session.writeFile("tree/Pictures/Screenshot from 2024-05-01.txt", "not an image");
    return session.path("tree");
}

constexpr int treeFileCount = 3;

bool closeWithKeys(const QString& window)
{
    return AppSession::pressIn(window, "ctrl+w", [&] { return !AppSession::isVisible(window); });
}

QStringList launchArguments(AppSession& session)
{
    return {"-AmbrelRoots", writeTree(session), "-AmbrelDatabase", session.path("index.sqlite"),
        "-AmbrelSkipOnboarding", "YES"};
}

// Launches the program over the tree with its own index and no welcome sheet, and waits until
// its main window shows and the tree is indexed; the window, empty when either did not happen.
QString launchIndexed(AppSession& session, QProcess** launched = nullptr)
{
    QProcess& app = session.launch(launchArguments(session));
    if (launched)
        *launched = &app;
    const QString window = session.waitForWindow(app, "Ambrel");
    if (window.isEmpty()
        || !AppSession::waitForIndexed(session.path("index.sqlite"), treeFileCount))
        return {};
    return window;
}

} // namespace

// The real program on an X display: one process per session whose window a later launch brings
// forward, the welcome sheet on a fresh settings folder with Return starting the scan, a closed
// window that keeps the program only while the hot key can bring it back, and the quick-search
// panel toggled by a later launch.
class AppLaunchE2eTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        if (!AppSession::displayAvailable())
            QSKIP("needs an X display with a window manager: scripts/test runs this in xvfb-run");
    }

    void laterLaunchBringsTheFirstWindowForward()
    {
        AppSession session;
        QVERIFY(session.ready());
        QProcess* first = nullptr;
        const QString window = launchIndexed(session, &first);
        QVERIFY2(!window.isEmpty(), "the main window did not show, or the tree was not indexed");
        session.screenshot("main");

        AppSession::xdotool({"windowminimize", window});
        QTRY_VERIFY_WITH_TIMEOUT(!AppSession::isVisible(window), 30000);

        QCOMPARE(session.run(launchArguments(session)), 0);
        QTRY_VERIFY_WITH_TIMEOUT(AppSession::isVisible(window), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(AppSession::activeWindow(), window, 30000);
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(session.runningCount(), 1);
        session.screenshot("brought-forward");
    }

    void welcomeSheetWaitsForReturn()
    {
        AppSession session;
        QVERIFY(session.ready());
        // No database override: the index goes to the session's data folder.
        const QString database = session.dataHome() + "/Ambrel/index.sqlite";
        QProcess& app = session.launch({"-AmbrelRoots", writeTree(session)});
        const QString window = session.waitForWindow(app, "Ambrel");
        QVERIFY(!window.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(AppSession::indexedFileCount(database), 0, 60000);
        // The sheet is up and nothing is read while it is.
        QTest::qWait(3000);
        QCOMPARE(AppSession::indexedFileCount(database), 0);
        QVERIFY(!session.storedSetting("didFinishOnboarding").isValid());
        session.screenshot("welcome");

        QVERIFY(AppSession::pressIn(window, "Return",
            [&] { return session.storedSetting("didFinishOnboarding").isValid(); }));
        QVERIFY(AppSession::waitForIndexed(database, treeFileCount));
        QCOMPARE(session.storedSetting("didFinishOnboarding").toString(), "true");
        session.screenshot("indexing-started");
    }

    void closingKeepsTheProgramOnlyWithAWayBack()
    {
        AppSession session;
        QVERIFY(session.ready());
        QProcess* app = nullptr;
        const QString window = launchIndexed(session, &app);
        QVERIFY(!window.isEmpty());

        // The hot key (Alt+Shift+Space, taken from the X server) can bring it back: it stays.
        QVERIFY(closeWithKeys(window));
        QTest::qWait(2000);
        QCOMPARE(app->state(), QProcess::Running);
        // A closed window is made anew (with a new id) when it is brought back.
        QCOMPARE(session.run(launchArguments(session)), 0);
        QVERIFY(!session.waitForWindow(*app, "Ambrel").isEmpty());
        QCOMPARE(session.runningCount(), 1);

        // With the hot key cleared nothing can: closing the window quits.
        AppSession bare;
        QVERIFY(bare.ready());
        bare.storeSetting("quickSearchShortcut", "");
        QProcess& alone = bare.launch(launchArguments(bare));
        const QString aloneWindow = bare.waitForWindow(alone, "Ambrel");
        QVERIFY(!aloneWindow.isEmpty());
        QVERIFY(closeWithKeys(aloneWindow));
        QTRY_COMPARE_WITH_TIMEOUT(alone.state(), QProcess::NotRunning, 60000);
        QCOMPARE(alone.exitCode(), 0);
    }

    void settingsAndShortcutsOpenOnceEach()
    {
        AppSession session;
        QVERIFY(session.ready());
        QProcess& app = session.launch(launchArguments(session));
        const QString window = session.waitForWindow(app, "Ambrel");
        QVERIFY(!window.isEmpty());
        auto windowOf = [&](const QString& title) {
            return AppSession::visibleWindows(app, '^' + title + '$').value(0);
        };
        QVERIFY2(AppSession::pressIn(window, "ctrl+comma",
                     [&] { return !windowOf("Settings — Ambrel").isEmpty(); }),
            "Ctrl+, opened no settings window");
        const QString settings = windowOf("Settings — Ambrel");
        session.screenshot("settings");

        QVERIFY2(AppSession::pressIn(window, "ctrl+slash",
                     [&] { return !windowOf("Keyboard Shortcuts").isEmpty(); }),
            "Ctrl+/ opened no shortcuts window");
        const QString shortcuts = windowOf("Keyboard Shortcuts");
        session.screenshot("shortcuts");

        // Asked again, each brings its one window forward.
        QVERIFY(AppSession::pressIn(
            window, "ctrl+comma", [&] { return AppSession::activeWindow() == settings; }));
        QCOMPARE(AppSession::visibleWindows(app, "^Settings").size(), 1);
        QVERIFY(AppSession::pressIn(
            window, "ctrl+slash", [&] { return AppSession::activeWindow() == shortcuts; }));
        QCOMPARE(AppSession::visibleWindows(app, "^Keyboard Shortcuts$").size(), 1);
    }

    void laterLaunchTogglesTheQuickSearchPanel()
    {
        AppSession session;
        QVERIFY(session.ready());
        const QStringList arguments = launchArguments(session);
        QProcess& app = session.launch(arguments);
        QVERIFY(!session.waitForWindow(app, "Ambrel").isEmpty());
        QVERIFY(AppSession::visibleWindows(app, "^Quick Search$").isEmpty());

        QCOMPARE(session.run(arguments + QStringList {"--toggle-quick-search"}), 0);
        QVERIFY(!session.waitForWindow(app, "Quick Search").isEmpty());
        session.screenshot("quick-search");
        QCOMPARE(session.run(arguments + QStringList {"--toggle-quick-search"}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            AppSession::visibleWindows(app, "^Quick Search$").isEmpty(), 30000);
        QCOMPARE(session.runningCount(), 1);
    }
};

QTEST_GUILESS_MAIN(AppLaunchE2eTest)
#include "AppLaunchE2eTest.moc"
