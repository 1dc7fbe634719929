// The file browser offscreen over a model on a real temporary index: the header of a
// destination (breadcrumbs, title, count line, sub-heading), grid or list by the model's
// layout, the header of search results with its chips and "Save Search", every empty state and
// "Clear Filters" in the empty state and in the filter bar, and the Size menu's choices.
// Screenshots in light and dark.

#include "app/model/text/ChipLabel.h"
#include "app/views/Theme.h"
#include "app/views/tests/LibraryScreenFixture.h"

#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

namespace {

QString textOf(QQuickItem* item)
{
    return item ? item->property("text").toString() : QString("<none>");
}

bool shown(QQuickItem* item)
{
    return item && item->isVisible();
}

// The browser over a destination, loaded as the main window would make it.
struct Browser {
    LibraryScreenFixture library;
    ScreenHarness screen {QSize(1000, 720)};

    Browser() = default;
    explicit Browser(const Destination& destination)
        : library(destination)
    {
    }

    bool load(const QString& title, const QVariant& chips = {})
    {
        QVariantMap properties {{QStringLiteral("title"), title}};
        if (chips.isValid())
            properties.insert(QStringLiteral("chips"), chips);
        return screen.load(QStringLiteral("FileBrowserView"), properties);
    }
    void search(const std::string& text)
    {
        library.model().setSearchText(text);
        library.fixture.environment.scheduler->advance(AppModel::searchDebounce);
        library.settle();
    }
    void settle()
    {
        library.settle();
        QVERIFY(screen.settle());
    }
    QQuickItem* find(const char* name) { return screen.find(QString::fromLatin1(name)); }
};

enum class Setup { sizeFilter, fromFilterSearching, search, nothing, scanning };

// How the header comes to grow under a grid already laid out.
enum class Growth { collectionsLate, filtersCleared, collectionsLateScrolled };

// How a shown list leaves the grid and comes back to it.
enum class Turn { emptiedByAFilter, shownAsATable };

// Whether an item is in a window and it and every item above it are visible.
bool inView(QQuickItem* item)
{
    if (!item || !item->window())
        return false;
    for (; item; item = item->parentItem()) {
        if (!item->isVisible())
            return false;
    }
    return true;
}

// The top of an item in the window; below the window's bottom when it is not shown.
double topInWindow(QQuickItem* item)
{
    return shown(item) ? item->mapToScene({0, 0}).y() : 1e9;
}

} // namespace

Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Growth)
Q_DECLARE_METATYPE(Turn)

class FileBrowserViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() { resetLook(); }

    // A category's list: the trail back to the library, the title, the count line, "All
    // Documents" with the number shown; the grid, then the list when the layout says so.
    void destinationHeader()
    {
        Browser browser(Destination::category(FileCategory::documents));
        QVERIFY(browser.load(QStringLiteral("Documents")));
        QCOMPARE(textOf(browser.find("screenTitle")), QString("Documents"));
        QVERIFY(shown(browser.find("breadcrumbs")));
        QCOMPARE(textOf(browser.find("breadcrumbLink")), QString("Library"));
        const auto count = browser.library.model().files().size();
        QVERIFY(count >= 4);
        QVERIFY2(
            textOf(browser.find("countLine")).startsWith(QString("%1 files \u00B7 ").arg(count)),
            qPrintable(textOf(browser.find("countLine"))));
        QCOMPARE(textOf(browser.find("headingTitle")), QString("All Documents"));
        QCOMPARE(browser.find("shownCount")->property("count").toLongLong(),
            static_cast<qlonglong>(count));
        QVERIFY(!shown(browser.find("chipsBar")));
        QVERIFY(!shown(browser.find("saveSearch")));
        QVERIFY(!shown(browser.find("clearFilters")));
        QVERIFY(shown(browser.find("fileGridView")));
        QCOMPARE(shownItems(browser.screen.root(), "fileCard").size(), int(count));
        QVERIFY(!browser.screen.screenshot(QStringLiteral("grid-light")).isEmpty());

        browser.library.model().setLayout(AppModel::Layout::list);
        QVERIFY(browser.screen.settle());
        QVERIFY(shown(browser.find("fileListView")));
        QVERIFY(!browser.find("fileGridView"));
        QCOMPARE(shownItems(browser.screen.root(), "fileRow").size(), int(count));
        QCOMPARE(textOf(browser.find("screenTitle")), QString("Documents"));
        QVERIFY(!browser.screen.screenshot(QStringLiteral("list-light")).isEmpty());
        setAppearance(browser.screen, QStringLiteral("dark"));
        QVERIFY(!browser.screen.screenshot(QStringLiteral("list-dark")).isEmpty());
        browser.library.model().setLayout(AppModel::Layout::grid);
        QVERIFY(!browser.screen.screenshot(QStringLiteral("grid-dark")).isEmpty());

        // A narrow window puts the filter bar below the sub-heading instead of beside it.
        auto* title = browser.find("headingTitle");
        auto* bar = browser.find("filterBar");
        QCOMPARE(bar->mapToScene({0, 0}).y() < title->mapToScene({0, title->height()}).y(), true);
        browser.screen.window()->resize(480, 720);
        browser.screen.root()->setSize(browser.screen.window()->size());
        QVERIFY(browser.screen.settle());
        QVERIFY(bar->mapToScene({0, 0}).y() >= title->mapToScene({0, title->height()}).y());
        QVERIFY(!browser.screen.screenshot(QStringLiteral("narrow-dark")).isEmpty());

        // The trail's link goes home.
        browser.screen.click(browser.find("breadcrumbLink"));
        QCOMPARE(browser.library.model().destination()->which(), Destination::Case::home);
    }

    // A category's collections that land after its files (their section makes the grid's header
    // taller once the grid is laid out) leave the browser at its top: title, trail, count line
    // and the collections in view. A list scrolled into its files stays where it is.
    void headerGrowsAtTheTop_data()
    {
        QTest::addColumn<Growth>("growth");
        QTest::addColumn<bool>("atTop");
        QTest::newRow("collections after the files") << Growth::collectionsLate << true;
        QTest::newRow("filters cleared") << Growth::filtersCleared << true;
        QTest::newRow("scrolled into the files") << Growth::collectionsLateScrolled << false;
    }
    void headerGrowsAtTheTop()
    {
        QFETCH(Growth, growth);
        QFETCH(bool, atTop);
        Browser browser(Destination::category(FileCategory::documents));
        // Short, so that the header alone is taller than the window and the grid scrolls.
        browser.screen.window()->resize(900, 300);
        if (growth == Growth::filtersCleared) {
            browser.library.model().setListFilter(
                {ListFilter::DateRange::olderThanAYear, std::nullopt});
            browser.library.settle();
        }
        auto collections = browser.library.holdBackCollections();
        QVERIFY(!collections.empty());
        QVERIFY(browser.load(QStringLiteral("Documents")));
        auto* grid = browser.find("fileGrid");
        QVERIFY(shown(grid));
        QVERIFY(!shown(browser.find("CollectionsSection")));
        QCOMPARE(topInWindow(browser.find("screenTitle")) >= 0, true);
        if (growth == Growth::collectionsLateScrolled) {
            grid->setProperty("contentY", grid->property("originY").toDouble() + 120);
            QVERIFY(browser.screen.settle());
        }

        if (growth == Growth::filtersCleared) {
            browser.library.model().setListFilter({});
            browser.settle();
        } else {
            browser.library.model().setCollections(std::move(collections));
            QVERIFY(browser.screen.settle());
        }
        QVERIFY(shown(browser.find("CollectionsSection")));
        QVERIFY(!browser.screen.screenshot(QStringLiteral("header-%1").arg(int(growth))).isEmpty());
        const double title = topInWindow(browser.find("screenTitle"));
        if (!atTop) {
            QVERIFY2(title < 0, qPrintable(QString::number(title)));
            return;
        }
        QCOMPARE(grid->property("contentY").toDouble(), grid->property("originY").toDouble());
        for (const char* name : {"breadcrumbs", "screenTitle", "countLine", "collectionsTitle"}) {
            const double top = topInWindow(browser.find(name));
            QVERIFY2(top >= 0 && top < 300, qPrintable(QString("%1 at %2").arg(name).arg(top)));
        }
        QVERIFY(topInWindow(browser.screen.shown(QStringLiteral("collectionFolder")).value(0)) > 0);
    }

    // The header, its collections and menus are made once for the screen and move with the
    // list: above the empty state while a load or a filter leaves nothing to show, above the
    // table, at the top of the grid. Made anew at each turn, they held the window up in the
    // events that begin and end every load of a destination.
    void headerIsKeptAsTheListTurns_data()
    {
        QTest::addColumn<Turn>("turn");
        QTest::newRow("emptied by a filter and back") << Turn::emptiedByAFilter;
        QTest::newRow("shown as a table and back") << Turn::shownAsATable;
    }
    void headerIsKeptAsTheListTurns()
    {
        QFETCH(Turn, turn);
        Browser browser(Destination::category(FileCategory::documents));
        QVERIFY(browser.load(QStringLiteral("Documents")));
        QVERIFY(shown(browser.find("fileGrid")));
        const QPointer<QQuickItem> title = browser.find("screenTitle");
        const QList<QQuickItem*> folders = browser.screen.shown(QStringLiteral("collectionFolder"));
        QVERIFY(title && shown(title));
        QVERIFY(!folders.isEmpty());
        const auto sameHeader = [&] {
            return title && shown(title) && browser.find("screenTitle") == title.data()
                && browser.screen.shown(QStringLiteral("collectionFolder")) == folders;
        };

        if (turn == Turn::emptiedByAFilter) {
            browser.library.model().setListFilter({std::nullopt, ListFilter::SizeRange::over1GB});
            browser.settle();
            QVERIFY(shown(browser.find("emptyState")));
        } else {
            browser.library.model().setLayout(AppModel::Layout::list);
            QVERIFY(browser.screen.settle());
            QVERIFY(shown(browser.find("fileListView")));
        }
        QVERIFY(!browser.find("fileGridView"));
        QVERIFY(sameHeader());
        // Above what the list shows now, not over it.
        const double bottom = title->mapToScene({0, title->height()}).y();
        const QString below = turn == Turn::emptiedByAFilter ? "emptyTitle" : "fileRow";
        QVERIFY(bottom <= browser.screen.shown(below).value(0)->mapToScene({0, 0}).y());
        QVERIFY(
            !browser.screen.screenshot(QStringLiteral("kept-header-%1").arg(int(turn))).isEmpty());

        // While the grid is being made, a slice at a time, the header stays in view.
        if (turn == Turn::emptiedByAFilter)
            browser.library.model().setListFilter({});
        else
            browser.library.model().setLayout(AppModel::Layout::grid);
        QElapsedTimer waited;
        waited.start();
        while (!shown(browser.find("fileGridView")) && waited.elapsed() < 10000) {
            QVERIFY(inView(title));
            QTest::qWait(2);
        }
        browser.settle();
        QVERIFY(shown(browser.find("fileGridView")));
        QVERIFY(sameHeader());
        // At the top of the grid, its cards below it.
        QVERIFY(topInWindow(title) >= 0);
        QVERIFY(title->mapToScene({0, title->height()}).y()
            <= browser.screen.shown(QStringLiteral("fileCard")).value(0)->mapToScene({0, 0}).y());
    }

    // Opening a destination makes the top of its header at once (trail, title, count line) and
    // its collections and filter bar in the events after, one at a time, with the window's other
    // events handled between: the whole header in one event held the window up.
    void sectionsComeAfterTheTop()
    {
        Browser browser(Destination::category(FileCategory::documents));
        QVERIFY(browser.screen.loadQml(R"(
import QtQuick
import Ambrel
Item {
    function open() { loader.sourceComponent = screen }
    Loader { id: loader; anchors.fill: parent }
    Component { id: screen; FileBrowserView { title: "Documents" } }
})"));
        QVERIFY(QMetaObject::invokeMethod(browser.screen.root(), "open"));
        QCOMPARE(textOf(browser.find("screenTitle")), QString("Documents"));
        QVERIFY(browser.find("countLine"));
        QVERIFY(!browser.find("CollectionsSection"));
        QVERIFY(!browser.find("filterBar"));
        // An event that came after the screen was asked for is handled before the filter bar is
        // made.
        bool barBefore = true;
        QMetaObject::invokeMethod(
            browser.screen.root(), [&] { barBefore = browser.find("filterBar"); },
            Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(shown(browser.find("filterBar")), 10000);
        QVERIFY(!barBefore);
        QVERIFY(browser.screen.settle());
        QVERIFY(shown(browser.find("CollectionsSection")));
        QCOMPARE(textOf(browser.find("headingTitle")), QString("All Documents"));
        QVERIFY(!browser.screen.screenshot(QStringLiteral("sections-made")).isEmpty());
    }

    // Search results: the chips as understood, "Save Search" for a query that asks for
    // something, and a chip's remove button dropping its facet.
    void searchHeader()
    {
        Browser browser;
        browser.search("pdfs from last week");
        const auto chips = chipLabels(browser.library.model().query());
        QCOMPARE(chips.size(), std::size_t(2));
        QVERIFY(
            browser.load(QStringLiteral("Results"), QStringList {chips[0].label, chips[1].label}));
        QVERIFY(shown(browser.find("chipsBar")));
        QCOMPARE(shownItems(browser.screen.root(), "chip").size(), 2);
        QVERIFY(!shown(browser.find("breadcrumbs")));
        QCOMPARE(textOf(browser.find("headingTitle")), QString("Files"));
        QVERIFY(shown(browser.find("saveSearch")));
        QVERIFY(!browser.screen.screenshot(QStringLiteral("search")).isEmpty());
        browser.screen.click(browser.find("removeChip"));
        browser.settle();
        QCOMPARE(chipLabels(browser.library.model().query()).size(), std::size_t(1));
        QCOMPARE(browser.library.model().searchText(), std::string("pdfs from last week"));

        browser.screen.click(browser.find("saveSearch"));
        browser.settle();
        QCOMPARE(browser.library.model().savedSearches().size(), std::size_t(1));
    }

    // Chips given but empty (a search that parsed to nothing) still count as results.
    void emptyChipsAreResults()
    {
        Browser browser;
        browser.search("   ");
        QVERIFY(browser.load(QStringLiteral("Results"), QStringList {}));
        QVERIFY(shown(browser.find("chipsBar")));
        QCOMPARE(shownItems(browser.screen.root(), "chip").size(), 0);
        QVERIFY(!shown(browser.find("saveSearch")));
        QCOMPARE(textOf(browser.find("headingTitle")), QString("Files"));
    }

    void emptyStates_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("clears");
        const QString filters = "No files match these filters";
        const QString filtersHelp = "Try another date or size, or clear the filters.";
        QTest::newRow("size filter") << Setup::sizeFilter << filters << filtersHelp << true;
        QTest::newRow("only From, during a search")
            << Setup::fromFilterSearching << filters << filtersHelp << true;
        QTest::newRow("search") << Setup::search << "No Results for \u201Cqqqzzz\u201D"
                                << "Check the spelling or try a new search." << false;
        QTest::newRow("nothing") << Setup::nothing << "Nothing here yet"
                                 << "" << false;
        QTest::newRow("scanning") << Setup::scanning << "Indexing\u2026"
                                  << "Files appear here as Ambrel finds them." << false;
    }
    void emptyStates()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(bool, clears);
        const bool apps = setup == Setup::nothing || setup == Setup::scanning;
        Browser browser(apps ? Destination::category(FileCategory::apps)
                             : LibraryScreenFixture::named(Destination::Case::recents));
        QVariant chips;
        switch (setup) {
        case Setup::sizeFilter:
            browser.library.model().setListFilter({std::nullopt, ListFilter::SizeRange::over1GB});
            break;
        case Setup::fromFilterSearching:
            browser.search("report");
            browser.library.model().setFromFilter(SourceFilter::known("dropbox"));
            chips = QStringList {};
            break;
        case Setup::search:
            browser.search("qqqzzz");
            chips = QStringList {};
            break;
        case Setup::nothing:
            break;
        case Setup::scanning:
            browser.library.model().setIndexState(AppModel::IndexState::scanning(5));
            break;
        }
        browser.library.settle();
        QVERIFY(browser.library.model().files().empty());
        QVERIFY(browser.load(
            chips.isValid() ? QStringLiteral("Results") : QStringLiteral("List"), chips));
        QVERIFY(shown(browser.find("emptyState")));
        QVERIFY(!browser.find("fileGridView"));
        QCOMPARE(textOf(browser.find("emptyTitle")), title);
        QCOMPARE(shown(browser.find("emptyDescription")), !description.isEmpty());
        if (!description.isEmpty())
            QCOMPARE(textOf(browser.find("emptyDescription")), description);
        QCOMPARE(shown(browser.find("emptyClearFilters")), clears);
        QCOMPARE(shown(browser.find("clearFilters")), clears);
        QVERIFY(!browser.screen
                     .screenshot(QString("empty-%1")
                                     .arg(QTest::currentDataTag())
                                     .replace(QRegularExpression("[^a-z]+"), "-"))
                     .isEmpty());
        if (!clears)
            return;

        // "Clear Filters" takes every list filter off and the files come back.
        browser.screen.click(browser.find("emptyClearFilters"));
        browser.settle();
        QVERIFY(browser.library.model().listFilter().isEmpty());
        QVERIFY(!browser.library.model().fromFilter());
        QVERIFY(!browser.library.model().files().empty());
        QVERIFY(!shown(browser.find("emptyState")));
        QVERIFY(shown(browser.find("fileGridView")));
    }

    // Typed text whose results have not landed says nothing about them: no empty state until
    // the search has run, then its files.
    void pendingSearchShowsNoEmptyState()
    {
        Browser browser(Destination::category(FileCategory::apps));
        browser.library.settle();
        QVERIFY(browser.library.model().files().empty());
        QVERIFY(browser.load(QStringLiteral("Results"), QStringList {}));
        browser.library.model().setSearchText("report");
        QVERIFY(browser.screen.settle());
        QVERIFY(!shown(browser.find("emptyState")));
        QVERIFY(shown(browser.find("screenTitle")));
        QVERIFY(!browser.screen.screenshot(QStringLiteral("pending-search")).isEmpty());

        browser.library.fixture.environment.scheduler->advance(AppModel::searchDebounce);
        browser.settle();
        QVERIFY(!browser.library.model().files().empty());
        QVERIFY(shown(browser.find("fileGridView")));
    }

    // A destination opened while its load runs shows neither the last destination's files and
    // counts nor an empty state; its files and counts come with its load.
    void openedDestinationShowsNothingUntilItsLoad()
    {
        Browser browser(Destination::category(FileCategory::images));
        QVERIFY(browser.load(QStringLiteral("Large Files")));
        QVERIFY(shown(browser.find("fileGridView")));
        auto& jobs = *browser.library.fixture.environment.jobs;
        jobs.hold(true);
        browser.library.model().setDestination(
            LibraryScreenFixture::named(Destination::Case::largeFiles));
        QVERIFY(browser.screen.settle());
        QVERIFY(!shown(browser.find("fileGridView")));
        QVERIFY(!shown(browser.find("emptyState")));
        QVERIFY(!shown(browser.find("shownCount")));
        QCOMPARE(textOf(browser.find("countLine")), QString());
        QVERIFY(shown(browser.find("screenTitle")));
        QVERIFY(!browser.screen.screenshot(QStringLiteral("pending-destination")).isEmpty());

        QCOMPARE(jobs.heldCount(), 1);
        jobs.runHeld(0);
        QCoreApplication::sendPostedEvents();
        QVERIFY(browser.screen.settle());
        QVERIFY(shown(browser.find("fileGridView")));
        QVERIFY(shown(browser.find("shownCount")));
        const std::int64_t count = browser.library.model().listSummary().count;
        QVERIFY(count > 0);
        QVERIFY(
            textOf(browser.find("countLine")).startsWith(QString("%1 files \u00B7 ").arg(count)));
    }

    // The large files offer only the sizes they can hold; choosing one sets the filter and
    // "Clear Filters" in the bar takes it off again.
    void sizeMenu()
    {
        Browser browser(LibraryScreenFixture::named(Destination::Case::largeFiles));
        QVERIFY(browser.load(QStringLiteral("Large Files")));
        QCOMPARE(textOf(browser.find("sizeMenu")), QString("Any Size"));
        browser.screen.click(browser.find("sizeMenu"));
        auto* menu = browser.screen.find<QObject>(QStringLiteral("sizeMenu.items"));
        QVERIFY(menu->property("visible").toBool());
        QCOMPARE(menuEntries(menu), (QStringList {"Any Size", "100 MB \u2013 1 GB", "Over 1 GB"}));
        QVERIFY(!browser.screen.screenshot(QStringLiteral("size-menu")).isEmpty());
        browser.screen.click(browser.find("sizeMenu.item.1"));
        browser.settle();
        QCOMPARE(browser.library.model().listFilter().size,
            std::optional(ListFilter::SizeRange::from100MBTo1GB));
        QCOMPARE(textOf(browser.find("sizeMenu")), QString("100 MB \u2013 1 GB"));
        QVERIFY(shown(browser.find("clearFilters")));
        browser.screen.click(browser.find("clearFilters"));
        browser.settle();
        QVERIFY(browser.library.model().listFilter().isEmpty());
        QVERIFY(!shown(browser.find("clearFilters")));
    }

    // A filter menu's entries exist only while it shows. The bar's choices come anew with every
    // reload; entries kept for closed menus were all built again each time.
    void menuEntriesOnlyWhileShown_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::newRow("date") << QStringLiteral("dateMenu");
        QTest::newRow("size") << QStringLiteral("sizeMenu");
        QTest::newRow("from") << QStringLiteral("fromMenu");
        QTest::newRow("sort") << QStringLiteral("sortMenu");
    }
    void menuEntriesOnlyWhileShown()
    {
        QFETCH(QString, menu);
        Browser browser;
        QVERIFY(browser.load(QStringLiteral("Recents")));
        QVERIFY(browser.library.model().fromChoices().size() >= 2);
        // Found anew each time: a reload may build the bar again.
        const auto pill = [&] { return browser.find(qPrintable(menu)); };
        const auto items
            = [&] { return browser.screen.find<QObject>(menu + QStringLiteral(".items")); };
        const auto showing = [&] { return items() && items()->property("visible").toBool(); };
        // The entries the menu holds, separators left out.
        const auto entries = [&] {
            int count = 0;
            QObject* held = items();
            for (int i = 0; held && i < held->property("count").toInt(); ++i) {
                QQuickItem* item = menuItemAt(held, i);
                count += item && item->objectName().startsWith(menu + QStringLiteral(".item."));
            }
            return count;
        };
        const auto choices = [&] {
            const QVariant value = pill()->property("items");
            return value.canConvert<QJSValue>()
                ? value.value<QJSValue>().property(QStringLiteral("length")).toInt()
                : int(value.toList().size());
        };
        QVERIFY(shown(pill()));
        QVERIFY(items());
        QCOMPARE(entries(), 0);
        // A reload with new choices (the sort changes the From counts' order) builds none.
        browser.library.model().setSort(FileSort::oldest);
        browser.settle();
        QVERIFY(shown(pill()));
        QCOMPARE(entries(), 0);

        browser.screen.click(pill());
        QVERIFY(showing());
        QVERIFY(choices() >= 2);
        QCOMPARE(entries(), choices());
        browser.screen.key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!showing(), 10000);
        QCOMPARE(entries(), 0);

        // Opened again, it shows every choice once more; choosing one closes it (the list may
        // then build the bar anew) and leaves no entry behind.
        browser.screen.click(pill());
        QVERIFY(showing());
        QCOMPARE(entries(), choices());
        const QPointer<QObject> opened = items();
        QVERIFY(browser.screen.settle());
        browser.screen.click(menuItemAt(opened, 0));
        browser.settle();
        QTRY_VERIFY_WITH_TIMEOUT(!opened || !opened->property("visible").toBool(), 10000);
        QVERIFY(!opened || opened->property("count").toInt() <= 1);
    }

    // Relevance is offered while searching only; the From menu shows with two sources.
    void sortAndFromMenus()
    {
        Browser browser;
        QVERIFY(browser.load(QStringLiteral("Recents")));
        browser.screen.click(browser.find("sortMenu"));
        const QStringList sorts
            = menuEntries(browser.screen.find<QObject>(QStringLiteral("sortMenu.items")));
        QCOMPARE(sorts.size(), 6);
        QVERIFY(!sorts.contains("Best match"));
        browser.screen.key(Qt::Key_Escape);
        QVERIFY(browser.library.model().fromChoices().size() >= 2);
        QVERIFY(shown(browser.find("fromMenu")));
        QCOMPARE(textOf(browser.find("fromMenu")), QString("From: All"));
        browser.screen.click(browser.find("fromMenu"));
        const QStringList sources
            = menuEntries(browser.screen.find<QObject>(QStringLiteral("fromMenu.items")));
        QCOMPARE(sources.first(), QString("All Sources"));
        QCOMPARE(sources.at(1), QString("|"));
        QCOMPARE(sources.size(), int(browser.library.model().fromChoices().size()) + 2);
        browser.screen.click(browser.find("fromMenu.item.1"));
        browser.settle();
        QVERIFY(browser.library.model().fromFilter());
        QVERIFY(shown(browser.find("clearFilters")));
    }
};

QTEST_MAIN(FileBrowserViewTest)
#include "FileBrowserViewTest.moc"
