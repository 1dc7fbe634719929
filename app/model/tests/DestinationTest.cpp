/*
 * Checks Destination, the value behind each place the browser can go: the fixed menu list and its
 * groups, the look (title, symbol, tint) of each destination, its breadcrumb trail, the search
 * query it stands for, equality and hashing, and which titles go through translation. The helpers
 * look() and trail() flatten a destination into one string, so each check is a single comparison
 * against a literal. initTestCase fixes the default locale before any test runs. Data-driven tests
 * take Destination as a QTest column type, so rows hold whole destinations built from their
 * factory functions.
 */
#include <QtTest>

#include <unordered_set>

#include "app/model/Destination.h"
#include "app/model/text/SourceLook.h"
#include "app/model/text/tests/MarkingTranslator.h"
#include "core/KnownSource.h"
#include "search/QueryChip.h"
#include "search/tests/CalendarFixture.h"

using namespace ambrel;
using namespace ambrel::test;

namespace {

// A destination's look in one line: "title | symbol | tint".
QString look(const Destination& destination)
{
    return destination.title() + " | " + destination.symbol() + " | " + destination.tint();
}

// Each crumb becomes its title, followed by " > " and the title of the destination it links to if
// it has one, and crumbs are joined with " / ". For example, a long-audio collection has one crumb
// "Music" linking to the Music category, which gives "Music > Music". No crumbs give an empty
// string.
QString trail(const Destination& destination)
{
    QStringList steps;
    for (const Breadcrumb& crumb : destination.breadcrumbs())
        steps << crumb.title + (crumb.destination ? " > " + crumb.destination->title() : "");
    return steps.join(" / ");
}

// Only id, name and text are set; every other field keeps its default.
SavedSearch savedSearch(const char* id, const char* name, const char* text)
{
    SavedSearch search;
    search.id = id;
    search.name = name;
    search.text = text;
    return search;
}

} // namespace

class DestinationTest : public QObject {
    Q_OBJECT

private slots:
    // Fixing the default locale keeps text formatted through it, such as size chips, the same on
    // every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The thirteen looks pin both the menu order and the symbols and tints; a tint may repeat, as
    // pink does for Music and Duplicates.
    void goMenuListsThirteenDestinationsInOrder()
    {
        QStringList looks;
        for (const Destination& destination : Destination::all())
            looks << look(destination);
        QCOMPARE(looks,
            (QStringList {
                "Home | house | secondary",
                "Recents | clock | secondary",
                "Images | photo | blue",
                "Videos | film | purple",
                "Music | music.note | pink",
                "Documents | doc.text | orange",
                "Archives | archivebox | brown",
                "Apps | square.grid.2x2 | teal",
                "Screenshots | camera.viewfinder | indigo",
                "Large Files | externaldrive | red",
                "Downloaded From | arrow.down.circle | green",
                "Clean Up | sparkles | yellow",
                "Duplicates | doc.on.doc | pink",
            }));
        // The group lists are checked apart from all(): eight library entries, three smart folders
        // and the two tidy entries, each list in its own order.
        QCOMPARE(Destination::library().size(), std::size_t(8));
        QCOMPARE(Destination::smartFolders(),
            (std::vector {
                Destination::screenshots(), Destination::largeFiles(), Destination::downloads()}));
        QCOMPARE(
            Destination::tidy(), (std::vector {Destination::cleanup(), Destination::duplicates()}));
        // all() must hand back the same list object on every call, not a new copy.
        QVERIFY(&Destination::all() == &Destination::all());
    }

    void looksOfDestinationsWithPayload_data()
    {
        QTest::addColumn<Destination>("destination");
        QTest::addColumn<QString>("expected");
        // The other category is not in all(), yet it still has a look of its own.
        QTest::newRow("category other")
            << Destination::category(FileCategory::other) << "Other | doc | gray";
        QTest::newRow("saved search")
            << Destination::saved(savedSearch("A1", "Taxes 2024", "tax 2024"))
            << "Taxes 2024 | magnifyingglass | secondary";
        QTest::newRow("collection") << Destination::collection(ShelfCollection::longAudio)
                                    << "Long Recordings | timer | yellow";
        QTest::newRow("collection in mint") << Destination::collection(
            ShelfCollection::spreadsheets) << "Spreadsheets | tablecells | mint";
        QTest::newRow("collection from iPhone") << Destination::collection(
            ShelfCollection::iphoneVideos) << "From iPhone | iphone | orange";
        QTest::newRow("card installers") << Destination::cleanupCard(CleanupCard::Kind::installers)
                                         << "Old Installers | shippingbox | orange";
        QTest::newRow("card videos") << Destination::cleanupCard(CleanupCard::Kind::videos)
                                     << "Big Old Videos | film.stack | purple";
        QTest::newRow("card apps") << Destination::cleanupCard(CleanupCard::Kind::apps)
                                   << "Unused Apps | square.grid.2x2 | teal";
        QTest::newRow("known source")
            << Destination::source(SourceFilter::known("gmail")) << "Gmail | envelope | red";
        // A known source with no tint of its own falls back to accent.
        QTest::newRow("source without a tint") << Destination::source(
            SourceFilter::known("wetransfer")) << "WeTransfer | arrow.up.arrow.down | accent";
        // An id that no known source has becomes the title as it stands, with the generic download
        // symbol and accent.
        QTest::newRow("unknown source")
            << Destination::source(SourceFilter::known("carrier-pigeon"))
            << "carrier-pigeon | arrow.down.circle | accent";
        QTest::newRow("web") << Destination::source(SourceFilter::known("web"))
                             << "Any website | globe | teal";
        QTest::newRow("extensions") << Destination::source(SourceFilter::known("extensions"))
                                    << "Browser extensions | puzzlepiece.extension | brown";
        // A website destination is titled by its host and shares the globe look of the web source.
        QTest::newRow("website") << Destination::source(SourceFilter::website("example.org"))
                                 << "example.org | globe | teal";
        QTest::newRow("any download") << Destination::source(SourceFilter::anyDownload())
                                      << "All Downloads | arrow.down.circle | green";
    }

