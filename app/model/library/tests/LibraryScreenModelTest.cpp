// The library screens' faces of the model over a real temporary index: what they show follows
// the model's loads, and each click writes the destination the screen promises.

#include "app/model/library/CollectionsSectionModel.h"
#include "app/model/library/DownloadsScreenModel.h"
#include "app/model/library/HomeScreenModel.h"
#include "app/model/tests/ModelFixture.h"
#include "app/model/tests/ViewValue.h"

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

        FileRecord big;
        big.path = f.library.path("Downloads/setup.zip");
        big.size = 150'000'000;
        FileRecord small;
        small.path = f.library.path("Pictures/Screenshot from 2023-11-01.png");
        small.size = 600'000;
        TidyState tidy = f.model->tidy();
        tidy.cleanup = CleanupReport {
            {card(CleanupCard::Kind::screenshots, small), card(CleanupCard::Kind::downloads, big)}};
        f.model->setTidy(tidy);
        QVERIFY(home.showsBanner());
        QCOMPARE(home.banner()->savingsText, QString("You could free up 150.6 MB"));
        QCOMPARE(home.banner()->chips.size(), std::size_t(2));

        home.openChip(0);
        QCOMPARE(*f.model->destination(), Destination::cleanupCard(CleanupCard::Kind::downloads));
        home.openChip(1);
        QCOMPARE(*f.model->destination(), Destination::cleanupCard(CleanupCard::Kind::screenshots));
        home.review();
        QCOMPARE(*f.model->destination(), Destination::cleanup());

        tidy = f.model->tidy();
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
};

QTEST_GUILESS_MAIN(LibraryScreenModelTest)
#include "LibraryScreenModelTest.moc"
