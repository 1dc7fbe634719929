// The main window's content offscreen over a model on a real temporary index, driven like a
// user: every sidebar destination, a search with its chips, the inspector and the layouts, the
// preview window, the toast with Undo after a real move to the Trash, saved searches removed
// from their context menu, the keyboard reaching the files however they came to be shown, and
// the keyboard-shortcuts card. No store call runs on the interface thread, even with an index
// that answers slowly. Screenshots in light and dark.

#include "app/model/tests/StatementWatch.h"
#include "app/model/window/FileInspectorModel.h"
#include "app/views/Theme.h"
#include "app/views/tests/LibraryScreenFixture.h"

#include <QAccessible>
#include <QQmlProperty>
#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

namespace {

QString textOf(QObject* item)
{
    return item ? item->property("text").toString() : QString();
}

void typeText(QWindow* window, const char* text)
{
    for (const char* c = text; *c != 0; ++c)
        QTest::keyClick(window, *c);
}

// A media reader for the inspector that reads nothing, so no helper process starts.
MediaMetadata noMedia(const FileRecord&)
{
    return {};
}

// The main window over a fresh temporary index, loaded and shown at home.
struct MainWindow {
    ScreenFixture fixture;
    ScreenHarness screen {QSize(1180, 820)};

    MainWindow()
    {
        fixture.model->reload();
        settle();
    }

    bool load() { return screen.load(QStringLiteral("ContentView")); }
    AppModel& model() { return *fixture.model; }
    void settle()
    {
        QVERIFY(fixture.environment.jobs->settle());
        screen.settle();
    }
    QQuickItem* shownScreen()
    {
        return screen.find<QQuickItem>(QStringLiteral("detailScreen"))
            ->property("item")
            .value<QQuickItem*>();
    }
    QQuickItem* row(const QString& title)
    {
        for (QQuickItem* row : shownItems(screen.root(), QStringLiteral("sidebarRow"))) {
            if (row->property("title").toString() == title)
                return row;
        }
        return nullptr;
    }
    QQuickItem* fileRow(const QString& name)
    {
        for (QQuickItem* row : shownItems(screen.root(), QStringLiteral("fileCard"))) {
            if (row->property("name").toString() == name)
                return row;
        }
        return nullptr;
    }
};

// Stands for the global hot-key facility: its text of the recorded shortcut.
class FakeHotKey : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
    Q_PROPERTY(bool available MEMBER available CONSTANT)

public:
    QString text;
    QString status;
    bool available = true;
};

