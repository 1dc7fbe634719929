// The downloads screen's header line, the order and texts of its source tiles, their filters
// and the empty state.

#include "app/model/library/DownloadsContent.h"

#include <QtTest>

using namespace ambrel;

namespace {

// The arguments give, in order, the source, its optional host, the file count, the byte total and
// the latest time in seconds. Rows that pass only three arguments take 1,000 bytes and
// 1,700,000,000.
SourceCount row(const char* source, std::optional<std::string> host, std::int64_t count,
    std::int64_t bytes = 1'000, double latest = 1'700'000'000)
{
    return {source, std::move(host), count, bytes, latest};
}

// Labels each row by its host when it has one and by its source otherwise, so that an order
// compares as a plain list of names.
QStringList titlesOf(const std::vector<SourceCount>& rows)
{
    QStringList titles;
    for (const auto& each : rows)
        titles << QString::fromStdString(each.host ? *each.host : each.source);
    return titles;
}

Calendar utc()
{
    // A fixed UTC calendar with Monday as the first weekday keeps the tiles' date captions the
    // same whatever the machine's time zone.
    return *Calendar::fixed("UTC", Weekday::monday);
}

} // namespace

// These registrations let row vectors, single rows and filters travel through QTest data columns.
Q_DECLARE_METATYPE(std::vector<ambrel::SourceCount>)
Q_DECLARE_METATYPE(ambrel::SourceCount)
Q_DECLARE_METATYPE(ambrel::SourceFilter)

class DownloadsContentTest : public QObject {
    Q_OBJECT

private slots:
    // US English makes "12,345" and "3.4 MB" come out the same in every run.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Every website host counts as a source of its own in the header.
    void header_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("sources");
        QTest::addColumn<QString>("text");
        // With no bytes, the size is written as "Zero KB" rather than a number.
        QTest::newRow("nothing") << qint64(0) << qint64(0) << qint64(0)
                                 << "0 files · 0 sources · Zero KB";
        // 1,500 bytes round to "2 KB", and counts of one take the singular form.
        QTest::newRow("one of each")
            << qint64(1) << qint64(1'500) << qint64(1) << "1 file · 1 source · 2 KB";
        // The source count is shown exactly as passed: here 5, for the two named sources plus
        // three website hosts.
        QTest::newRow("three sites, two sources")
            << qint64(12'345) << qint64(3'400'000) << qint64(5)
            << "12,345 files · 5 sources · 3.4 MB";
    }
    void header()
    {
        QFETCH(qint64, count);
        QFETCH(qint64, bytes);
        QFETCH(qint64, sources);
        QFETCH(QString, text);
        // The first argument carries the file count and the byte total, and the number of sources
        // is passed separately.
        QCOMPARE(downloadsHeaderText({count, bytes}, sources), text);
    }

    // Websites go last in their own order, whatever their size; the others keep theirs.
    void order_data()
    {
        QTest::addColumn<std::vector<SourceCount>>("rows");
        QTest::addColumn<QStringList>("tiles");
        QTest::newRow("none") << std::vector<SourceCount>() << QStringList();
        QTest::newRow("websites only")
            << std::vector<SourceCount> {row("web", std::nullopt, 9)} << QStringList {"web"};
        // Web has the largest count, 90, yet it lands after gmail (5) and slack (2), which keep
        // their input order.
        QTest::newRow("websites largest") << std::vector<SourceCount> {row("web", std::nullopt, 90),
            row("gmail", std::nullopt, 5), row("slack", std::nullopt, 2)}
                                          << QStringList {"gmail", "slack", "web"};
        // The two hosts stay in input order, b.example before a.example, rather than being sorted
        // by name or count.
        QTest::newRow("website hosts keep their order")
            << std::vector<SourceCount> {row("web", "b.example", 9), row("gmail", std::nullopt, 5),
                   row("web", "a.example", 3), row("slack", std::nullopt, 2)}
            << QStringList {"gmail", "slack", "b.example", "a.example"};
    }
    void order()
    {
        QFETCH(std::vector<SourceCount>, rows);
        QFETCH(QStringList, tiles);
        QCOMPARE(titlesOf(sourceTiles(rows)), tiles);
    }

    // A tile's filter, title, look and destination.
    void tile_data()
    {
        QTest::addColumn<SourceCount>("source");
        QTest::addColumn<SourceFilter>("filter");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("tint");
        // A website row without a host becomes the catch-all tile, filtered by the web source
        // itself and titled "Any website".
        QTest::newRow("all websites")
            << row("web", std::nullopt, 3) << SourceFilter::known("web") << "Any website"
            << "globe"
            << "teal";
        QTest::newRow("one website")
            << row("web", "example.com", 3) << SourceFilter::website("example.com") << "example.com"
            << "globe"
            << "teal";
        QTest::newRow("known source")
            << row("gmail", std::nullopt, 3) << SourceFilter::known("gmail") << "Gmail"
            << "envelope"
            << "red";
        // A host on a known source's row names the tile but the source stays the filter.
        QTest::newRow("known source with a host")
            << row("slack", "files.slack.com", 3) << SourceFilter::known("slack")
            << "files.slack.com"
            << "number"
            << "purple";
    }
    void tile()
    {
        QFETCH(SourceCount, source);
        QFETCH(SourceFilter, filter);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        QFETCH(QString, tint);
        // The filter is checked on its own here, and the tile's destination below must be the
        // source destination built from that same filter.
        QCOMPARE(sourceTileFilter(source), filter);
        const ScreenTile tile = sourceTile(source, utc());
        QCOMPARE(tile.title, title);
        QCOMPARE(tile.symbol, symbol);
        QCOMPARE(tile.tint, tint);
        QCOMPARE(tile.destination, Destination::source(filter));
    }

    void tileTexts()
    {
        // 2023-11-14 22:13:20 UTC.
        const ScreenTile tile
            = sourceTile(row("gmail", std::nullopt, 1'204, 3'400'000, 1'700'000'000), utc());
        // 1,204 takes a grouping comma from the US locale, and 3,400,000 bytes read as 3.4 MB.
        QCOMPARE(tile.detail, QString("1,204 files · 3.4 MB"));
        // The caption's date comes from the row's latest time, read in the UTC calendar.
        QCOMPARE(tile.caption, QString("Latest Nov 14, 2023"));
    }

    void emptyStateAndShelf()
    {
        const InspectorPlaceholder empty = noDownloadsPlaceholder();
        QCOMPARE(empty.title, QString("No downloads yet"));
        QCOMPARE(empty.symbol, QString("arrow.down.circle"));
        // Only the start of the description is compared.
        QVERIFY(empty.description.startsWith("Files saved from a browser"));
        // The shelf leads to the source screen, filtered to any download.
        QCOMPARE(downloadsShelfDestination(), Destination::source(SourceFilter::anyDownload()));
    }
};

QTEST_GUILESS_MAIN(DownloadsContentTest)
#include "DownloadsContentTest.moc"
