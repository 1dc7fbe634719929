// The sidebar's sections, rows, badges and highlighted row.

#include "app/model/window/SidebarContent.h"

#include <QtTest>

using namespace ambrel;

// Registering these types lets the badge rows carry a whole input and a destination through
// QFETCH.
Q_DECLARE_METATYPE(ambrel::SidebarInput)
Q_DECLARE_METATYPE(ambrel::Destination)

namespace {

// Returns a pointer into sections for the first row leading to the destination, or nullptr when
// there is none. The pointer is only valid while sections lives.
const SidebarRow* rowOf(const std::vector<SidebarSection>& sections, const Destination& destination)
{
    for (const auto& section : sections) {
        for (const auto& row : section.rows) {
            if (row.destination == destination)
                return &row;
        }
    }
    return nullptr;
}

// Collects the titles of selected rows in section order. If more than one row were highlighted,
// the list would grow and the comparison would fail.
QStringList highlighted(const std::vector<SidebarSection>& sections)
{
    QStringList titles;
    for (const auto& section : sections) {
        for (const auto& row : section.rows) {
            if (row.selected)
                titles << row.title;
        }
    }
    return titles;
}

} // namespace

class SidebarContentTest : public QObject {
    Q_OBJECT

private slots:
    // Fixing the default locale to US English makes the grouped count "12,345" and the size "1.23
    // GB" format the same on any machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Three sections without saved searches; a fourth with them, in the saved order.
    void sections()
    {
        SidebarInput input;
        auto sections = sidebarSections(input);
        QCOMPARE(sections.size(), std::size_t(3));
        QCOMPARE(sections[0].title, QString("Library"));
        QCOMPARE(sections[1].title, QString("Smart Folders"));
        QCOMPARE(sections[2].title, QString("Tidy Up"));
        QStringList library;
        for (const auto& row : sections[0].rows)
            library << row.title;
        QCOMPARE(library,
            (QStringList {
                "Home", "Recents", "Images", "Videos", "Music", "Documents", "Archives", "Apps"}));
        QCOMPARE(sections[1].rows.size(), std::size_t(3));
        QCOMPARE(sections[1].rows[2].title, QString("Downloaded From"));
        QCOMPARE(sections[1].rows[2].symbol, QString("arrow.down.circle"));
        QCOMPARE(sections[1].rows[2].tint, QString("green"));
        QCOMPARE(sections[2].rows[0].title, QString("Clean Up"));
        QCOMPARE(sections[2].rows[1].title, QString("Duplicates"));

        // The saved order is B2 then A1, so the expected "Taxes", "Trips" order shows the rows
        // follow the input order, not the id order. Each row id is "saved." followed by the
        // search's own id.
        input.savedSearches = {{"B2", "Taxes", "tax pdfs"}, {"A1", "Trips", "photos from june"}};
        sections = sidebarSections(input);
        QCOMPARE(sections.size(), std::size_t(4));
        QCOMPARE(sections[3].title, QString("Saved Searches"));
        QCOMPARE(sections[3].rows.size(), std::size_t(2));
        QCOMPARE(sections[3].rows[0].title, QString("Taxes"));
        QCOMPARE(sections[3].rows[0].id, QString("saved.B2"));
        QCOMPARE(sections[3].rows[0].symbol, QString("magnifyingglass"));
        QCOMPARE(sections[3].rows[1].title, QString("Trips"));
        // sidebarDestination turns a row id back into its Destination. An id that matches no row
        // gives nothing.
        QCOMPARE(*sidebarDestination(sections, "saved.A1"),
            Destination::saved({"A1", "Trips", "photos from june"}));
        QCOMPARE(*sidebarDestination(sections, sections[1].rows[0].id), Destination::screenshots());
        QVERIFY(!sidebarDestination(sections, "saved.nothing"));
        // Every row id is distinct.
        QSet<QString> ids;
        for (const auto& section : sections) {
            for (const auto& row : section.rows)
                ids.insert(row.id);
        }
        // The 15 ids are 8 Library rows, 3 Smart Folders rows, 2 Tidy Up rows and 2 saved
        // searches. A repeated id would shrink the set and fail this check.
        QCOMPARE(ids.size(), 8 + 3 + 2 + 2);
    }