    void looksOfDestinationsWithPayload()
    {
        QFETCH(Destination, destination);
        QFETCH(QString, expected);
        QCOMPARE(look(destination), expected);
    }

    // Ties to the fallbacks above: every known source has its own symbol, not the generic download
    // one, and only wetransfer falls back to the accent tint.
    void everyKnownSourceHasItsOwnLook()
    {
        for (const KnownSource& known : KnownSource::all()) {
            const SourceFilter source = SourceFilter::known(known.id);
            QVERIFY2(sourceSymbol(source) != "arrow.down.circle", known.id.c_str());
            QVERIFY2(
                (sourceTint(source) == "accent") == (known.id == "wetransfer"), known.id.c_str());
        }
    }

    void collectionTintIsTheDestinationsTint()
    {
        for (ShelfCollection collection : ShelfCollection::allCases())
            QCOMPARE(collectionTint(collection), Destination::collection(collection).tint());
        // One fixed value, so that a shared wrong tint cannot pass the loop alone.
        QCOMPARE(collectionTint(ShelfCollection::pdfs), QStringLiteral("red"));
    }

    // Menu entries and cleanup cards have no breadcrumbs. Recents and categories sit under
    // Library, with a link to Home. Smart folders and saved searches get a crumb with no link, and
    // sources and collections link to the destination their crumb names.
    void breadcrumbs_data()
    {
        QTest::addColumn<Destination>("destination");
        QTest::addColumn<QString>("expected");
        QTest::newRow("recents") << Destination::recents() << "Library > Home";
        QTest::newRow("category") << Destination::category(FileCategory::apps) << "Library > Home";
        QTest::newRow("screenshots") << Destination::screenshots() << "Smart Folders";
        QTest::newRow("large files") << Destination::largeFiles() << "Smart Folders";
        QTest::newRow("source") << Destination::source(SourceFilter::known("slack"))
                                << "Downloaded From > Downloaded From";
        QTest::newRow("saved") << Destination::saved(savedSearch("B2", "Mine", "pdfs"))
                               << "Saved Searches";
        QTest::newRow("collection of music")
            << Destination::collection(ShelfCollection::longAudio) << "Music > Music";
        QTest::newRow("collection of archives")
            << Destination::collection(ShelfCollection::oldArchives) << "Archives > Archives";
        QTest::newRow("home") << Destination::home() << "";
        QTest::newRow("downloads") << Destination::downloads() << "";
        QTest::newRow("cleanup") << Destination::cleanup() << "";
        QTest::newRow("card") << Destination::cleanupCard(CleanupCard::Kind::screenshots) << "";
        QTest::newRow("duplicates") << Destination::duplicates() << "";
    }

    void breadcrumbs()
    {
        QFETCH(Destination, destination);
        QFETCH(QString, expected);
        QCOMPARE(trail(destination), expected);
    }

    // trail() shows only titles, so this checks that the links are the real destinations: the
    // archives category, downloads, and home.
    void breadcrumbsLinkTheirDestinations()
    {
        const auto collection = Destination::collection(ShelfCollection::oldArchives);
        QCOMPARE(collection.breadcrumbs().front().destination,
            std::optional(Destination::category(FileCategory::archives)));
        QCOMPARE(Destination::source(SourceFilter::anyDownload()).breadcrumbs().front().destination,
            std::optional(Destination::downloads()));
        QCOMPARE(Destination::recents().breadcrumbs().front().destination,
            std::optional(Destination::home()));
    }

    void queries_data()
    {
        QTest::addColumn<Destination>("destination");
        QTest::addColumn<QStringList>("chips");
        QTest::newRow("category") << Destination::category(FileCategory::videos)
                                  << QStringList {"Videos"};
        QTest::newRow("screenshots") << Destination::screenshots() << QStringList {"Screenshots"};
        QTest::newRow("large files, decimal 100 MB")
            << Destination::largeFiles() << QStringList {"\u2265 100 MB"};
        QTest::newRow("source") << Destination::source(SourceFilter::website("example.org"))
                                << QStringList {"From example.org"};
    }

