/*
 * Drives the settings screen through a ScreenHarness over a ShellFixture. It clicks and types on
 * QML items found by object name, then checks what the items show and what lands in the fixture's
 * settings, hot key, shell preferences and fake engine. Each test builds its own fixture before
 * its harness, so the screen loads against that test's models. The updates test hands an Updates
 * object lambdas for fetching, opening pages and reading the clock, so the test itself decides
 * when a check ends and how much time passes.
 */
#include "app/model/shell/Updates.h"
#include "app/platform/tests/ShellFixture.h"
#include "app/views/Theme.h"
#include "app/views/tests/ScreenHarness.h"

#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

namespace {

// Reads an item's text property as a string; a null item gives an empty string, so a lookup that
// found nothing fails a comparison instead of crashing.
QString textOf(QQuickItem* item)
{
    return item ? item->property("text").toString() : QString();
}

} // namespace

// The settings window's form on a real index: the indexed folders, the look and the tray list
// written at once, the quick-search recorder with its rules, and rebuilding after a question,
// never twice at a time.
class SettingsViewTest : public QObject {
    Q_OBJECT

private slots:
    // Pins the default locale to US English so the texts compared below, such as key names and
    // relative times, do not depend on the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The minimal style is written to appearanceStyle at once and only its radio is checked.
    // Triggering minimalLook afterwards brings back colorful, which shows the command toggles the
    // same setting rather than only setting it.
    void showsTheFoldersAndWritesTheLook()
    {
        ShellFixture f;
        ScreenHarness screen({520, 700});
        QVERIFY(screen.load("SettingsView"));
        QVERIFY(screen.find("foldersSection"));
        QCOMPARE(screen.root()->height(), 700.0);
        screen.screenshot("light");

        auto* minimal = screen.find("stylePicker.minimal");
        QVERIFY(minimal);
        screen.click(minimal);
        QCOMPARE(f.settings().value("appearanceStyle").toString(), "minimal");
        QVERIFY(minimal->property("checked").toBool());
        QVERIFY(!screen.find("stylePicker.colorful")->property("checked").toBool());
        // The View menu's Minimal Look writes the same setting; the picker follows.
        f.shell->commands()->trigger("minimalLook");
        QVERIFY(screen.find("stylePicker.colorful")->property("checked").toBool());

        auto* toggle = screen.find("menuBarToggle");
        QVERIFY(toggle->property("checked").toBool());
        screen.click(toggle);
        // Checked both in the stored settings and in the shell's preferences, so the toggle writes
        // through and the preferences read the new value back.
        QCOMPARE(f.settings().value("showsMenuBarExtra"), QVariant(false));
        QVERIFY(!f.shell->preferences()->showsMenuBarExtra());
        screen.click(toggle);
        QVERIFY(f.shell->preferences()->showsMenuBarExtra());
    }

