// The main window as the desktop meets it, end to end under a real window manager:
//
//   - its X class is the one the desktop entry names (StartupWMClass), so launchers and task
//     bars match the window to the entry;
//   - at twice the scale (QT_SCALE_FACTOR=2) and more the first window fits the screen, its
//     title bar (the frame the window manager draws) on the screen too, and so does its least
//     height;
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

// The display's size, or a window's content on the screen as xwininfo reads it (xdotool's
// position of a window inside a window manager's frame is off by the frame's offsets).
QRect geometryOf(const QString& window)
{
    if (window == "display") {
        const QStringList size = AppSession::xdotool({"getdisplaygeometry"}).split(' ');
        return size.size() == 2 ? QRect(0, 0, size[0].toInt(), size[1].toInt()) : QRect();
    }
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {"-id", window});
    if (!xwininfo.waitForFinished(30000))
        return {};
    QMap<QString, int> values;
    for (const QString& line : QString::fromUtf8(xwininfo.readAllStandardOutput()).split('\n'))
        values[line.section(':', 0, 0).trimmed()] = line.section(':', 1).trimmed().toInt();
    return QRect(values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"],
        values["Height"]);
}

// The numbers of a window's property as xprop prints it that follow `label`, in order:
// "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 4" after "=" is left, right, top, bottom; in
// WM_NORMAL_HINTS, "program specified minimum size: 682 by 448" the least width and height.
QList<int> propertyNumbers(const QString& window, const QString& property, const QString& label)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-id", window, property});
    if (!xprop.waitForFinished(30000))
        return {};
    const QString text = QString::fromUtf8(xprop.readAllStandardOutput());
    const qsizetype at = text.indexOf(label);
    if (at < 0)
        return {};
    QList<int> numbers;
    static const QRegularExpression number(QStringLiteral("^[, ]*(?:by )?(-?\\d+)"));
    for (QString rest = text.mid(at + label.size()).section('\n', 0, 0);;) {
        const QRegularExpressionMatch match = number.match(rest);
        if (!match.hasMatch())
            break;
        numbers.push_back(match.captured(1).toInt());
        rest = rest.mid(match.capturedLength());
    }
    return numbers;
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

    void firstWindowFitsAtLargeScales_data()
    {
        QTest::addColumn<QByteArray>("scale");
        QTest::newRow("2x") << QByteArray("2");
        // On the 1440x900 display of the tests: 439 points high, fewer than the window's parts
        // want (as at 2x on a 768-pixel screen), and still wide enough for them.
        QTest::newRow("2.05x") << QByteArray("2.05");
    }
    void firstWindowFitsAtLargeScales()
    {
        QFETCH(QByteArray, scale);
        AppSession session;
        QVERIFY(session.ready());
        const QStringList arguments = launchArguments(session);
        qputenv("QT_SCALE_FACTOR", scale);
        QProcess& app = session.launch(arguments);
        qunsetenv("QT_SCALE_FACTOR");
        const QString window = session.waitForWindow(app, "Ambrel");
        QVERIFY2(!window.isEmpty(), "the main window did not show");
        QTest::qWait(3000);
        const QRect display = geometryOf("display");
        const QRect shown = geometryOf(window);
        // The window manager's frame around it: the title bar above, the edges around.
        const QList<int> extents = propertyNumbers(window, "_NET_FRAME_EXTENTS", "=");
        QCOMPARE(extents.size(), 4);
        const QRect frame = shown.adjusted(-extents[0], -extents[2], extents[1], extents[3]);
        const QList<int> least
            = propertyNumbers(window, "WM_NORMAL_HINTS", "program specified minimum size:");
        AppSession::screenshot("scale-" + QString::fromLatin1(scale));
        QVERIFY(!display.isEmpty());
        const QString where = QStringLiteral("frame %1,%2 %3x%4 on a %5x%6 display")
                                  .arg(frame.x())
                                  .arg(frame.y())
                                  .arg(frame.width())
                                  .arg(frame.height())
                                  .arg(display.width())
                                  .arg(display.height());
        // The title bar is on the screen, and the frame as wide as the screen at most.
        QVERIFY2(frame.top() >= display.top() && frame.left() >= display.left()
                && frame.right() <= display.right(),
            qPrintable(where));
        // As high as the screen at most: the least height, too, leaves room for the frame.
        QVERIFY2(frame.bottom() <= display.bottom(), qPrintable(where));
        QCOMPARE(least.size(), 2);
        QVERIFY2(least[1] + extents[2] + extents[3] <= display.height(),
            qPrintable(QStringLiteral("least height %1, %2").arg(least[1]).arg(where)));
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
