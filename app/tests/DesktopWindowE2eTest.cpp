// The main window as the desktop meets it, end to end under a real window manager:
//
//   - its X class is the one the desktop entry names (StartupWMClass), so launchers and task
//     bars match the window to the entry;
//   - at twice the scale (QT_SCALE_FACTOR=2) the first window fits the screen;
//   - Ctrl+I in a window too narrow for the inspector widens the window: nothing is cut;
//   - Alt+G opens the Go menu with real key presses, and its items take Down and Return.

#include "app/tests/AppSession.h"

#include <QRegularExpression>

#include <QtTest>

using namespace ambrel::test;

namespace {

QStringList launchArguments(AppSession& session)
{
    session.writeFile("tree/Documents/notes.txt", "notes\n");
    session.writeFile("tree/Pictures/beach.png", "not really a picture\n");
    return {"-AmbrelRoots", session.path("tree"), "-AmbrelDatabase", session.path("index.sqlite"),
        "-AmbrelSkipOnboarding", "YES"};
}

// The geometry xdotool reports for a window, or for the display with "display".
QRect geometryOf(const QString& window)
{
    const QString shell = window == "display"
        ? AppSession::xdotool({"getdisplaygeometry"})
        : AppSession::xdotool({"getwindowgeometry", "--shell", window});
    if (window == "display") {
        const QStringList size = shell.split(' ');
        return size.size() == 2 ? QRect(0, 0, size[0].toInt(), size[1].toInt()) : QRect();
    }
    QMap<QString, int> values;
    for (const QString& line : shell.split('\n'))
        values[line.section('=', 0, 0)] = line.section('=', 1).toInt();
    return QRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
}

// The value of a key of the desktop entry's main group.
QString desktopEntryValue(const QString& key)
{
    QFile file(QStringLiteral(AMBREL_DESKTOP_ENTRY));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1).trimmed();
    }
    return {};
}

// Starts the program on a small tree; its main window's id, empty when it did not show.
QString startWithWindow(AppSession& session)
{
    if (!session.ready())
        return {};
    QProcess& app = session.launch(launchArguments(session));
    return session.waitForWindow(app, "Ambrel");
}

} // namespace

class DesktopWindowE2eTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        if (!AppSession::displayAvailable())
            QSKIP("needs an X display with a window manager: scripts/test runs this in xvfb-run");
    }

    void classMatchesTheDesktopEntry()
    {
        AppSession session;
        const QString window = startWithWindow(session);
        QVERIFY2(!window.isEmpty(), "the main window did not show");
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {"-id", window, "WM_CLASS"});
        QVERIFY(xprop.waitForFinished(30000));
        // WM_CLASS(STRING) = "ambrel", "Ambrel"
        const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
        const QString windowClass = line.section('"', 3, 3);
        QVERIFY2(!windowClass.isEmpty(), qPrintable(line));
        QCOMPARE(desktopEntryValue("StartupWMClass"), windowClass);
        const QStringList categories = desktopEntryValue("Categories").split(';');
        QVERIFY(categories.contains("Utility"));
        QVERIFY(categories.contains("FileTools"));
        QVERIFY(!categories.contains("Core"));
    }

    void firstWindowFitsAtDoubleScale()
    {
        AppSession session;
        QVERIFY(session.ready());
        const QStringList arguments = launchArguments(session);
        qputenv("QT_SCALE_FACTOR", "2");
        QProcess& app = session.launch(arguments);
        qunsetenv("QT_SCALE_FACTOR");
        const QString window = session.waitForWindow(app, "Ambrel");
        QVERIFY2(!window.isEmpty(), "the main window did not show");
        QTest::qWait(3000);
        const QRect display = geometryOf("display");
        const QRect shown = geometryOf(window);
        AppSession::screenshot("double-scale");
        QVERIFY(!display.isEmpty());
        QVERIFY2(display.contains(shown),
            qPrintable(QStringLiteral("window %1,%2 %3x%4 on a %5x%6 display")
                           .arg(shown.x())
                           .arg(shown.y())
                           .arg(shown.width())
                           .arg(shown.height())
                           .arg(display.width())
                           .arg(display.height())));
    }

    void inspectorWidensANarrowWindow()
    {
        AppSession session;
        const QString window = startWithWindow(session);
        QVERIFY2(!window.isEmpty(), "the main window did not show");
        AppSession::xdotool({"windowsize", "--sync", window, "700", "500"});
        QTRY_VERIFY_WITH_TIMEOUT(geometryOf(window).width() <= 700, 30000);
        QVERIFY(AppSession::pressIn(
            window, "ctrl+i", [&] { return geometryOf(window).width() >= 200 + 480 + 260; }));
        QTest::qWait(500);
        AppSession::screenshot("narrow-window-inspector");
        QVERIFY(geometryOf("display").contains(geometryOf(window)));
    }

    void goMenuFromTheKeyboard()
    {
        AppSession session;
        const QString window = startWithWindow(session);
        QVERIFY2(!window.isEmpty(), "the main window did not show");
        QVERIFY(AppSession::waitForIndexed(session.path("index.sqlite"), 2));
        AppSession::xdotool({"windowactivate", "--sync", window});
        QTRY_COMPARE_WITH_TIMEOUT(AppSession::activeWindow(), window, 30000);
        // Home, Recents, Images.
        QVERIFY(AppSession::key("alt+g"));
        QTest::qWait(500);
        AppSession::screenshot("go-menu");
        for (int i = 0; i < 3; ++i)
            QVERIFY(AppSession::key("Down"));
        QVERIFY(AppSession::key("Return"));
        QTRY_VERIFY_WITH_TIMEOUT(AppSession::windowName(window).startsWith("Images"), 60000);
    }
};

QTEST_MAIN(DesktopWindowE2eTest)
#include "DesktopWindowE2eTest.moc"