    void badges_data()
    {
        QTest::addColumn<SidebarInput>("input");
        QTest::addColumn<Destination>("destination");
        QTest::addColumn<QString>("badge");

        SidebarInput counts;
        // Only the first value of each pair is shown as the badge; 12,345 documents become
        // "12,345".
        counts.stats.categories[FileCategory::images] = {1, 100};
        counts.stats.categories[FileCategory::documents] = {12'345, 100};
        counts.stats.screenshots = {4, 10};
        // A count of zero, like an absent category, gives an empty badge rather than "0".
        counts.stats.largeFiles = {0, 0};
        counts.stats.downloads = {7, 10};
        QTest::newRow("one image") << counts << Destination::category(FileCategory::images) << "1";
        QTest::newRow("grouped count")
            << counts << Destination::category(FileCategory::documents) << "12,345";
        QTest::newRow("missing category")
            << counts << Destination::category(FileCategory::music) << "";
        QTest::newRow("screenshots") << counts << Destination::screenshots() << "4";
        QTest::newRow("no large files") << counts << Destination::largeFiles() << "";
        QTest::newRow("downloads") << counts << Destination::downloads() << "7";
        QTest::newRow("home has none") << counts << Destination::home() << "";
        QTest::newRow("recents has none") << counts << Destination::recents() << "";

        SidebarInput tidy;
        // A default input stands for the state before any clean-up report or duplicate search, and
        // it shows no badge.
        QTest::newRow("clean up before a report") << tidy << Destination::cleanup() << "";
        QTest::newRow("duplicates before a search") << tidy << Destination::duplicates() << "";
        tidy.reclaimableBytes = 0;
        // A report of look-alike groups only has no extra identical copy.
        tidy.extraCopies = 0;
        QTest::newRow("nothing to free") << tidy << Destination::cleanup() << "";
        QTest::newRow("look-alikes only") << tidy << Destination::duplicates() << "";
        // The size badge uses decimal units: 1,234,567,890 bytes divided by 1,000,000,000 is 1.23
        // to two places, so it reads "1.23 GB".
        tidy.reclaimableBytes = 1'234'567'890;
        tidy.extraCopies = 3;
        QTest::newRow("bytes to free") << tidy << Destination::cleanup() << "1.23 GB";
        QTest::newRow("extra copies") << tidy << Destination::duplicates() << "3";
    }

    void badges()
    {
        QFETCH(SidebarInput, input);
        QFETCH(Destination, destination);
        QFETCH(QString, badge);
        // The badge from sidebarBadge and the badge on the built row must agree, so the sections
        // take their badges from the same rule.
        QCOMPARE(sidebarBadge(destination, input), badge);
        const auto sections = sidebarSections(input);
        const SidebarRow* row = rowOf(sections, destination);
        // Every destination in these rows has a sidebar row, and this check keeps the dereference
        // below from running on nullptr.
        QVERIFY(row);
        QCOMPARE(row->badge, badge);
    }

    // The current destination's row is highlighted; a destination without a row, and no
    // destination at all, highlight none.
    void highlight_data()
    {
        QTest::addColumn<std::optional<Destination>>("destination");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("home") << std::optional(Destination::home()) << QStringList {"Home"};
        QTest::newRow("category") << std::optional(Destination::category(FileCategory::music))
                                  << QStringList {"Music"};
        QTest::newRow("saved search")
            << std::optional(Destination::saved({"A1", "Trips", "photos"}))
            << QStringList {"Trips"};
        // A clean-up card and a download source lead to content with no sidebar row of its own, so
        // nothing is highlighted.
        QTest::newRow("clean-up card")
            << std::optional(Destination::cleanupCard(CleanupCard::Kind::installers))
            << QStringList {};
        QTest::newRow("download source")
            << std::optional(Destination::source(SourceFilter::known("gmail"))) << QStringList {};
        QTest::newRow("none") << std::optional<Destination>() << QStringList {};
    }

    void highlight()
    {
        QFETCH(std::optional<Destination>, destination);
        QFETCH(QStringList, rows);
        SidebarInput input;
        input.destination = destination;
        // The saved search is present so that the saved-search destination, with equal fields, has
        // a row to highlight.
        input.savedSearches = {{"A1", "Trips", "photos"}};
        QCOMPARE(highlighted(sidebarSections(input)), rows);
    }

    // Up, Down, Home and End move the highlight row by row across the sections and stop at
    // the ends; from no highlighted row, down starts at the top and up at the bottom.
    void rowAfter_data()
    {
        QTest::addColumn<std::optional<Destination>>("destination");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("row");
        // With one saved search, the rows run: Home through Apps in Library, then Screenshots, a
        // second Smart Folders row and Downloaded From, then Clean Up and Duplicates, then Trips.
        // That makes 14 rows in all.
        const auto home = std::optional(Destination::home());
        const auto apps = std::optional(Destination::category(FileCategory::apps));
        const auto none = std::optional<Destination>();
        QTest::newRow("down from home") << home << 1 << "Recents";
        QTest::newRow("up from home stays") << home << -1 << "Home";
        QTest::newRow("down into the next section") << apps << 1 << "Screenshots";
        QTest::newRow("up out of a section")
            << std::optional(Destination::screenshots()) << -1 << "Apps";
        QTest::newRow("down into saved searches")
            << std::optional(Destination::duplicates()) << 1 << "Trips";
        QTest::newRow("down from the last stays")
            << std::optional(Destination::saved({"A1", "Trips", "photos"})) << 1 << "Trips";
        // A step of 1000 stops at the last row, Trips, and a step of -1000 stops at the first,
        // Home, which is how End and Home are handled.
        QTest::newRow("end") << home << 1000 << "Trips";
        QTest::newRow("home key") << apps << -1000 << "Home";
        QTest::newRow("down from no row") << none << 1 << "Home";
        QTest::newRow("up from no row") << none << -1 << "Trips";
        // A destination with no row of its own counts as no highlighted row, so a step down starts
        // at Home.
        QTest::newRow("down from a clean-up card")
            << std::optional(Destination::cleanupCard(CleanupCard::Kind::installers)) << 1
            << "Home";
    }

    void rowAfter()
    {
        QFETCH(std::optional<Destination>, destination);
        QFETCH(int, step);
        QFETCH(QString, row);
        SidebarInput input;
        input.destination = destination;
        input.savedSearches = {{"A1", "Trips", "photos"}};
        const auto sections = sidebarSections(input);
        // sidebarRowAfter answers with a row id, which is turned back into a destination and then
        // into a title to compare.
        const auto next = sidebarDestination(sections, sidebarRowAfter(sections, step));
        QVERIFY(next);
        QCOMPARE(rowOf(sections, *next)->title, row);
    }

    // With no sections at all, there is no row to move to, and the result is an empty id.
    void rowAfterWithoutRows() { QCOMPARE(sidebarRowAfter({}, 1), QString()); }
};

QTEST_GUILESS_MAIN(SidebarContentTest)
#include "SidebarContentTest.moc"
