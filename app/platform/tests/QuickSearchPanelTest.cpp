// The quick-search controller and its panel window offscreen, over a model on a real temporary
// index with file actions that record what would reach the desktop: one panel for every showing,
// its place, focus in the field, the key table at work (Return with and without Ctrl and Alt on
// files and recent searches, Escape, Up and Down, keys for the field), what each action leaves
// behind, hiding when another window takes the focus, the hot key's toggle, refreshes after
// index changes, and that "Open" shows a program in the file manager instead of running it.

#include "app/platform/QuickSearchPanel.h"
#include "app/model/quicksearch/QuickSearchPlacement.h"
#include "app/platform/QuickSearchController.h"
#include "app/platform/tests/DesktopScreenFixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include <sys/stat.h>

using namespace ambrel;
using namespace ambrel::test;

namespace {

struct PanelFixture {
    DesktopScreenFixture screenFixture;
    ScreenHarness harness {{200, 100}}; // its engine and its watch for QML warnings
    int mainWindowOpened = 0;
    std::unique_ptr<QuickSearchController> controller;

    PanelFixture()
    {
        screenFixture.model->openMainWindow = [this] { ++mainWindowOpened; };
        controller = std::make_unique<QuickSearchController>(*screenFixture.model,
            *harness.engine(), QuickSearchController::Desktop::over(screenFixture.fileActions));
        controller->pointer = [] { return QPoint(10, 10); };
    }
    ~PanelFixture() { controller.reset(); }

    AppModel& appModel() { return *screenFixture.model; }
    QuickSearchModel& model() { return controller->model(); }
    QuickSearchPanel* panel() { return controller->panel(); }

    // Shows the panel and lets its results land.
    void show(const QString& text = {})
    {
        controller->show(text);
        settle();
    }
    void settle()
    {
        QVERIFY(screenFixture.environment.jobs->settle());
        QTest::qWait(20);
    }
    // Presses a key in the panel window, as the user would.
    void key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(panel(), Qt::Key(key), modifiers);
        settle();
    }
    void type(const char* text)
    {
        for (const char* c = text; *c != 0; ++c)
            QTest::keyClick(panel(), *c);
        screenFixture.environment.scheduler->advance(QuickSearchModel::debounce);
        settle();
    }
    QQuickItem* field()
    {
        return panel()->view()->findChild<QQuickItem*>(QStringLiteral("quickSearchField"));
    }
    std::string path(const char* relative) const { return screenFixture.library.path(relative); }
};

QUrl fileUrl(const std::string& path)
{
    return QUrl::fromLocalFile(QString::fromStdString(path));
}

} // namespace

