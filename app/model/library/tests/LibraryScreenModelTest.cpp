// The library screens' faces of the model over a real temporary index: what they show follows
// the model's loads, and each click writes the destination the screen promises.

#include "app/model/library/CollectionsSectionModel.h"
#include "app/model/library/DownloadsScreenModel.h"
#include "app/model/library/FileBrowserModel.h"
#include "app/model/library/HomeScreenModel.h"
#include "app/model/tests/ListModelCheck.h"
#include "app/model/tests/ModelFixture.h"
#include "app/model/tests/ViewValue.h"
#include "app/model/text/DisplayText.h"

#include <QSignalSpy>
#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

Q_DECLARE_METATYPE(ambrel::Destination)

namespace {

struct Loaded {
    TemporaryLibrary library;
    ModelEnvironment environment;
    std::unique_ptr<AppModel> model = library.model(environment);

    void go(const Destination& destination)
    {
        model->setDestination(destination);
        QVERIFY(environment.jobs->settle());
    }
};

CleanupCard card(CleanupCard::Kind kind, const FileRecord& file)
{
    return {kind, {{file, CleanupItem::Reason::neverOpenedApp()}}};
}

// Sets a clean-up report: a 150 MB installer in the downloads card and, unless its size is 0, a
// screenshot of `screenshotBytes` in the screenshots card.
void setCleanup(Loaded& f, std::int64_t screenshotBytes)
{
    FileRecord big;
    big.path = f.library.path("Downloads/setup.zip");
    big.size = 150'000'000;
    FileRecord small;
    small.path = f.library.path("Pictures/Screenshot from 2023-11-01.png");
    small.size = screenshotBytes;
    TidyState tidy = f.model->tidy();
    tidy.cleanup = CleanupReport {{card(CleanupCard::Kind::downloads, big)}};
    if (screenshotBytes > 0)
        tidy.cleanup->cards.insert(
            tidy.cleanup->cards.begin(), card(CleanupCard::Kind::screenshots, small));
    f.model->setTidy(tidy);
}

} // namespace

class LibraryScreenModelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The fixture's thirteen files: twelve in browsable categories once loaded; the tiles
    // follow, and a click on each writes its category.
    void homeFollowsTheLoad()
    {
        Loaded f;
        HomeScreenModel home(*f.model);
        QCOMPARE(home.totalsText(), QString("0 files · Zero KB in your folders"));
        QSignalSpy changed(&home, &LibraryScreenModel::changed);
        f.model->reload();
        QVERIFY(f.environment.jobs->settle());
        QCOMPARE(changed.count(), 1);
        const LibraryStats::Bucket total = f.model->stats().total();
        QVERIFY(total.count >= 12);
        QVERIFY(home.totalsText().startsWith(QString::number(total.count) + " files · "));
        QCOMPARE(home.tiles().size(), std::size_t(6));
        QVERIFY(!home.showsBanner());

        // A reload that changes nothing says nothing.
        f.model->reload();
        QVERIFY(f.environment.jobs->settle());
        QCOMPARE(changed.count(), 1);

        for (int i = 0; i < 6; ++i) {
            home.openTile(i);
            QCOMPARE(*f.model->destination(),
                Destination::category(FileCategory::browsableCases()[static_cast<std::size_t>(i)]));
        }
        // Out of range: nothing moves.
        home.openTile(6);
        home.openTile(-1);
        QCOMPARE(*f.model->destination(), Destination::category(FileCategory::apps));
    }

    void homeShelvesLeadTo_data()
    {
        QTest::addColumn<int>("shelf");
        QTest::addColumn<Destination>("destination");
        QTest::newRow("recent") << 0 << Destination::recents();
        QTest::newRow("downloaded") << 1 << Destination::downloads();
        QTest::newRow("screenshots") << 2 << Destination::screenshots();
    }
    void homeShelvesLeadTo()
    {
        QFETCH(int, shelf);
        QFETCH(Destination, destination);
        Loaded f;
        HomeScreenModel home(*f.model);
        home.showAll(shelf);
        QCOMPARE(*f.model->destination(), destination);
    }

    // The banner comes with a report that frees something; Review and each chip lead to the
    // clean-up screens; the banner goes when the report frees nothing.
    void banner()
    {
        Loaded f;
        HomeScreenModel home(*f.model);
        home.review();
        QCOMPARE(*f.model->destination(), Destination::home());

        setCleanup(f, 600'000);
        QVERIFY(home.showsBanner());
        QCOMPARE(home.banner()->savingsText, QString("You could free up 150.6 MB"));
        QCOMPARE(home.banner()->chips.size(), std::size_t(2));

        home.openChip(0);
        QCOMPARE(*f.model->destination(), Destination::cleanupCard(CleanupCard::Kind::downloads));
        home.openChip(1);
        QCOMPARE(*f.model->destination(), Destination::cleanupCard(CleanupCard::Kind::screenshots));
        home.review();
        QCOMPARE(*f.model->destination(), Destination::cleanup());

        TidyState tidy = f.model->tidy();
        tidy.cleanup = CleanupReport {};
        f.model->setTidy(tidy);
        QVERIFY(!home.showsBanner());
        QVERIFY(viewValue(home.property("banner"), "title").toString().isEmpty());
        QCOMPARE(home.chipsForView()->rowCount(), 0);
    }

    // The fixture's downloads: Gmail, Slack and two websites. One tile per source id with the
    // websites last; the header counts each website as a source.
    void downloads()
    {
        Loaded f;
        DownloadsScreenModel downloads(*f.model);
        QVERIFY(downloads.empty());
        QCOMPARE(downloads.headerText(), QString("0 files · 0 sources · Zero KB"));
        f.go(Destination::downloads());
        QStringList titles;
        for (const auto& tile : downloads.tiles())
            titles << tile.title;
        QCOMPARE(titles.size(), 3);
        QCOMPARE(titles.last(), QString("Any website"));
        QVERIFY(titles.contains("Gmail"));
        QVERIFY(titles.contains("Slack"));
        QVERIFY(!downloads.empty());
        QVERIFY2(downloads.headerText().startsWith("4 files · 4 sources · "),
            qPrintable(downloads.headerText()));

        downloads.openTile(2);
        QCOMPARE(*f.model->destination(), Destination::source(SourceFilter::known("web")));
        downloads.showAll();
        QCOMPARE(*f.model->destination(), Destination::source(SourceFilter::anyDownload()));
    }

    // A category's collections; a folder opens its collection, whose trail leads back.
    void collections()
    {
        Loaded f;
        CollectionsSectionModel section(*f.model);
        QCOMPARE(section.count(), 0);
        f.go(Destination::category(FileCategory::documents));
        QVERIFY(section.count() > 0);
        QCOMPARE(section.count(), static_cast<int>(f.model->collections().size()));
        const ShelfCollection first = f.model->collections().front().collection;
        section.open(0);
        QCOMPARE(*f.model->destination(), Destination::collection(first));
        // Another category without collections empties the section.
        f.go(Destination::category(FileCategory::apps));
        QCOMPARE(section.count(), 0);
        QCOMPARE(section.foldersForView()->rowCount(), 0);
    }

    // While the load of a destination just opened runs, the browser shows none of the last
    // destination's rows or counts under the new title and says nothing about an empty list
    // (a destination opened on the way whose load lands first changes nothing); then the new
    // destination's rows and counts, or its empty state when the load answered with none.
    void browserWaitsForTheOpenedDestination_data()
    {
        QTest::addColumn<Destination>("from");
        QTest::addColumn<bool>("openedOnTheWay");
        QTest::addColumn<Destination>("to");
        QTest::addColumn<int>("files");
        const Destination images = Destination::category(FileCategory::images);
        QTest::newRow("home to images") << Destination::home() << false << images << 4;
        QTest::newRow("images to large files") << images << false << Destination::largeFiles() << 2;
        QTest::newRow("large files to images past screenshots")
            << Destination::largeFiles() << true << images << 4;
        QTest::newRow("images to a search that finds nothing")
            << images << false
            << Destination::saved(
                   SavedSearch {"3F2504E0-4F89-11D3-9A0C-0305E82C3302", "Empty", "the"})
            << 0;
    }
    void browserWaitsForTheOpenedDestination()
    {
        QFETCH(Destination, from);
        QFETCH(bool, openedOnTheWay);
        QFETCH(Destination, to);
        QFETCH(int, files);
        Loaded f;
        FileBrowserModel browser;
        browser.setModel(f.model.get());
        f.go(from);
        QVERIFY(!f.model->loadPending());
        QVERIFY(browser.showsEmptyState());

        f.environment.jobs->hold(true);
        if (openedOnTheWay)
            f.model->setDestination(Destination::screenshots());
        f.model->setDestination(to);
        const auto showsNothingYet = [&] {
            QVERIFY(f.model->loadPending());
            QVERIFY(f.model->files().empty());
            QCOMPARE(f.model->fileList()->count(), 0);
            QCOMPARE(f.model->shownCount(), std::int64_t(0));
            QVERIFY(f.model->collections().empty());
            QVERIFY(f.model->fromChoices().empty());
            QCOMPARE(browser.countText(), QString());
            QVERIFY(!browser.showsCounts());
            QVERIFY(!browser.showsEmptyState());
        };
        showsNothingYet();
        QCOMPARE(f.environment.jobs->heldCount(), openedOnTheWay ? 2 : 1);
        if (openedOnTheWay) {
            f.environment.jobs->runHeld(0);
            QCoreApplication::sendPostedEvents();
            showsNothingYet();
        }
        if (QTest::currentTestFailed())
            return;

        f.environment.jobs->runHeld(f.environment.jobs->heldCount() - 1);
        QCoreApplication::sendPostedEvents();
        QVERIFY(!f.model->loadPending());
        QCOMPARE(f.model->fileList()->count(), files);
        QCOMPARE(f.model->shownCount(), std::int64_t(files));
        QVERIFY(browser.showsCounts());
        QVERIFY(browser.countText().startsWith(fileCountText(files) + " · "));
        QVERIFY(browser.showsEmptyState());
        if (files == 0)
            QCOMPARE(browser.emptyState().title, QString("Nothing here yet"));
    }

    // The banner's chips and the collection folders stay on screen across a change: a chip or
    // folder whose content changed is changed in place, one that left is removed, never a
    // reset; the rows then read as the new content.
    void listsChangeByRow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("changes");
        QTest::addColumn<int>("removals");
        QTest::newRow("a card frees more") << "chip grows" << 1 << 0;
        QTest::newRow("a card leaves") << "chip leaves" << 0 << 1;
        QTest::newRow("a collection holds more") << "folder grows" << 1 << 0;
        QTest::newRow("a collection leaves") << "folder leaves" << 0 << 1;
    }
    void listsChangeByRow()
    {
        QFETCH(QString, change);
        QFETCH(int, changes);
        QFETCH(int, removals);
        Loaded f;
        HomeScreenModel home(*f.model);
        CollectionsSectionModel section(*f.model);
        setCleanup(f, 600'000);
        f.go(Destination::category(FileCategory::documents));
        std::vector<CollectionSummary> collections = f.model->collections();
        QVERIFY(collections.size() >= 2);

        const bool chips = change.startsWith("chip");
        QAbstractItemModel& list = chips
            ? *home.chipsForView()
            : static_cast<QAbstractItemModel&>(*section.foldersForView());
        QObject owner;
        checkRows(list, owner);
        QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
        if (change == "chip grows") {
            setCleanup(f, 900'000);
        } else if (change == "chip leaves") {
            setCleanup(f, 0);
        } else if (change == "folder grows") {
            collections.back().summary.count += 1;
            f.model->setCollections(collections);
        } else {
            collections.erase(collections.begin());
            f.model->setCollections(collections);
        }

        QCOMPARE(reset.size(), 0);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(changed.size(), changes);
        QCOMPARE(removed.size(), removals);
        QStringList shown;
        for (int row = 0; row < list.rowCount(); ++row)
            shown << viewValue(
                list.data(list.index(row, 0), ValueListModel<ScreenTile>::RowRole), "title")
                         .toString();
        QStringList expected;
        if (chips) {
            for (const CleanupChip& chip : home.banner()->chips)
                expected << chip.title;
        } else {
            for (const CollectionFolder& folder : section.folders())
                expected << folder.title;
        }
        QCOMPARE(shown, expected);
        if (change == "chip grows")
            QCOMPARE(viewValue(list.data(list.index(1, 0), ValueListModel<CleanupChip>::RowRole),
                         "bytesText")
                         .toString(),
                home.banner()->chips[1].bytesText);
        if (change == "folder grows")
            QCOMPARE(viewValue(list.data(list.index(list.rowCount() - 1, 0),
                                   ValueListModel<CollectionFolder>::RowRole),
                         "countText")
                         .toString(),
                section.folders().back().countText);
    }
};

QTEST_GUILESS_MAIN(LibraryScreenModelTest)
#include "LibraryScreenModelTest.moc"
