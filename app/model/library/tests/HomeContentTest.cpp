// The home screen's totals line, category tiles, clean-up banner and shelves.

#include "app/model/library/HomeContent.h"

#include <QtTest>

using namespace ambrel;

namespace {

using Kind = CleanupCard::Kind;

// A card of `kind` whose one item takes `bytes`.
CleanupCard card(Kind kind, std::int64_t bytes)
{
    // The path ends in the kind's raw value, so each card's file differs. Every card uses the same
    // reason, so only kind and size vary between cards.
    FileRecord file;
    file.path = "/home/ann/" + std::string(CleanupCard::rawValue(kind));
    file.size = bytes;
    return {kind, {{file, CleanupItem::Reason::neverOpenedApp()}}};
}

// Fills only the category buckets; each bucket is given as {count, bytes}, as the expected texts
// show: {1, 2'000} reads "1 file · 2 KB".
LibraryStats statsOf(std::map<FileCategory, LibraryStats::Bucket> categories)
{
    LibraryStats stats;
    stats.categories = std::move(categories);
    return stats;
}

} // namespace

// Registered so stats and optional reports can be table columns.
Q_DECLARE_METATYPE(ambrel::LibraryStats)
Q_DECLARE_METATYPE(std::optional<ambrel::CleanupReport>)