    // Walks the whole item tree and collects, from each item named folderRow, the non-empty texts
    // of its direct children. The result must equal the library's roots in the same order, so a
    // row showing a second text, or none, makes the lists differ.
    void listsEveryRootInOrder()
    {
        ShellFixture f;
        ScreenHarness screen({520, 700});
        QVERIFY(screen.load("SettingsView"));
        QStringList shown;
        // A std::function rather than auto, so the lambda can call itself through the captured
        // reference.
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            if (item->objectName() == "folderRow") {
                for (QQuickItem* child : item->childItems()) {
                    if (!textOf(child).isEmpty())
                        shown << textOf(child);
                }
            }
            for (QQuickItem* child : item->childItems())
                collect(child);
        };
        collect(screen.root());
        QStringList roots;
        for (const std::string& root : f.library.roots())
            roots << QString::fromStdString(root);
        QCOMPARE(shown, roots);
    }

    // Dark appearance is set on the shared Theme singleton before loading, and the window is
    // painted with the theme background so the screenshot has no light margins. The appearance
    // goes back to system afterwards, or the dark look would carry into the tests that follow.
    void darkMode()
    {
        ShellFixture f;
        Theme::instance()->setAppearance("dark");
        ScreenHarness screen({520, 700});
        screen.window()->setColor(Theme::instance()->background());
        QVERIFY(screen.load("SettingsView"));
        screen.screenshot("dark");
        Theme::instance()->setAppearance("system");
    }

    // Starts from the default Alt+Shift+Space. A click puts the field into recording and shows the
    // prompt. An accepted chord reaches the hot key at once and hides the problem line; a refused
    // one leaves both field and hot key on the old chord and says why.
    void recorderTakesOnlyChordsTheRulesAllow()
    {
        ShellFixture f;
        ScreenHarness screen({520, 700});
        QVERIFY(screen.load("SettingsView"));
        auto* field = screen.find("shortcutRecorder");
        QCOMPARE(textOf(field), "Alt+Shift+Space");

        screen.click(field);
        QCOMPARE(textOf(field), "Type the shortcut…");
        // A modifier alone is no chord yet: the recorder keeps waiting.
        screen.key(Qt::Key_Control, Qt::ControlModifier);
        QCOMPARE(textOf(field), "Type the shortcut…");
        // Two modifiers and a letter are accepted and bound through the fixture's FreeKeys
        // backend, which takes any chord.
        screen.key(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(textOf(field), "Ctrl+Alt+K");
        QCOMPARE(f.hotKey->text(), "Ctrl+Alt+K");
        QVERIFY(!screen.find("shortcutProblem")->isVisible());

        // A bare letter would take the letter from every app: refused, and the chord stays.
        screen.click(field);
        screen.key(Qt::Key_K);
        QCOMPARE(f.hotKey->text(), "Ctrl+Alt+K");
        QCOMPARE(textOf(field), "Ctrl+Alt+K");
        QVERIFY(screen.find("shortcutProblem")->isVisible());
        QVERIFY(textOf(screen.find("shortcutProblem")).contains("Hold Ctrl, Alt or Super"));
        screen.screenshot("recorder-refused");

        // Ctrl+W closes Ambrel's windows: taken from every app it would open the panel instead.
        screen.click(field);
        screen.key(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(f.hotKey->text(), "Ctrl+Alt+K");
        QCOMPARE(textOf(screen.find("shortcutProblem")),
            "Ambrel uses this shortcut for Close Window. Choose another one.");

        // Escape stops recording and changes nothing.
        screen.click(field);
        screen.key(Qt::Key_Escape);
        QCOMPARE(textOf(field), "Ctrl+Alt+K");

        // Clearing unbinds: the field reads None, the hot key text is empty, and the clear button
        // hides because there is nothing left to clear.
        screen.click(screen.find("shortcutClear"));
        QCOMPARE(textOf(field), "None");
        QVERIFY(f.hotKey->text().isEmpty());
        QVERIFY(!screen.find("shortcutClear")->isVisible());
    }

    // Keys the main window answers, a menu's or its own, are refused in words that name what
    // the window does on them; the recorded shortcut stays.
    void recorderRefusesTheWindowsKeys_data()
    {
        // Key and modifiers are stored as plain ints and turned back with Qt::Key and fromInt in
        // the test. The action text is spliced into the expected refusal sentence.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("action");
        QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier) << "the menu bar";
        QTest::newRow("Ctrl+F") << int(Qt::Key_F) << int(Qt::ControlModifier) << "Search in Ambrel";
        QTest::newRow("Ctrl+,") << int(Qt::Key_Comma) << int(Qt::ControlModifier) << "Settings";
        QTest::newRow("Ctrl+1") << int(Qt::Key_1) << int(Qt::ControlModifier) << "View as Grid";
        QTest::newRow("Alt+V") << int(Qt::Key_V) << int(Qt::AltModifier) << "the View menu";
    }

    // Each row gets a fresh fixture, so the hot key is still the default Alt+Shift+Space. The
    // screenshot name takes the row's tag, for example refused-Ctrl+F.
    void recorderRefusesTheWindowsKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, action);
        ShellFixture f;
        ScreenHarness screen({520, 700});
        QVERIFY(screen.load("SettingsView"));
        auto* field = screen.find("shortcutRecorder");
        screen.click(field);
        screen.key(Qt::Key(key), Qt::KeyboardModifiers::fromInt(modifiers));
        QCOMPARE(f.hotKey->text(), "Alt+Shift+Space");
        QCOMPARE(textOf(field), "Alt+Shift+Space");
        QCOMPARE(textOf(screen.find("shortcutProblem")),
            "Ambrel uses this shortcut for " + action + ". Choose another one.");
        screen.screenshot(QStringLiteral("refused-") + QTest::currentDataTag());
    }

    void withoutAHotKeyItSaysHowToBindOne()
    {
        // Without a hot key the shell has none set, so the recorder is disabled and the problem
        // line points to the command-line toggle instead.
        ShellFixture f(false, /*withHotKey*/ false);
        ScreenHarness screen({520, 700});
        QVERIFY(screen.load("SettingsView"));
        QVERIFY(!screen.find("shortcutRecorder")->isEnabled());
        QVERIFY(textOf(screen.find("shortcutProblem")).contains("ambrel --toggle-quick-search"));
        screen.screenshot("no-hot-key");
    }

    // Uses the fixture's fake engine: rebuildCount counts rebuild requests, and each rebuild stays
    // running until the test calls set_value on its entry in rebuilds. That lets the button's
    // state be checked mid-rebuild.
    void rebuildAsksAndRunsOnceAtATime()
    {
        ShellFixture f;
        ScreenHarness screen({520, 700});
        QVERIFY(screen.load("SettingsView"));
        auto* button = screen.find("rebuildButton");
        // Before indexing started there is nothing to rebuild.
        QVERIFY(!button->isEnabled());
        // Starting the model begins indexing; settle waits until the screen has caught up and the
        // button has turned on.
        f.model->start();
        QVERIFY(screen.settle());
        QVERIFY(button->isEnabled());

        auto* question = screen.find<QObject>("rebuildQuestion");
        screen.click(button);
        // The question opens and closes asynchronously, hence the polled waits on opened and
        // visible instead of immediate checks.
        QTRY_VERIFY_WITH_TIMEOUT(question->property("opened").toBool(), 10000);
        screen.screenshot("rebuild-question");
        screen.click(screen.find("rebuildCancel"));
        QTRY_VERIFY_WITH_TIMEOUT(!question->property("visible").toBool(), 10000);
        // Cancel closes the question without asking the engine for anything.
        QCOMPARE(f.environment.engine->rebuildCount, 0);

        screen.click(button);
        QTRY_VERIFY_WITH_TIMEOUT(question->property("opened").toBool(), 10000);
        screen.click(screen.find("rebuildConfirm"));
        QTRY_VERIFY_WITH_TIMEOUT(!question->property("visible").toBool(), 10000);
        QCOMPARE(f.environment.engine->rebuildCount, 1);
        // Off while it runs: a second request starts nothing.
        QVERIFY(!button->isEnabled());
        screen.click(button);
        QVERIFY(!question->property("visible").toBool());
        QCOMPARE(f.environment.engine->rebuildCount, 1);

        // Finishing the first rebuild turns the button back on. jobs->settle then drains any work
        // left behind before the fixture is destroyed.
        f.environment.engine->rebuilds.at(0).set_value();
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 30000);
        QVERIFY(f.environment.jobs->settle());
    }

    // The update section: a note without a feed; with one, its toggles write the settings at
    // once and "Check Now" shows what the check found, with the release's page; the time since
    // the check ages while the section shows.
    void updatesSectionFollowsTheFeed()
    {
        ShellFixture f;
        std::function<void(Updates::Fetch)> pending;
        QList<QUrl> opened;
        auto settings = f.model->environment().settings;
        // A fixed clock in seconds; it moves only when the test adds to it, as the +35 below does.
        double now = 1'800'000'000.0;
        Updates updates({settings,
            [&pending](const QUrl&, std::function<void(Updates::Fetch)> done) {
                pending = std::move(done);
            },
            [&opened](const QUrl& page) { opened << page; }, [&now] { return now; }, "0.1.0", {}});
        f.shell->setUpdates(&updates);
        ScreenHarness screen({520, 1100});
        QVERIFY(screen.load("SettingsView"));
        screen.root()->setSize({520, 1100}); // the whole form, without scrolling
        QVERIFY(screen.find("updatesNotSetUp")->isVisible());
        QCOMPARE(textOf(screen.find("updatesNotSetUp")), "Updates aren't set up in this build.");
        QVERIFY(!screen.find("checkNowButton")->isVisible());

        // The feed key, then start and refresh, make the section see a feed. Before that the
        // not-set-up note shows and Check Now is hidden.
        settings->setValue("AmbrelUpdateFeedURL", "https://ambrel.example/feed.xml");
        updates.start();
        updates.refresh();
        screen.settle();
        QVERIFY(!screen.find("updatesNotSetUp")->isVisible());
        QCOMPARE(textOf(screen.find("lastCheckedText")), "Never");

        screen.click(screen.find("betaUpdatesToggle"));
        QCOMPARE(settings->value("includeBetaUpdates"), QVariant(true));
        screen.click(screen.find("automaticUpdatesToggle"));
        QCOMPARE(settings->value("automaticallyChecksForUpdates"), QVariant(true));

        // Check Now calls the fetch lambda, so pending is filled, and the button stays off until
        // pending is called.
        screen.click(screen.find("checkNowButton"));
        QVERIFY(pending);
        QVERIFY(!screen.find("checkNowButton")->isEnabled());
        // Completes the check with no error and a feed offering 0.2 on the beta channel. With beta
        // updates on, as set above, the status reports 0.2 as available.
        pending({"<rss><channel><item><version>0.2</version><channel>beta</channel>"
                 "<link>https://ambrel.example/0.2</link></item></channel></rss>",
            {}});
        screen.settle();
        QCOMPARE(textOf(screen.find("updateStatusText")), "Ambrel 0.2 is available.");
        // Reads 1 second ago although now has not moved, so a fresh check is shown as one second,
        // not zero.
        QCOMPARE(textOf(screen.find("lastCheckedText")), "1 second ago");
        QVERIFY(screen.find("viewReleaseButton")->isVisible());
        screen.screenshot("updates");
        now += 35;
        // Adding 35 to the clock and waiting shows the text updates by itself while the section is
        // on screen.
        QTRY_COMPARE_WITH_TIMEOUT(textOf(screen.find("lastCheckedText")), "35 seconds ago", 10000);
        screen.click(screen.find("viewReleaseButton"));
        QCOMPARE(opened, QList<QUrl> {QUrl("https://ambrel.example/0.2")});
        // Detaches the local Updates before it goes out of scope, so the shell keeps no pointer to
        // a destroyed object.
        f.shell->setUpdates(nullptr);
    }
};

QTEST_MAIN(SettingsViewTest)
#include "SettingsViewTest.moc"