class QuickSearchPanelTest : public QObject {
    Q_OBJECT

private slots:
    // Created on first use, then the same window; placed by the placement rule on the screen
    // under the pointer; in front with the field focused; one key monitor.
    void showsOnePanelInFrontWithFocus()
    {
        PanelFixture fixture;
        QVERIFY(!fixture.panel());
        fixture.show();
        QuickSearchPanel* panel = fixture.panel();
        QVERIFY(panel);
        QVERIFY(panel->view());
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->size(), QSize(680, 540));
        QVERIFY(panel->flags().testFlag(Qt::Tool));
        QVERIFY(panel->flags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(panel->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!panel->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QTRY_VERIFY_WITH_TIMEOUT(panel->isActive(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(fixture.field()->hasActiveFocus(), 10000);
        QVERIFY(fixture.controller->keyMonitorInstalled());

        QScreen* screen = QGuiApplication::primaryScreen();
        const auto origin = quickSearchPanelOrigin(
            {{screen->geometry(), screen->availableGeometry()}}, 0, QPoint(10, 10), panel->size());
        QCOMPARE(panel->position(), *origin);

        // Moved away by the user, it comes back to its place at the next showing.
        panel->setPosition(origin->x() + 50, origin->y() + 40);
        fixture.controller->hide();
        QVERIFY(!fixture.controller->keyMonitorInstalled());
        fixture.show();
        fixture.show();
        QCOMPARE(fixture.panel(), panel);
        QCOMPARE(panel->position(), *origin);
        QCOMPARE(fixture.model().focusToken(), 3);

        const QImage shot = panel->grabWindow();
        QDir().mkpath(QStringLiteral(AMBREL_SCREENSHOT_DIR));
        QVERIFY(shot.save(QStringLiteral(AMBREL_SCREENSHOT_DIR "/QuickSearchPanelTest-panel.png")));
    }

    // Letters, Left, Right and Backspace reach the field; Up and Down move the selection and
    // leave the caret; Escape hides the panel and removes the key monitor.
    void keysOfThePanel()
    {
        PanelFixture fixture;
        fixture.show();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.field()->hasActiveFocus(), 10000);
        fixture.type("pdfx");
        fixture.key(Qt::Key_Backspace);
        fixture.key(Qt::Key_Left);
        fixture.key(Qt::Key_Right);
        fixture.screenFixture.environment.scheduler->advance(QuickSearchModel::debounce);
        fixture.settle();
        QCOMPARE(fixture.model().text(), std::string("pdf"));
        QVERIFY(fixture.model().results().size() >= 2);
        const int caret = fixture.field()->property("cursorPosition").toInt();

        fixture.key(Qt::Key_Down);
        QCOMPARE(fixture.model().selectedIndex(), 1);
        fixture.key(Qt::Key_Up);
        fixture.key(Qt::Key_Up);
        QCOMPARE(fixture.model().selectedIndex(), 0);
        QCOMPARE(fixture.field()->property("cursorPosition").toInt(), caret);

        fixture.key(Qt::Key_Escape);
        QVERIFY(!fixture.panel()->isVisible());
        QVERIFY(!fixture.controller->keyMonitorInstalled());
        QVERIFY(fixture.screenFixture.opened.isEmpty());
    }

    // Return and keypad Enter with each modifier on a file: what happens, that the typed text
    // is remembered, and that the panel goes.
    void returnOnAFile_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("outcome"); // opened, shown, main window

        QTest::newRow("Return opens") << int(Qt::Key_Return) << int(Qt::NoModifier) << "opened";
        QTest::newRow("keypad Enter opens")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "opened";
        QTest::newRow("Ctrl shows in Ambrel")
            << int(Qt::Key_Return) << int(Qt::ControlModifier) << "main window";
        QTest::newRow("Ctrl wins over Alt")
            << int(Qt::Key_Return) << int(Qt::ControlModifier | Qt::AltModifier) << "main window";
        QTest::newRow("Alt shows in the file manager")
            << int(Qt::Key_Return) << int(Qt::AltModifier) << "shown";
        QTest::newRow("Shift changes nothing")
            << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "opened";
    }

    void returnOnAFile()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, outcome);

        PanelFixture fixture;
        fixture.show("budget");
        QVERIFY(!fixture.model().results().empty());
        const FileRecord file = fixture.model().results().front();
        QCOMPARE(file.path, fixture.path("Documents/budget.pdf"));
        fixture.key(key, Qt::KeyboardModifiers::fromInt(modifiers));

