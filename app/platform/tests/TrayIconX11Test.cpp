// The tray icon on a real X server with a tray host (trayer): the icon docks while the setting
// asks for it, a click on it opens the list of recent downloads beside it, and the setting
// turned off takes the icon away. The screen is saved as <build>/screenshots/TrayIconX11Test.png.
// The icon's own menu names its entries as the list does and each does what the list's does.

#include "app/model/AppModel.h"
#include "app/platform/RecentDownloadsMenu.h"
#include "app/platform/TrayIcon.h"
#include "app/platform/tests/DesktopScreenFixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

class TrayIconX11Test : public QObject {
    Q_OBJECT

private slots:
    // The menu's entry by its text, and what choosing it does: the list opens, or one hook runs.
    void theIconsOwnMenu_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("does");
        QTest::newRow("the list") << "Recent Downloads"
                                  << "list";
        QTest::newRow("the window") << "Open Ambrel"
                                    << "window";
        QTest::newRow("quick search") << "Quick Search…"
                                      << "quick search";
        QTest::newRow("settings") << "Settings…"
                                  << "settings";
        QTest::newRow("quit") << "Quit Ambrel"
                              << "quit";
    }

    void theIconsOwnMenu()
    {
        QFETCH(QString, entry);
        QFETCH(QString, does);
        DesktopScreenFixture screen;
        ScreenHarness harness {{10, 10}};
        QStringList done;
        const auto record = [&done](const char* what) {
            return [&done, what] { done << QString::fromLatin1(what); };
        };
        RecentDownloadsMenu menu(*screen.model, screen.fileActions,
            {record("window"), record("quick search"), record("settings"), record("quit"), {}});
        TrayIcon tray(*harness.engine(), menu);

        QMenu* own = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<QMenu*>(widget))
                own = found;
        }
        QVERIFY(own);
        QStringList entries;
        QAction* chosen = nullptr;
        for (QAction* action : own->actions()) {
            entries << action->text();
            if (action->text() == entry)
                chosen = action;
        }
        QCOMPARE(entries,
            (QStringList {"Recent Downloads", "", "Open Ambrel", "Quick Search…", "Settings…",
                "Quit Ambrel"}));
        QVERIFY(chosen);
        chosen->trigger();
        if (does == "list") {
            QTRY_VERIFY_WITH_TIMEOUT(tray.popup() && tray.popup()->isVisible(), 30000);
            QVERIFY(done.isEmpty());
        } else {
            QCOMPARE(done, QStringList {does});
            QVERIFY(!tray.popup() || !tray.popup()->isVisible());
        }
    }

    void aClickOnTheIconOpensTheList()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
        QProcess host;
        host.start("trayer",
            {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32",
                "--SetDockType", "true", "--transparent", "false"});
        QVERIFY2(host.waitForStarted(30000), "trayer did not start");
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 30000);

        DesktopScreenFixture screen;
        screen.model->reload();
        QVERIFY(screen.environment.jobs->settle());
        ScreenHarness harness {{10, 10}};
        int opened = 0;
        RecentDownloadsMenu menu(
            *screen.model, screen.fileActions, {[&opened] { ++opened; }, {}, {}, {}, {}});
        TrayIcon tray(*harness.engine(), menu);
        QSignalSpy shown(&tray, &TrayIcon::shownChanged);
        tray.setWanted(true);
        QVERIFY(tray.isShown());
        QCOMPARE(shown.count(), 1);

        // trayer docks the icon; then its place on the screen is known.
        QTRY_VERIFY_WITH_TIMEOUT(tray.iconGeometry().isValid(), 30000);
        QTest::qWait(500);
        const QPoint centre = tray.iconGeometry().center();
        const QRect screenArea = QGuiApplication::primaryScreen()->geometry();
        QVERIFY(screenArea.contains(centre));
        QProcess click;
        click.start("xdotool",
            {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
        QVERIFY(click.waitForFinished(30000));
        QTRY_VERIFY_WITH_TIMEOUT(tray.popup() && tray.popup()->isVisible(), 30000);
        QQuickWindow* popup = tray.popup();
        QCOMPARE(popup->width(), 360);
        QVERIFY(popup->flags().testFlag(Qt::FramelessWindowHint));
        // Beside the icon, on the screen.
        QVERIFY(screenArea.contains(popup->geometry()));
        QVERIFY(popup->y() >= tray.iconGeometry().bottom());
        QTest::qWait(500);

        QDir().mkpath(QStringLiteral(AMBREL_SCREENSHOT_DIR));
        QProcess shot;
        shot.start("import", {"-window", "root", AMBREL_SCREENSHOT_DIR "/TrayIconX11Test.png"});
        QVERIFY(shot.waitForFinished(30000));

        tray.setWanted(false);
        QVERIFY(!tray.isShown());
        QVERIFY(!popup->isVisible());
        QCOMPARE(shown.count(), 2);
        host.kill();
        host.waitForFinished(30000);
    }
};

QTEST_MAIN(TrayIconX11Test)
#include "TrayIconX11Test.moc"
