// The home screen offscreen over a model on a real temporary index: the totals, the category
// tiles and where they lead, the clean-up banner with its chips, and the shelves — a card
// selects its file alone, opens it on a double click, its context menu acts on it alone, and
// "Show All" leads on. Screenshots in light and dark.

#include "app/model/library/HomeScreenModel.h"
#include "app/views/Theme.h"
#include "app/views/tests/LibraryScreenFixture.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

namespace {

// Matches on either the `title` property (tiles) or the `name` property (shelf cards), returning
// the first match or null when none has it.
QQuickItem* withTitle(const QList<QQuickItem*>& items, const QString& title)
{
    for (QQuickItem* item : items) {
        if (item->property("title").toString() == title || item->property("name") == title)
            return item;
    }
    return nullptr;
}

// Builds a clean-up card holding just this one file, with the reason neverOpenedApp.
CleanupCard cleanupCard(CleanupCard::Kind kind, const FileRecord& file)
{
    return {kind, {{file, CleanupItem::Reason::neverOpenedApp()}}};
}

// One home screen per test: a fresh fixture with its own model and a 1000×1000 harness, so no
// state carries from test to test.
struct Home {
    ScreenFixture fixture;
    ScreenHarness screen {QSize(1000, 1000)};

    // Passing false leaves the model unloaded, which is what nothingLoadedYet needs to see the
    // zero state and then watch the first reload fill it.
    explicit Home(bool loaded = true)
    {
        if (loaded) {
            fixture.model->reload();
            settle();
        }
    }
    bool load() { return screen.load(QStringLiteral("HomeView")); }
    AppModel& model() { return *fixture.model; }
    // The background jobs must finish before the screen settles, so the view sees the model's
    // final values. A failed QVERIFY here returns from settle only, though QtTest still records
    // the failure.
    void settle()
    {
        QVERIFY(fixture.environment.jobs->settle());
        screen.settle();
    }
    QQuickItem* shelf(const QString& name) { return screen.find(name); }
    // Searches only the shown shelfCard items inside the named shelf, so the same file can be
    // found on one shelf and not on another.
    QQuickItem* card(const QString& shelfName, const QString& file)
    {
        return withTitle(screen.shown(QStringLiteral("shelfCard"), shelf(shelfName)), file);
    }
    // A report of two cards: the installer and the screenshot of the fixture.
    void addReport()
    {
        // The store's records are dereferenced without a check, so these files must already be in
        // the store.
        FileRecord installer = *model().store().record(fixture.library.path("Downloads/setup.zip"));
        FileRecord screenshot = *model().store().record(
            fixture.library.path("Pictures/Screenshot from 2023-11-01.png"));
        // Copies the whole tidy state and replaces only its clean-up report, so the other tidy
        // fields keep their values when it is set back.
        TidyState tidy = model().tidy();
        tidy.cleanup = CleanupReport {{cleanupCard(CleanupCard::Kind::installers, installer),
            cleanupCard(CleanupCard::Kind::screenshots, screenshot)}};
        model().setTidy(tidy);
        screen.settle();
    }
};

} // namespace

class HomeViewTest : public QObject {
    Q_OBJECT

private slots:
    // A fixed English (US) locale keeps formatted texts such as "Zero KB" and "150.6 MB" the same
    // on every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Runs before every test function and every data row.
    void init() { resetLook(); }