        QVERIFY(!fixture.panel()->isVisible());
        QVERIFY(!fixture.controller->keyMonitorInstalled());
        QCOMPARE(fixture.model().history().entries, std::vector<std::string> {"budget"});
        if (outcome == "opened") {
            QCOMPARE(fixture.screenFixture.opened, QList<QUrl> {fileUrl(file.path)});
            QVERIFY(fixture.screenFixture.shown.isEmpty());
        } else if (outcome == "shown") {
            QVERIFY(fixture.screenFixture.opened.isEmpty());
            QCOMPARE(fixture.screenFixture.shown, QList<QList<QUrl>> {{fileUrl(file.path)}});
        } else {
            QVERIFY(fixture.screenFixture.opened.isEmpty());
            QCOMPARE(fixture.mainWindowOpened, 1);
            QCOMPARE(fixture.appModel().searchText(), std::string("budget"));
            QCOMPARE(fixture.appModel().pendingSelection().value_or(""), file.path);
        }
    }

    // Return on a recent search puts it in the field (the panel stays and searches it); with
    // Ctrl it is searched in the main window and the panel goes.
    void returnOnARecentSearch()
    {
        PanelFixture fixture;
        fixture.model().remember("holiday");
        fixture.show();
        QCOMPARE(fixture.model().selectedKind(), QString("search"));
        fixture.key(Qt::Key_Return);
        QVERIFY(fixture.panel()->isVisible());
        QCOMPARE(fixture.model().text(), std::string("holiday"));
        QTRY_COMPARE_WITH_TIMEOUT(fixture.field()->property("cursorPosition").toInt(), 7, 10000);
        fixture.screenFixture.environment.scheduler->advance(QuickSearchModel::debounce);
        fixture.settle();
        QCOMPARE(fixture.model().results().front().path, fixture.path("Pictures/holiday.jpg"));

        fixture.model().remember("budget");
        fixture.show();
        fixture.key(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!fixture.panel()->isVisible());
        QVERIFY(!fixture.controller->keyMonitorInstalled());
        QCOMPARE(fixture.appModel().searchText(), std::string("budget"));
        QCOMPARE(fixture.mainWindowOpened, 1);
        QCOMPARE(fixture.model().history().entries.front(), std::string("budget"));
    }

    // Return with no row at all is swallowed and does nothing.
    void returnWithoutARow()
    {
        PanelFixture fixture;
        fixture.show("the");
        QCOMPARE(fixture.model().rowCount(), 0);
        QVERIFY(fixture.controller->handleKey(Qt::Key_Return, {}));
        QVERIFY(fixture.panel()->isVisible());
        QVERIFY(fixture.screenFixture.opened.isEmpty());
        QVERIFY(fixture.model().history().entries.empty());
        // Keys for the field pass, and nothing is handled once the panel is hidden.
        QVERIFY(!fixture.controller->handleKey(Qt::Key_A, {}));
        fixture.controller->hide();
        QVERIFY(!fixture.controller->handleKey(Qt::Key_Escape, {}));
    }

    // "Open" never starts a program: an executable script is shown in the file manager; a
    // document opens. With an empty field nothing is remembered, though the history is written.
    void openShowsProgramsInTheFileManager()
    {
        PanelFixture fixture;
        QTemporaryDir directory;
        const std::string script = directory.filePath("install.sh").toStdString();
        {
            QFile file(QString::fromStdString(script));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\necho hello\n");
        }
        QCOMPARE(::chmod(script.c_str(), 0755), 0);
        FileRecord program;
        program.path = script;
        program.name = "install.sh";

        fixture.show();
        fixture.controller->perform(QuickSearchAction::open, program);
        QVERIFY(fixture.screenFixture.opened.isEmpty());
        QCOMPARE(fixture.screenFixture.shown, QList<QList<QUrl>> {{fileUrl(script)}});
        QVERIFY(fixture.model().history().entries.empty());

        FileRecord document;
        document.path = fixture.path("Documents/notes.txt");
        fixture.show();
        fixture.controller->perform(QuickSearchAction::open, document);
        QCOMPARE(fixture.screenFixture.opened, QList<QUrl> {fileUrl(document.path)});
    }

    // A click into another window takes the focus: the panel hides and drops its monitor.
    void hidesWhenAnotherWindowTakesTheFocus()
    {
        PanelFixture fixture;
        fixture.show();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.panel()->isActive(), 10000);
        QWindow other;
        other.resize(100, 100);
        other.show();
        other.requestActivate();
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.panel()->isVisible(), 10000);
        QVERIFY(!fixture.controller->keyMonitorInstalled());
    }

    // The hot key hides a visible panel and shows a hidden one with an empty field.
    void toggle()
    {
        PanelFixture fixture;
        fixture.show("budget");
        fixture.controller->toggle();
        QVERIFY(!fixture.panel()->isVisible());
        QVERIFY(!fixture.controller->keyMonitorInstalled());
        fixture.controller->toggle();
        fixture.settle();
        QVERIFY(fixture.panel()->isVisible());
        QVERIFY(fixture.controller->keyMonitorInstalled());
        QCOMPARE(fixture.model().text(), std::string());
    }

    // After an index change the visible panel refreshes and keeps the selected file; a hidden
    // one reads nothing.
    void refreshesAfterIndexChangesWhileVisible()
    {
        PanelFixture fixture;
        fixture.show("pdfs");
        fixture.key(Qt::Key_Down);
        const std::string selected = fixture.model().selectedRow()->file.path;
        const int jobs = fixture.screenFixture.environment.jobs->count();
        fixture.appModel().onIndexChanged();
        fixture.settle();
        QCOMPARE(fixture.screenFixture.environment.jobs->count(), jobs + 1);
        QCOMPARE(fixture.model().selectedRow()->file.path, selected);

        fixture.controller->hide();
        fixture.appModel().onIndexChanged();
        fixture.settle();
        QCOMPARE(fixture.screenFixture.environment.jobs->count(), jobs + 1);
    }
};

QTEST_MAIN(QuickSearchPanelTest)
#include "QuickSearchPanelTest.moc"