class HomeContentTest : public QObject {
    Q_OBJECT

private slots:
    // Fixes US English so digit grouping (1,204) and decimal points (1.5 MB) in the expected texts
    // don't depend on the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The header sums the six browsable categories; files of `other` count nowhere.
    void totals_data()
    {
        QTest::addColumn<LibraryStats>("stats");
        QTest::addColumn<QString>("text");
        // Empty stats still produce a full line, with the size reading Zero KB.
        QTest::newRow("empty index")
            << LibraryStats::empty() << "0 files · Zero KB in your folders";
        // 2,000 bytes reads 2 KB, so sizes here use units of 1,000.
        QTest::newRow("one file") << statsOf({{FileCategory::images, {1, 2'000}}})
                                  << "1 file · 2 KB in your folders";
        // Documents and apps give 1,203 + 1 = 1,204 files and 1,500,000 bytes = 1.5 MB; other's 40
        // files and 9 MB are left out.
        QTest::newRow("other left out") << statsOf({{FileCategory::documents, {1'203, 1'000'000}},
            {FileCategory::apps, {1, 500'000}}, {FileCategory::other, {40, 9'000'000}}})
                                        << "1,204 files · 1.5 MB in your folders";
    }
    void totals()
    {
        QFETCH(LibraryStats, stats);
        QFETCH(QString, text);
        QCOMPARE(libraryTotalsText(stats), text);
    }

    // Six tiles in the browsable order, each with its category's look; a category without
    // files still has its tile with zeros, and `other` has none.
    void tiles_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("tint");
        QTest::addColumn<QString>("detail");
        // 1,234,000,000 bytes rounds to 1.23 GB.
        QTest::newRow("images") << 0 << "Images"
                                << "photo"
                                << "blue"
                                << "12,345 · 1.23 GB";
        // Videos has no bucket in the stats, yet its tile is present with zeros.
        QTest::newRow("videos") << 1 << "Videos"
                                << "film"
                                << "purple"
                                << "0 · Zero KB";
        QTest::newRow("music") << 2 << "Music"
                               << "music.note"
                               << "pink"
                               << "0 · Zero KB";
        // A single byte reads "1 byte", not a fraction of a KB.
        QTest::newRow("documents") << 3 << "Documents"
                                   << "doc.text"
                                   << "orange"
                                   << "1 · 1 byte";
        QTest::newRow("archives") << 4 << "Archives"
                                  << "archivebox"
                                  << "brown"
                                  << "0 · Zero KB";
        QTest::newRow("apps") << 5 << "Apps"
                              << "square.grid.2x2"
                              << "teal"
                              << "0 · Zero KB";
    }
    void tiles()
    {
        QFETCH(int, index);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        QFETCH(QString, tint);
        QFETCH(QString, detail);
        // The stats include other, yet exactly six tiles must come back.
        const auto tiles = categoryTiles(statsOf({{FileCategory::images, {12'345, 1'234'000'000}},
            {FileCategory::documents, {1, 1}}, {FileCategory::other, {7, 7'000}}}));
        QCOMPARE(tiles.size(), std::size_t(6));
        const ScreenTile& tile = tiles.at(static_cast<std::size_t>(index));
        QCOMPARE(tile.title, title);
        QCOMPARE(tile.symbol, symbol);
        QCOMPARE(tile.tint, tint);
        QCOMPARE(tile.detail, detail);
        // Category tiles carry no caption.
        QVERIFY(tile.caption.isEmpty());
        // Tile i must lead to the i-th browsable category, which ties tile order to
        // browsableCases.
        QCOMPARE(tile.destination, Destination::category(FileCategory::browsableCases()[index]));
    }

    // Shown only for a report that frees something; chips are the four largest cards, largest
    // first, equal ones in report order; the savings count every card.
    void banner_data()
    {
        QTest::addColumn<std::optional<CleanupReport>>("report");
        QTest::addColumn<QString>("savings"); // empty: no banner
        QTest::addColumn<QStringList>("chips");
        // No report, an empty report, and cards that free 0 bytes all give no banner.
        QTest::newRow("no report") << std::optional<CleanupReport>() << QString() << QStringList();
        QTest::newRow("no cards") << std::optional<CleanupReport>(CleanupReport {}) << QString()
                                  << QStringList();
        QTest::newRow("nothing to free") << std::optional<CleanupReport>(
            CleanupReport {{card(Kind::installers, 0), card(Kind::apps, 0)}})
                                         << QString() << QStringList();
        // Screenshots and videos both free 300 bytes and keep their report order, ahead of
        // installers (40) and downloads (10); savings are 40 + 300 + 300 + 10 = 650.
        QTest::newRow("equal sizes keep report order")
            << std::optional<CleanupReport>(
                   CleanupReport {{card(Kind::installers, 40), card(Kind::screenshots, 300),
                       card(Kind::videos, 300), card(Kind::downloads, 10)}})
            << "You could free up 650 bytes"
            << QStringList {
                   "Old Screenshots", "Big Old Videos", "Old Installers", "Forgotten Downloads"};
        // Five cards total 15,000 bytes = 15 KB. Screenshots, the smallest at 1,000, gets no chip
        // but still counts toward the savings.
        QTest::newRow("five cards, four chips") << std::optional<CleanupReport>(
            CleanupReport {{card(Kind::installers, 5'000), card(Kind::screenshots, 1'000),
                card(Kind::videos, 4'000), card(Kind::downloads, 3'000), card(Kind::apps, 2'000)}})
                                                << "You could free up 15 KB"
                                                << QStringList {"Old Installers", "Big Old Videos",
                                                       "Forgotten Downloads", "Unused Apps"};
    }
    void banner()
    {
        QFETCH(std::optional<CleanupReport>, report);
        QFETCH(QString, savings);
        QFETCH(QStringList, chips);
        const auto banner = cleanupBanner(report);
        // An empty expected savings text stands for "no banner expected".
        QCOMPARE(banner.has_value(), !savings.isEmpty());
        if (!banner)
            return;
        QCOMPARE(banner->title, QString("Clean Up"));
        QCOMPARE(banner->savingsText, savings);
        QCOMPARE(banner->reviewDestination, Destination::cleanup());
        QStringList titles;
        for (const auto& chip : banner->chips) {
            titles << chip.title;
            // Each chip must lead to the screen of its own card's kind.
            QCOMPARE(chip.destination, Destination::cleanupCard(chip.kind));
        }
        QCOMPARE(titles, chips);
    }

    // A chip carries its card's look and size.
    void chipLook()
    {
        // 1,500 bytes rounds to 2 KB in the chip.
        const auto banner = cleanupBanner(CleanupReport {{card(Kind::screenshots, 1'500)}});
        QVERIFY(banner);
        QCOMPARE(banner->chips.size(), std::size_t(1));
        const CleanupChip& chip = banner->chips.front();
        QCOMPARE(chip.symbol, QString("camera.viewfinder"));
        QCOMPARE(chip.tint, QString("indigo"));
        QCOMPARE(chip.bytesText, QString("2 KB"));
    }

    // "Show All" of the downloaded shelf leads to the downloads screen, not a file list.
    void shelves()
    {
        // Shelf order is fixed; Recently Downloaded points at the downloads screen rather than a
        // file list.
        const auto shelves = homeShelves();
        QCOMPARE(shelves.size(), std::size_t(3));
        QCOMPARE(shelves[0].title, QString("Recent"));
        QCOMPARE(shelves[0].destination, Destination::recents());
        QCOMPARE(shelves[1].title, QString("Recently Downloaded"));
        QCOMPARE(shelves[1].destination, Destination::downloads());
        QCOMPARE(shelves[2].title, QString("Screenshots"));
        QCOMPARE(shelves[2].destination, Destination::screenshots());
    }
};

// Runs without a GUI application, since only model values are checked.
QTEST_GUILESS_MAIN(HomeContentTest)
#include "HomeContentTest.moc"