    void queries()
    {
        QFETCH(Destination, destination);
        QFETCH(QStringList, chips);
        const std::optional<SearchQuery> query = destination.query();
        // Each row here must have a query; the test stops here if it has none.
        QVERIFY(query);
        QStringList actual;
        for (const QueryChip& chip : query->chips())
            actual << QString::fromStdString(chip.label);
        QCOMPARE(actual, chips);
    }

    // Comparing against a default SearchQuery with only minSize set proves that the large-files
    // query sets nothing else.
    void largeFilesAskOnlyForAMinimumSize()
    {
        SearchQuery expected;
        expected.minSize = 100'000'000;
        QCOMPARE(Destination::largeFiles().query(), std::optional(expected));
    }

    void collectionQueryIsTheCollectionsOwn()
    {
        // A fixed time zone and a clock stopped at noon on 2024-06-15 make the date windows of
        // both sides equal for every collection.
        const Calendar warsaw = calendarIn("Europe/Warsaw");
        const double now = localInstant(warsaw, "2024-06-15T12:00");
        const QueryParser parser(warsaw, [now] { return now; });
        for (ShelfCollection collection : ShelfCollection::allCases()) {
            QCOMPARE(Destination::collection(collection).query(parser),
                std::optional(collection.query(parser)));
        }
        // The short form dates its windows from this moment.
        const auto oldMusic = Destination::collection(ShelfCollection::oldMusic).query();
        // The date must have an end, and this only asks that the end lie after the fixed instant.
        QVERIFY(oldMusic && oldMusic->date && oldMusic->date->end);
        QVERIFY(*oldMusic->date->end > now);
    }

    // These destinations must all return an empty optional from query().
    void destinationsTheLoaderHandlesHaveNoQuery_data()
    {
        QTest::addColumn<Destination>("destination");
        QTest::newRow("home") << Destination::home();
        QTest::newRow("recents") << Destination::recents();
        QTest::newRow("downloads") << Destination::downloads();
        QTest::newRow("saved") << Destination::saved(savedSearch("C3", "Pdfs", "pdfs"));
        QTest::newRow("cleanup") << Destination::cleanup();
        QTest::newRow("card") << Destination::cleanupCard(CleanupCard::Kind::apps);
        QTest::newRow("duplicates") << Destination::duplicates();
    }

    void destinationsTheLoaderHandlesHaveNoQuery()
    {
        QFETCH(Destination, destination);
        QCOMPARE(destination.query(), std::optional<SearchQuery>());
    }

    // Two saved searches with the same id but different names are not equal. A default Destination
    // equals home. The screenshots collection is not the screenshots smart folder, and a
    // known-source id equal to a host is not that website.
    void identity()
    {
        const auto taxes = savedSearch("D4", "Taxes", "tax");
        const auto renamed = savedSearch("D4", "Taxes 2024", "tax");
        QVERIFY(Destination::saved(taxes) == Destination::saved(taxes));
        QVERIFY(!(Destination::saved(taxes) == Destination::saved(renamed)));
        QVERIFY(Destination() == Destination::home());
        QVERIFY(!(Destination::category(FileCategory::images)
            == Destination::category(FileCategory::videos)));
        QVERIFY(
            !(Destination::collection(ShelfCollection::screenshots) == Destination::screenshots()));
        QVERIFY(!(Destination::source(SourceFilter::known("example.org"))
            == Destination::source(SourceFilter::website("example.org"))));

        // The set needs a hash for Destination. Starting from the 13 of all(), it gains five more:
        // taxes, renamed, one website (its copy is a duplicate), the screenshots collection and
        // the screenshots card. A repeated taxes adds nothing.
        std::unordered_set<Destination> set(Destination::all().begin(), Destination::all().end());
        set.insert(Destination::saved(taxes));
        set.insert(Destination::saved(renamed));
        set.insert(Destination::saved(taxes));
        set.insert(Destination::source(SourceFilter::website("example.org")));
        set.insert(Destination::source(SourceFilter::website("example.org")));
        set.insert(Destination::collection(ShelfCollection::screenshots));
        set.insert(Destination::cleanupCard(CleanupCard::Kind::screenshots));
        QCOMPARE(set.size(), std::size_t(13 + 5));
    }

    // While the table is in place, translated text comes back bracketed, as "[Home]" and "[Smart
    // Folders]" show. Hosts, saved-search names and the Gmail name come out unbracketed.
    void hostsAndNamesAreShownUnchangedInEveryLanguage()
    {
        MarkingTranslator table;
        QCOMPARE(Destination::source(SourceFilter::website("example.org")).title(),
            QStringLiteral("example.org"));
        QCOMPARE(Destination::saved(savedSearch("E5", "Receipts", "pdf")).title(),
            QStringLiteral("Receipts"));
        QCOMPARE(
            Destination::source(SourceFilter::known("gmail")).title(), QStringLiteral("Gmail"));
        QCOMPARE(Destination::home().title(), QStringLiteral("[Home]"));
        QCOMPARE(trail(Destination::screenshots()), QStringLiteral("[Smart Folders]"));
    }
};

QTEST_GUILESS_MAIN(DestinationTest)
#include "DestinationTest.moc"