    // The totals and six tiles of the loaded library; a tile shows its category.
    void tilesLeadToTheirCategory_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("category");
        QTest::newRow("images") << "Images"
                                << "images";
        QTest::newRow("videos") << "Videos"
                                << "videos";
        QTest::newRow("documents") << "Documents"
                                   << "documents";
        QTest::newRow("apps") << "Apps"
                              << "apps";
    }
    void tilesLeadToTheirCategory()
    {
        QFETCH(QString, title);
        QFETCH(QString, category);
        Home home;
        QVERIFY(home.load());
        const auto tiles = home.screen.shown("categoryTile");
        QStringList titles;
        for (QQuickItem* tile : tiles)
            titles << tile->property("title").toString();
        QCOMPARE(
            titles, (QStringList {"Images", "Videos", "Music", "Documents", "Archives", "Apps"}));
        const LibraryStats::Bucket total = home.model().stats().total();
        // Only the start of the text is compared, because the byte total after " · " depends on
        // the fixture's files.
        QVERIFY(ScreenHarness::textOf(home.screen.find("homeTotals"))
                    .startsWith(QString::number(total.count) + " files · "));
        QCOMPARE(ScreenHarness::textOf(home.screen.find("homeTitle")), QString("Your library"));

        QQuickItem* tile = withTitle(tiles, title);
        QVERIFY(tile);
        // The category column holds raw values, and fromRawValue's result is dereferenced, so each
        // row must name a valid category.
        const auto bucket
            = home.model().stats().bucket(*FileCategory::fromRawValue(category.toStdString()));
        QVERIFY(
            tile->property("detail").toString().startsWith(QString::number(bucket.count) + " · "));
        // Clicking a tile changes only the model's destination; the comparison reads it straight
        // after the click.
        home.screen.click(tile);
        QCOMPARE(*home.model().destination(),
            Destination::category(*FileCategory::fromRawValue(category.toStdString())));
        home.settle();
    }

    // Before the first load: zeros on every tile, no banner and no shelves.
    void nothingLoadedYet()
    {
        // Built unloaded, so the view is created against an empty model.
        Home home(false);
        QVERIFY(home.load());
        // With nothing loaded the totals read exactly zero files and "Zero KB".
        QCOMPARE(ScreenHarness::textOf(home.screen.find("homeTotals")),
            QString("0 files · Zero KB in your folders"));
        const auto tiles = home.screen.shown("categoryTile");
        QCOMPARE(tiles.size(), 6);
        for (QQuickItem* tile : tiles)
            QCOMPARE(tile->property("detail").toString(), QString("0 · Zero KB"));
        QVERIFY(home.screen.shown("cleanupBanner").isEmpty());
        for (const char* shelf : {"recentShelf", "downloadedShelf", "screenshotShelf"})
            QVERIFY(home.screen.shown(shelf).isEmpty());
        home.screen.screenshot("empty");
        // The tile list is reached through the root's homeModel property, so the checks below
        // watch the model the view actually uses.
        auto* homeModel = home.screen.root()->property("homeModel").value<HomeScreenModel*>();
        QVERIFY(homeModel);
        QAbstractItemModel* tileList = homeModel->tilesForView();
        // From here on the tester checks every change the tile model signals and reports an
        // inconsistency as a test failure.
        QAbstractItemModelTester tester(
            tileList, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The spies separate row updates (dataChanged) from whole resets (modelReset); the test
        // needs updates and no reset.
        QSignalSpy changed(tileList, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(tileList, &QAbstractItemModel::modelReset);
        // QPointer turns to null if an item is destroyed, so the comparison below fails if a tile
        // is rebuilt instead of updated.
        const QList<QPointer<QQuickItem>> tilesMade(tiles.begin(), tiles.end());

        // The first load fills the screen in place: counts, then the three shelves. The tiles
        // whose count changed change as rows; every tile stays the same item.
        home.model().reload();
        home.settle();
        QVERIFY(!ScreenHarness::textOf(home.screen.find("homeTotals")).startsWith("0 files"));
        QVERIFY(!changed.isEmpty());
        QCOMPARE(reset.size(), 0);
        const auto tilesShown = home.screen.shown("categoryTile");
        // The same live items in the same order: the load changed their data without recreating a
        // delegate.
        QCOMPARE(QList<QPointer<QQuickItem>>(tilesShown.begin(), tilesShown.end()), tilesMade);
        QVERIFY(tilesShown.front()->property("detail").toString() != "0 · Zero KB");
        for (const char* shelf : {"recentShelf", "downloadedShelf", "screenshotShelf"})
            QCOMPARE(home.screen.shown(shelf).size(), 1);
    }

    // The shelves of the fixture, newest first; a click selects only that file, whatever
    // was selected and whatever keys are held; a double click opens it.
    void shelfCards()
    {
        Home home;
        QVERIFY(home.load());
        QCOMPARE(
            ScreenHarness::textOf(home.shelf("recentShelf")->findChild<QQuickItem*>("shelfTitle")),
            QString("Recent"));
        QVERIFY(home.card("recentShelf", "report.pdf"));
        QVERIFY(home.card("downloadedShelf", "report.pdf"));
        QVERIFY(home.card("screenshotShelf", "Screenshot from 2023-11-01.png"));
        QVERIFY(!home.card("screenshotShelf", "holiday.jpg"));

        home.model().setSelection({home.fixture.library.path("Documents/notes.txt"),
            home.fixture.library.path("Music/track.mp3")});
        QQuickItem* photo = home.card("downloadedShelf", "photo.jpg");
        QVERIFY(photo);
        // Ctrl is held on purpose: a card click still replaces the two-file selection instead of
        // adding to it.
        home.screen.click(photo, Qt::LeftButton, Qt::ControlModifier);
        const std::set<std::string> photoOnly {home.fixture.library.path("Downloads/photo.jpg")};
        QCOMPARE(home.model().selection(), photoOnly);
        QVERIFY(photo->property("selected").toBool());
        home.screen.screenshot("selected");

        home.screen.doubleClick(home.card("recentShelf", "budget.pdf"));
        // Opening happens asynchronously, so the count is polled for up to ten seconds rather than
        // read at once.
        QTRY_COMPARE_WITH_TIMEOUT(home.fixture.opened.size(), 1, 10000);
        QCOMPARE(home.fixture.opened.front().toLocalFile(),
            QString::fromStdString(home.fixture.library.path("Documents/budget.pdf")));
    }

    // A card's context menu acts on its file alone and leaves the selection as it was.
    void shelfCardMenu()
    {
        Home home;
        QVERIFY(home.load());
        const std::set<std::string> selected {home.fixture.library.path("Documents/notes.txt"),
            home.fixture.library.path("Music/track.mp3")};
        home.model().setSelection(selected);
        QQuickItem* photo = home.card("downloadedShelf", "photo.jpg");
        QVERIFY(photo);
        home.screen.click(photo, Qt::RightButton);
        auto* menu = home.screen.find<QObject>(QStringLiteral("shelfContextMenu"));
        QVERIFY(menu);
        // The menu opens asynchronously, so `opened` is polled before its entries are read.
        QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), 10000);
        QCOMPARE(menuEntries(menu),
            (QStringList {"Open", "Quick Look", "Show in File Manager", "|", "Copy", "Copy Path",
                "Copy Text", "|", "Move to Trash"}));
        // Opening the menu on a card does not change the selection, which still holds the two
        // files set before.
        QCOMPARE(home.model().selection(), selected);
        QVERIFY(!home.screen.screenshot(QStringLiteral("shelf-menu")).isEmpty());
        // The copy entry is found by object name, not by its text, and copies only the card's
        // file, not the selection.
        home.screen.click(home.screen.find(QStringLiteral("menu.copyPaths")));
        const QString path
            = QString::fromStdString(home.fixture.library.path("Downloads/photo.jpg"));
        QCOMPARE(clipboardText(), path);

        // A second card's menu is used for Quick Look, which sets the preview to that file's URL
        // without selecting it.
        home.screen.click(home.card("recentShelf", "budget.pdf"), Qt::RightButton);
        home.screen.click(home.screen.find(QStringLiteral("menu.quickLook")));
        QCOMPARE(home.model().previewURL(),
            home.model().store().record(home.fixture.library.path("Documents/budget.pdf"))->url());
        QCOMPARE(home.model().selection(), selected);
    }

    // "Show All" of the downloaded shelf leads to the downloads screen, the others to their
    // lists.
    void showAll_data()
    {
        QTest::addColumn<QString>("shelf");
        // Destination::Case is stored as an int because QTest data columns need a registered type;
        // it is compared with int(which()).
        QTest::addColumn<int>("destination"); // Destination::Case
        QTest::newRow("recent") << "recentShelf" << int(Destination::Case::recents);
        QTest::newRow("downloaded") << "downloadedShelf" << int(Destination::Case::downloads);
        QTest::newRow("screenshots") << "screenshotShelf" << int(Destination::Case::screenshots);
    }
    void showAll()
    {
        QFETCH(QString, shelf);
        QFETCH(int, destination);
        Home home;
        QVERIFY(home.load());
        auto* link = home.shelf(shelf)->findChild<QQuickItem*>("shelfShowAll");
        QCOMPARE(ScreenHarness::textOf(link), QString("Show All"));
        home.screen.click(link);
        // Only the destination's case is compared, not the full value.
        QCOMPARE(int(home.model().destination()->which()), destination);
        home.settle();
    }

    // The banner shows with a report that frees something, chips largest first; Review and
    // the chips lead to the clean-up screens.
    void banner()
    {
        Home home;
        QVERIFY(home.load());
        // A freshly loaded library has no clean-up report, so the banner starts hidden.
        QVERIFY(home.screen.shown("cleanupBanner").isEmpty());
        home.addReport();
        QCOMPARE(home.screen.shown("cleanupBanner").size(), 1);
        // The saving is the total of the two cards that addReport puts in.
        QCOMPARE(ScreenHarness::textOf(home.screen.find("cleanupBannerSavings")),
            QString("You could free up 150.6 MB"));
        QStringList chips;
        for (QQuickItem* chip : home.screen.shown("cleanupChipTitle"))
            chips << ScreenHarness::textOf(chip);
        // Installers come first, the larger of the two, since chips are ordered largest first.
        QCOMPARE(chips, (QStringList {"Old Installers", "Old Screenshots"}));
        home.screen.screenshot("banner");

        // Index 1 is the second chip, Old Screenshots, so its card kind must be screenshots.
        home.screen.click(home.screen.shown("cleanupChip").at(1));
        QCOMPARE(
            *home.model().destination(), Destination::cleanupCard(CleanupCard::Kind::screenshots));
        home.settle();
    }

    void bannerReview()
    {
        Home home;
        QVERIFY(home.load());
        home.addReport();
        home.screen.click(home.screen.find("cleanupBannerReview"));
        // Review leads to the clean-up screen itself, not to a single card.
        QVERIFY(home.model().destination()->which() == Destination::Case::cleanup);
        home.settle();
    }

    // Under the minimal look the tiles are grey; back to colourful, the tints return.
    void minimalLook()
    {
        Home home;
        QVERIFY(home.load());
        home.addReport();
        auto* images = withTitle(home.screen.shown("categoryTile"), "Images");
        // Under the colourful style the Images tile uses the blue tint.
        const QColor blue = Theme::instance()->tint("blue");
        QCOMPARE(images->property("tintColor").value<QColor>(), blue);
        Theme::instance()->setStyle(QStringLiteral("minimal"));
        home.screen.settle();
        QCOMPARE(images->property("tintColor").value<QColor>(), Theme::instance()->tint("gray"));
        // Guards the check above: if grey equalled blue, the minimal style would pass without
        // changing anything.
        QVERIFY(Theme::instance()->tint("gray") != blue);
        home.screen.screenshot("minimal");
        // Back to colourful, the same tile item takes blue again, so the tint follows the theme
        // live.
        Theme::instance()->setStyle(QStringLiteral("colorful"));
        home.screen.settle();
        QCOMPARE(images->property("tintColor").value<QColor>(), blue);
    }

    void dark()
    {
        // The appearance is set before the Home is built, so the screen is created dark. The
        // window colour is set to the content background so the screenshot has no light margin.
        Theme::instance()->setAppearance(QStringLiteral("dark"));
        Home home;
        home.screen.window()->setColor(Theme::instance()->contentBackground());
        QVERIFY(home.load());
        home.addReport();
        QVERIFY(!home.screen.screenshot("dark").isEmpty());
    }

    void light()
    {
        // Runs under the look restored by init, so this screenshot is the light counterpart of
        // `dark`.
        Home home;
        QVERIFY(home.load());
        QVERIFY(!home.screen.screenshot("light").isEmpty());
    }
};

QTEST_MAIN(HomeViewTest)
#include "HomeViewTest.moc"