// The title of the destination shown; no destination shows home.
QString shownTitle(const AppModel& model)
{
    return model.destination().value_or(Destination::home()).title();
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        FileInspectorModel::setDefaultMediaReader(&noMedia);
        StatementWatch::install();
    }
    void init() { resetLook(); }

    // Every row shows its destination's screen and is the one highlighted; Ctrl+click on the
    // highlighted row leaves no destination and home shows.
    void everyDestination()
    {
        MainWindow window;
        QVERIFY(window.load());
        QCOMPARE(window.shownScreen()->objectName(), QString("HomeView"));
        const QStringList sections {"Library", "Smart Folders", "Tidy Up"};
        QStringList titles;
        for (QQuickItem* title : shownItems(window.screen.root(), "sidebarSectionTitle"))
            titles << textOf(title);
        QCOMPARE(titles, sections);

        const QList<QPair<QString, QString>> destinations {{"Home", "HomeView"},
            {"Recents", "FileBrowserView"}, {"Images", "FileBrowserView"},
            {"Videos", "FileBrowserView"}, {"Music", "FileBrowserView"},
            {"Documents", "FileBrowserView"}, {"Archives", "FileBrowserView"},
            {"Apps", "FileBrowserView"}, {"Screenshots", "FileBrowserView"},
            {"Large Files", "FileBrowserView"}, {"Downloaded From", "DownloadsView"},
            {"Clean Up", "CleanupView"}, {"Duplicates", "DuplicatesView"}};
        // The rows are made once: a move changes their highlight, not the items.
        QList<QPointer<QQuickItem>> rowsMade;
        for (QQuickItem* each : shownItems(window.screen.root(), "sidebarRow"))
            rowsMade << each;
        QCOMPARE(rowsMade.size(), destinations.size());
        for (const auto& [title, screenName] : destinations) {
            QQuickItem* row = window.row(title);
            QVERIFY2(row, qPrintable(title));
            window.screen.click(row);
            window.settle();
            QCOMPARE(shownTitle(window.model()), title);
            QCOMPARE(window.shownScreen()->objectName(), screenName);
            QVERIFY(window.row(title)->property("selected").toBool());
            int highlighted = 0;
            for (QQuickItem* each : shownItems(window.screen.root(), "sidebarRow"))
                highlighted += each->property("selected").toBool() ? 1 : 0;
            QCOMPARE(highlighted, 1);
            if (screenName == "FileBrowserView")
                QCOMPARE(
                    textOf(window.shownScreen()->findChild<QQuickItem*>("screenTitle")), title);
        }
        QList<QPointer<QQuickItem>> rowsShown;
        for (QQuickItem* each : shownItems(window.screen.root(), "sidebarRow"))
            rowsShown << each;
        QCOMPARE(rowsShown, rowsMade);
        // The documents list lists the documents.
        window.screen.click(window.row("Documents"));
        window.settle();
        QVERIFY(window.fileRow("budget.pdf"));

        window.screen.click(window.row("Documents"), Qt::LeftButton, Qt::ControlModifier);
        window.settle();
        QVERIFY(!window.model().destination());
        QCOMPARE(window.shownScreen()->objectName(), QString("HomeView"));
        for (QQuickItem* each : shownItems(window.screen.root(), "sidebarRow"))
            QVERIFY(!each->property("selected").toBool());
    }

    // The sidebar is a stop of the Tab chain; there Up and Down move the destination row by row
    // across the sections, Home and End to the ends, and the current row wears the focus ring
    // while the list has the keys.
    void sidebarKeys_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("destination");
        const int up = Qt::Key_Up;
        const int down = Qt::Key_Down;
        QTest::newRow("down") << QList<int> {down} << "Recents";
        QTest::newRow("down twice") << QList<int> {down, down} << "Images";
        QTest::newRow("down and up") << QList<int> {down, up} << "Home";
        QTest::newRow("up at the top stays") << QList<int> {up} << "Home";
        QTest::newRow("into the next section")
            << QList<int> {down, down, down, down, down, down, down, down} << "Screenshots";
        QTest::newRow("end") << QList<int> {int(Qt::Key_End)} << "Duplicates";
        QTest::newRow("end and up") << QList<int> {int(Qt::Key_End), up} << "Clean Up";
        QTest::newRow("home") << QList<int> {down, down, int(Qt::Key_Home)} << "Home";
    }

    void sidebarKeys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, destination);
        MainWindow window;
        QVERIFY(window.load());
        window.screen.click(window.row("Home"));
        window.settle();
        // From the search field, Tab reaches the sidebar.
        window.screen.key(Qt::Key_F, Qt::ControlModifier);
        auto* list = window.screen.find("sidebarList");
        for (int i = 0; i < 10 && !list->hasActiveFocus(); ++i)
            window.screen.key(Qt::Key_Tab);
        QVERIFY(list->hasActiveFocus());
        for (int key : keys)
            window.screen.key(key);
        window.settle();
        QCOMPARE(shownTitle(window.model()), destination);
        QVERIFY(list->hasActiveFocus());
        QStringList ringed;
        for (QQuickItem* ring : shownItems(window.screen.root(), "sidebarFocusRing"))
            ringed << ring->parentItem()->parentItem()->property("title").toString();
        QCOMPARE(ringed, QStringList {destination});
        if (QString(QTest::currentDataTag()) == "into the next section") {
            QVERIFY(!window.screen.screenshot("sidebar-keys-light").isEmpty());
            Theme::instance()->setAppearance(QStringLiteral("dark"));
            QVERIFY(!window.screen.screenshot("sidebar-keys-dark").isEmpty());
        }
        // Tab moves on from the sidebar, and its ring goes.
        window.screen.key(Qt::Key_Tab);
        QVERIFY(!list->hasActiveFocus());
        QVERIFY(shownItems(window.screen.root(), "sidebarFocusRing").isEmpty());
    }

    // Typing in the search field (Ctrl+F) shows the results at once and their chips after the
    // pause; Escape clears the field and the destination's screen comes back.
    void searchWithChips()
    {
        MainWindow window;
        QVERIFY(window.load());
        window.screen.click(window.row("Documents"));
        window.settle();
        window.screen.key(Qt::Key_F, Qt::ControlModifier);
        auto* field = window.screen.find("searchField");
        QVERIFY(field->hasActiveFocus());
        typeText(window.screen.window(), "pdfs from last week");
        window.screen.settle();
        QCOMPARE(window.model().searchText(), std::string("pdfs from last week"));
        QCOMPARE(window.shownScreen()->objectName(), QString("FileBrowserView"));
        QCOMPARE(textOf(window.shownScreen()->findChild<QQuickItem*>("screenTitle")),
            QString("Results"));

        window.fixture.environment.scheduler->advance(AppModel::searchDebounce);
        window.settle();
        const auto chips = shownItems(window.screen.root(), "chip");
        QCOMPARE(chips.size(), 2);
        const QString title = window.screen.root()->property("windowTitle").toString();
        QVERIFY2(title.startsWith("Results \u00B7 "), qPrintable(title));
        QVERIFY(title.contains("PDF files"));
        QVERIFY(title.endsWith(" \u2014 Ambrel"));
        QVERIFY(!window.screen.screenshot("search").isEmpty());

        window.screen.key(Qt::Key_Escape);
        window.settle();
        QCOMPARE(window.model().searchText(), std::string());
        QCOMPARE(textOf(window.shownScreen()->findChild<QQuickItem*>("screenTitle")),
            QString("Documents"));
    }

    // However the files came to be shown, the keys reach them without a click: the Menu key
    // opens the context menu of the selected file and "Copy Path" is chosen with Down and
    // Return.
    void keysReachTheFiles_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("shown from quick search") << "reveal";
        QTest::newRow("a destination picked in the sidebar") << "sidebar";
        QTest::newRow("the search field left with Escape") << "escape";
    }
    void keysReachTheFiles()
    {
        QFETCH(QString, way);
        MainWindow window;
        QVERIFY(window.load());
        const std::string budget = window.fixture.library.path("Documents/budget.pdf");
        if (way == "reveal") {
            window.model().revealFileInSearch(
                window.fixture.library.store->record(budget).value(), "budget");
        } else {
            window.screen.click(window.row("Documents"));
            if (way == "escape") {
                window.screen.key(Qt::Key_F, Qt::ControlModifier);
                typeText(window.screen.window(), "budget");
                window.screen.key(Qt::Key_Escape);
            }
        }
        // A search runs after its pause; the revealed file is selected among its results.
        window.fixture.environment.scheduler->advance(AppModel::searchDebounce);
        window.settle();
        if (way != "reveal")
            window.model().setSelection({budget});
        window.settle();
        QCOMPARE(window.model().selection(), std::set<std::string> {budget});

        window.screen.key(Qt::Key_Menu);
        auto* menu = window.shownScreen()->findChild<QObject*>("fileContextMenu");
        QVERIFY(menu);
        QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), 10000);
        QCOMPARE(
            menu->property("paths").toStringList(), QStringList {QString::fromStdString(budget)});
        QVERIFY(chooseWithKeys(window.screen, menu, QStringLiteral("menu.copyPaths")));
        QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), QString::fromStdString(budget), 10000);
    }

    // In a window just wide enough for the columns' least widths the side columns give way to
    // the detail area down to their own least widths: the inspector stays inside the window,
    // its placeholder text inside the column's margins.
    void theInspectorFitsANarrowWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("the least width") << 200 + 1 + 480 + 1 + 260;
        QTest::newRow("narrower than the columns' wishes") << 990;
    }

    void theInspectorFitsANarrowWindow()
    {
        QFETCH(int, width);
        ScreenFixture fixture;
        fixture.model->reload();
        ScreenHarness screen {QSize(width, 700)};
        QVERIFY(screen.load(QStringLiteral("ContentView")));
        fixture.model->setShowsInspector(true);
        QVERIFY(screen.settle());
        auto* inspector = screen.find("inspectorView");
        QTRY_VERIFY_WITH_TIMEOUT(inspector->isVisible(), 10000);
        const qreal right = inspector->mapToScene(QPointF(inspector->width(), 0)).x();
        QVERIFY2(right <= width, qPrintable(QString::number(right)));
        QVERIFY(inspector->width() >= 260);
        auto* description = screen.find("placeholderDescription");
        QTRY_VERIFY_WITH_TIMEOUT(description && description->isVisible(), 10000);
        const QRectF text = description->mapRectToScene(
            QRectF(0, 0, description->width(), description->height()));
        const qreal left = inspector->mapToScene(QPointF(0, 0)).x();
        QVERIFY(text.left() >= left + 16);
        QVERIFY(text.right() <= right - 16);
        QVERIFY(!screen.screenshot("narrow-inspector").isEmpty());
    }

    // The inspector button and the layout picker act on the model; the inspector shows the
    // selected file, then its stored text; Copy Text copies it; two files show their count; a
    // download shows where it came from.
    void inspectorAndLayouts()
    {
        MainWindow window;
        QVERIFY(window.load());
        window.screen.click(window.row("Documents"));
        window.settle();
        window.screen.click(window.screen.find("layout.list"));
        QCOMPARE(window.model().layout(), AppModel::Layout::list);
        window.screen.click(window.screen.find("layout.grid"));
        QCOMPARE(window.model().layout(), AppModel::Layout::grid);

        auto* inspector = window.screen.find("inspectorView");
        QVERIFY(!inspector->isVisible());
        // Its parts are made when it first shows, not with the window.
        QVERIFY(!window.screen.find("fileInspector"));
        window.screen.click(window.screen.find("inspectorButton"));
        QVERIFY(window.model().showsInspector());
        QVERIFY(inspector->isVisible());
        QCOMPARE(textOf(window.screen.find("placeholderTitle")), QString("No Selection"));

        const std::string budget = window.fixture.library.path("Documents/budget.pdf");
        {
            const auto record = window.fixture.library.store->record(budget).value();
            ExtractedContent content;
            content.text = "Total 42 for the year";
            window.fixture.library.store->updateText({{budget, record.modifiedAt, content}});
        }
        window.screen.click(window.fileRow("budget.pdf"));
        QCOMPARE(window.model().selection(), std::set<std::string> {budget});
        QVERIFY(window.screen.find("fileInspector")->isVisible());
        QCOMPARE(textOf(window.screen.find("inspectorName")), QString("budget.pdf"));
        window.settle();
        QVERIFY(window.screen.find("textSection")->isVisible());
        QCOMPARE(textOf(window.screen.find("inspectorText")), QString("Total 42 for the year"));
        QVERIFY(!window.screen.find("downloadSection")->isVisible());
        QVERIFY(!window.screen.screenshot("inspector").isEmpty());
        window.screen.click(window.screen.find("inspectorCopyText"));
        window.settle();
        QCOMPARE(window.fixture.environment.recorded->clipboard,
            std::vector<std::string> {"Total 42 for the year"});
        window.screen.click(window.screen.find("inspectorShowInFileManager"));
        QCOMPARE(window.fixture.shown.size(), 1);

        window.model().setSelection({budget, window.fixture.library.path("Documents/notes.txt")});
        window.screen.settle();
        QCOMPARE(textOf(window.screen.find("placeholderTitle")), QString("2 files"));
        QCOMPARE(textOf(window.screen.find("placeholderDescription")), QString("302 KB"));

        // A download names its source and links its web address.
        window.screen.click(window.row("Images"));
        window.settle();
        window.model().setSelection({window.fixture.library.path("Downloads/photo.jpg")});
        window.screen.settle();
        QVERIFY(window.screen.find("downloadSection")->isVisible());
        QVERIFY(window.screen.find("inspectorAddress")->isVisible());
        QCOMPARE(textOf(window.screen.find("inspectorAddress")), QString("example.com"));

        window.screen.click(window.screen.find("inspectorButton"));
        QVERIFY(!window.model().showsInspector());
        QVERIFY(!inspector->isVisible());
    }

    // Space opens the preview of the selected file in its own window; the arrows step through
    // the list; Escape closes it.
    void preview()
    {
        MainWindow window;
        QVERIFY(window.load());
        window.screen.click(window.row("Documents"));
        window.settle();
        window.screen.click(window.fileRow("notes.txt"));
        // The window is made for the first preview, not with the main window.
        QVERIFY(!window.screen.find<QQuickWindow>("previewWindow"));
        window.screen.key(Qt::Key_Space);
        auto* previewWindow = window.screen.find<QQuickWindow>("previewWindow");
        QVERIFY(previewWindow);
        QTRY_VERIFY(previewWindow->isVisible());
        window.settle();
        QCOMPARE(textOf(shownItems(previewWindow->contentItem(), "previewText").value(0)),
            QString("content of Documents/notes.txt"));
        QCOMPARE(textOf(shownItems(previewWindow->contentItem(), "previewName").value(0)),
            QString("notes.txt"));
        QDir().mkpath(QStringLiteral(AMBREL_SCREENSHOT_DIR));
        QVERIFY(previewWindow->grabWindow().save(
            QStringLiteral(AMBREL_SCREENSHOT_DIR "/MainWindowTest-preview.png")));

        const auto urls = window.model().fileURLs();
        const auto at = std::find(urls.begin(), urls.end(), *window.model().previewURL());
        QVERIFY(at != urls.end());
        QTest::keyClick(previewWindow, at + 1 != urls.end() ? Qt::Key_Right : Qt::Key_Left);
        window.settle();
        QVERIFY(*window.model().previewURL() != *at);
        QTest::keyClick(previewWindow, Qt::Key_Escape);
        window.settle();
        QVERIFY(!window.model().previewURL());
        QVERIFY(!previewWindow->isVisible());

        // A photo shows as a picture.
        QImage photo(640, 480, QImage::Format_RGB32);
        photo.fill(QColor(30, 120, 200));
        QVERIFY(photo.save(
            QString::fromStdString(window.fixture.library.path("Pictures/panorama.png")), "PNG"));
        window.screen.click(window.row("Images"));
        window.settle();
        window.screen.click(window.fileRow("panorama.png"));
        window.screen.key(Qt::Key_Space);
        QTRY_VERIFY(previewWindow->isVisible());
        auto* picture = shownItems(previewWindow->contentItem(), "previewPicture").value(0);
        QVERIFY(picture);
        QTRY_VERIFY_WITH_TIMEOUT(picture->property("hasImage").toBool(), 30000);
        QVERIFY(previewWindow->grabWindow().save(
            QStringLiteral(AMBREL_SCREENSHOT_DIR "/MainWindowTest-preview-photo.png")));
    }

    // A real move to the Trash: the toast says what moved and offers Undo; it is an alert for
    // assistive technology; Undo takes it away at once and the put-back's toast follows; a
    // toast without a batch has no Undo and goes after its time.
    void toastAndUndo()
    {
        QTemporaryDir dataHome;
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        MainWindow window;
        QVERIFY(window.load());
        auto* toast = window.screen.find("toast");
        QVERIFY(!toast->isVisible());
        QCOMPARE(QQmlProperty(toast, "Accessible.role", qmlContext(toast)).read().toInt(),
            int(QAccessible::AlertMessage));

        const std::string notes = window.fixture.library.path("Documents/notes.txt");
        window.model().moveToTrashByPath({notes});
        window.settle();
        QTRY_VERIFY(toast->isVisible());
        QVERIFY(!QFile::exists(QString::fromStdString(notes)));
        QCOMPARE(textOf(window.screen.find("toastMessage")),
            QString("Moved 1 file (30 bytes) to the Trash"));
        QCOMPARE(QQmlProperty(toast, "Accessible.name", qmlContext(toast)).read().toString(),
            QString("Moved 1 file (30 bytes) to the Trash"));
        auto* undo = window.screen.find("toastUndo");
        QVERIFY(undo->isVisible());
        QVERIFY(!window.screen.screenshot("toast").isEmpty());

        // The put-back waits until the test lets it run: the toast goes before it.
        window.fixture.environment.jobs->hold(true);
        window.screen.click(undo);
        QVERIFY(!window.model().toast());
        QTRY_VERIFY(!toast->isVisible());
        QCOMPARE(window.fixture.environment.jobs->heldCount(), 1);
        window.fixture.environment.jobs->hold(false);
        window.fixture.environment.jobs->runHeld(0);
        window.settle();
        QTRY_VERIFY(window.model().toast().has_value());
        QCOMPARE(textOf(window.screen.find("toastMessage")), QString("Put back 1 file"));
        QVERIFY(QFile::exists(QString::fromStdString(notes)));
        QVERIFY(!undo->isVisible());

        window.fixture.environment.scheduler->advance(AppModel::toastDuration);
        window.screen.settle();
        QVERIFY(!window.model().toast());
        QTRY_VERIFY(!toast->isVisible());
        qunsetenv("XDG_DATA_HOME");
    }

    // Saved searches appear in their section; the context menu's question does not hold the
    // caller in an event loop of its own, and removing the shown search goes home.
    void savedSearchMenu()
    {
        MainWindow window;
        QVERIFY(window.load());
        window.model().setSearchText("budget");
        window.fixture.environment.scheduler->advance(AppModel::searchDebounce);
        window.settle();
        window.model().saveCurrentSearch();
        window.settle();
        QQuickItem* row = window.row("budget");
        QVERIFY(row);
        QVERIFY(row->property("selected").toBool());
        // The click returns while the menu is open.
        window.screen.click(row, Qt::RightButton);
        auto* remove = window.screen.find("removeFromSidebar");
        QVERIFY(remove);
        QTRY_VERIFY(remove->isVisible());
        window.screen.click(remove);
        window.settle();
        QVERIFY(window.model().savedSearches().empty());
        QCOMPARE(window.shownScreen()->objectName(), QString("HomeView"));
        QVERIFY(!window.row("budget"));
    }

    // The status line follows indexing.
    void statusLine()
    {
        MainWindow window;
        QVERIFY(window.load());
        window.model().setIndexState(AppModel::IndexState::scanning(1));
        window.screen.settle();
        QCOMPARE(textOf(window.screen.find("statusText")), QString("Indexing\u2026 1 file"));
        QVERIFY(window.screen.find("statusProgress")->isVisible());
        window.model().setIndexState(AppModel::IndexState::ready());
        window.screen.settle();
        QVERIFY(textOf(window.screen.find("statusText")).contains(" files \u00B7 "));
        QVERIFY(window.screen.find("statusSymbol")->isVisible());
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }

    void screenshots()
    {
        QFETCH(QString, appearance);
        Theme::instance()->setAppearance(appearance);
        MainWindow window;
        QVERIFY(window.load());
        window.model().setIndexState(AppModel::IndexState::ready());
        window.screen.click(window.row("Documents"));
        window.settle();
        QVERIFY(!window.screen.screenshot("main-" + appearance).isEmpty());
        window.screen.click(window.fileRow("budget.pdf"));
        window.model().setShowsInspector(true);
        window.settle();
        QVERIFY(!window.screen.screenshot("main-inspector-" + appearance).isEmpty());
    }

    // The card shows the hot key the facility holds, and that none is set when it holds none,
    // could not take the keys (another program holds them) or has no way to take keys here.
    void shortcutsCard_data()
    {
        QTest::addColumn<QVariant>("hotKey");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("keys");
        const QString taken = "Another program already uses Alt+Shift+Space.";
        QTest::newRow("default") << QVariant("Alt+Shift+Space") << "" << true << "Alt+Shift+Space";
        QTest::newRow("own") << QVariant("Ctrl+Alt+K") << "" << true << "Ctrl+Alt+K";
        QTest::newRow("cleared") << QVariant("") << "" << true << "Not set";
        QTest::newRow("no facility") << QVariant() << "" << true << "Not set";
        QTest::newRow("keys taken") << QVariant("Alt+Shift+Space") << taken << true << "Not set";
        QTest::newRow("no way to take keys")
            << QVariant("Alt+Shift+Space") << "" << false << "Not set";
    }

    void shortcutsCard()
    {
        QFETCH(QVariant, hotKey);
        QFETCH(QString, status);
        QFETCH(bool, available);
        QFETCH(QString, keys);
        FakeHotKey facility;
        facility.text = hotKey.toString();
        facility.status = status;
        facility.available = available;
        ScreenHarness screen({420, 560});
        QVERIFY(screen.load(QStringLiteral("ShortcutsView"),
            {{"hotKey",
                hotKey.isValid() ? QVariant::fromValue(&facility)
                                 : QVariant::fromValue<QObject*>(nullptr)}}));
        QCOMPARE(screen.root()->implicitWidth(), 420.0);
        QCOMPARE(screen.root()->implicitHeight(), 560.0);
        const auto rows = shownItems(screen.root(), "shortcutRow");
        QCOMPARE(rows.size(), 15);
        const auto shownKeys = shownItems(screen.root(), "shortcutKeys");
        QCOMPARE(textOf(shownKeys.front()), keys);
        QCOMPARE(QQmlProperty(rows.front(), "Accessible.name", qmlContext(rows.front()))
                     .read()
                     .toString(),
            "Quick Search from any app, " + keys);
        if (QString(QTest::currentDataTag()) == "default")
            QVERIFY(!screen.screenshot("shortcuts").isEmpty());
    }

    // With an index that answers slowly, driving the window runs no store call on the
    // interface thread: every read waits on a worker.
    void noStoreCallOnTheInterfaceThread()
    {
        MainWindow window;
        QVERIFY(window.load());
        StatementWatch::start(std::chrono::milliseconds(20));
        for (const QString title : {"Recents", "Images", "Documents", "Downloaded From", "Clean Up",
                 "Duplicates", "Home", "Documents"}) {
            window.screen.click(window.row(title));
        }
        window.settle();
        window.screen.click(window.fileRow("budget.pdf"));
        window.screen.click(window.screen.find("inspectorButton"));
        window.screen.key(Qt::Key_F, Qt::ControlModifier);
        typeText(window.screen.window(), "pdfs");
        window.fixture.environment.scheduler->advance(AppModel::searchDebounce);
        window.settle();
        StatementWatch::stop();
        QCOMPARE(StatementWatch::mainThreadStatements(), 0);
        QVERIFY(StatementWatch::workerStatements() > 0);
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
