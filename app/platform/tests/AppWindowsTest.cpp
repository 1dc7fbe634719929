// The application's windows as windows, offscreen: the main window's first size fits the screen
// with room for its frame, the frame placed on the screen, and its least size keeps every column
// whole (the inspector is refused where the screen has no room for it); Escape and Ctrl+W close the
// settings and keyboard-shortcuts windows, except while the settings' recorder takes a chord.

#include "app/platform/tests/ShellFixture.h"
#include "app/views/WindowPlacement.h"
#include "app/views/tests/ScreenHarness.h"

#include <QScreen>
#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

namespace {

// A window type of the module, made with the harness's engine.
std::unique_ptr<QQuickWindow> makeWindow(ScreenHarness& screen, const QString& type)
{
    QQmlComponent component(screen.engine());
    component.setData("import QtQuick\nimport Ambrel\n" + type.toUtf8() + " {}\n",
        QUrl(QStringLiteral("qrc:/screen-test/Window.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    if (!window)
        qWarning("%s", qPrintable(component.errorString()));
    return window;
}

QQuickItem* findUnder(QQuickItem* item, const QString& objectName)
{
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findUnder(child, objectName))
            return found;
    }
    return nullptr;
}

QQuickItem* findIn(QQuickWindow* window, const QString& objectName)
{
    return findUnder(window->contentItem(), objectName);
}

// Opens the window and waits until it is shown and takes keys.
bool show(QQuickWindow* window)
{
    window->show();
    window->requestActivate();
    return QTest::qWaitForWindowExposed(window, 10000);
}

} // namespace

class AppWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Its wish is 1180 × 760; on the 800 × 600 offscreen screen it opens within the screen,
    // never below its least size.
    void firstSizeFitsTheScreen()
    {
        ShellFixture f;
        ScreenHarness screen;
        auto window = makeWindow(screen, "MainWindow");
        QVERIFY(window);
        const QRect available = window->screen()->availableGeometry();
        QVERIFY(available.width() < 1180);
        QVERIFY2(
            window->width() <= available.width(), qPrintable(QString::number(window->width())));
        QVERIFY(window->height() <= available.height());
        QVERIFY(window->width() >= window->minimumWidth());
        QVERIFY(window->height() >= window->minimumHeight());
        QVERIFY(show(window.get()));
        QVERIFY(screen.settle());
    }

    // The first geometry: the client size, and the frame's top-left as its position. The
    // frame (here 8 at the sides and bottom, 40 above) always starts inside the free area, so
    // the title bar is on the screen, also on a second screen and below a top panel.
    void firstGeometry_data()
    {
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        const QSize least(681, 434);
        QTest::newRow("room for the wish: centred")
            << least << QRect(0, 0, 1920, 1080) << QRect(362, 136, 1180, 760);
        QTest::newRow("a second screen below a top panel")
            << least << QRect(1920, 32, 1920, 1048) << QRect(2282, 152, 1180, 760);
        QTest::newRow("a small screen: as much as fits with the frame")
            << least << QRect(0, 0, 1024, 600) << QRect(0, 0, 1008, 552);
        QTest::newRow("below the least size: the least, the frame at the top-left")
            << least << QRect(0, 0, 720, 450) << QRect(0, 0, 704, 434);
        QTest::newRow("wider than the screen at the least size")
            << QSize(800, 434) << QRect(100, 24, 720, 450) << QRect(100, 24, 800, 434);
    }

    void firstGeometry()
    {
        QFETCH(QSize, minimum);
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        QCOMPARE(WindowPlacement::firstGeometry(
                     QSize(1180, 760), minimum, available, WindowPlacement::frameAllowance),
            expected);
    }

    // Showing the inspector widens the least size by its column; on a screen too narrow for
    // that column beside the sidebar and the detail area it is refused, never cut at the edge.
    void theInspectorNeverClips()
    {
        ShellFixture f;
        ScreenHarness screen;
        // The offscreen platform cannot tell a window manager of a new least size.
        screen.allowWarning(QRegularExpression("does not support propagateSizeHints"));
        auto window = makeWindow(screen, "MainWindow");
        QVERIFY(window);
        QVERIFY(show(window.get()));
        const int least = window->minimumWidth();
        QCOMPARE(least, 200 + 1 + 480);
        const int screenWidth = window->screen()->availableGeometry().width();

        f.model->setShowsInspector(true);
        QVERIFY(screen.settle());
        if (least + 1 + 260 > screenWidth) {
            QVERIFY(!f.model->showsInspector());
            QCOMPARE(window->minimumWidth(), least);
        } else {
            QCOMPARE(window->minimumWidth(), least + 1 + 260);
            QTRY_VERIFY_WITH_TIMEOUT(window->width() >= window->minimumWidth(), 10000);
        }
        auto* inspector = findIn(window.get(), "inspectorView");
        QVERIFY(inspector);
        if (inspector->isVisible()) {
            const QPointF right = inspector->mapToScene(QPointF(inspector->width(), 0));
            QVERIFY(right.x() <= window->width());
            QVERIFY(inspector->width() >= 260);
        }
    }

    void closingKeys_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("settings, Escape") << "SettingsWindow" << int(Qt::Key_Escape) << 0;
        QTest::newRow("settings, Ctrl+W")
            << "SettingsWindow" << int(Qt::Key_W) << int(Qt::ControlModifier);
        QTest::newRow("shortcuts, Escape") << "ShortcutsWindow" << int(Qt::Key_Escape) << 0;
        QTest::newRow("shortcuts, Ctrl+W")
            << "ShortcutsWindow" << int(Qt::Key_W) << int(Qt::ControlModifier);
    }

    void closingKeys()
    {
        QFETCH(QString, type);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        ShellFixture f;
        ScreenHarness screen;
        auto window = makeWindow(screen, type);
        QVERIFY(window);
        QVERIFY(show(window.get()));
        QTest::keyClick(window.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 10000);
        // Opened again, it shows as before.
        QVERIFY(show(window.get()));
        QVERIFY(window->isVisible());
        QVERIFY(screen.settle());
    }

    // While the recorder waits for a chord, Escape only stops the recording and Ctrl+W goes to
    // the recorder as a chord; the window stays.
    void theRecorderKeepsItsKeys()
    {
        ShellFixture f;
        ScreenHarness screen;
        auto window = makeWindow(screen, "SettingsWindow");
        QVERIFY(window);
        QVERIFY(show(window.get()));
        auto* recorder = findIn(window.get(), "shortcutRecorder");
        QVERIFY(recorder);
        const QPoint centre
            = recorder->mapToScene(QPointF(recorder->width() / 2, recorder->height() / 2))
                  .toPoint();
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre);
        QTRY_VERIFY_WITH_TIMEOUT(recorder->hasActiveFocus(), 10000);
        QVERIFY(recorder->property("highlighted").toBool());
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(screen.settle());
        QVERIFY(window->isVisible());
        QVERIFY(!recorder->property("highlighted").toBool());

        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre);
        QTRY_VERIFY_WITH_TIMEOUT(recorder->property("highlighted").toBool(), 10000);
        QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
        QVERIFY(screen.settle());
        QVERIFY(window->isVisible());
        QVERIFY(!recorder->property("highlighted").toBool());

        // Not recording, the window's keys are back.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 10000);
    }
};

QTEST_MAIN(AppWindowsTest)
#include "AppWindowsTest.moc"
