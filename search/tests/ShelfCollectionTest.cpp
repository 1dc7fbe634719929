/*
 * Tests ShelfCollection, the fixed set of nineteen ready-made shelf searches grouped by file
 * category. Each collection has a raw string name that maps back to it, belongs to one
 * FileCategory, and becomes a SearchQuery through query(). query() is given a QueryParser set to
 * the Warsaw time zone and a fixed clock. Queries are checked by their chip labels, taken from
 * SearchQuery::chips(), and by exact sizes, durations and date bounds. Only oldMusic and
 * oldArchives depend on the clock.
 */
#include <QtTest>

#include <unordered_set>

#include "search/QueryChip.h"
#include "search/QueryParser.h"
#include "search/ShelfCollection.h"
#include "search/tests/CalendarFixture.h"

using namespace ambrel;
using namespace ambrel::test;

namespace {

// One shared time zone keeps every date bound and the expected offsets the same on every machine.
const Calendar warsaw = calendarIn("Europe/Warsaw");

// Builds a parser whose clock always returns the same instant, the given local time in Warsaw, so
// queries that use dates are repeatable.
QueryParser parserAt(const QString& localTime)
{
    // The local time is turned into an instant before the lambda captures it, so every call to the
    // clock returns the same value.
    const double now = localInstant(warsaw, localTime);
    return QueryParser(warsaw, [now] { return now; });
}

QStringList names(const std::vector<ShelfCollection>& collections)
{
    QStringList out;
    // The raw value is converted with an explicit length, so it need not end in a null character.
    for (ShelfCollection c : collections)
        out << QString::fromUtf8(c.rawValue().data(), qsizetype(c.rawValue().size()));
    return out;
}

// A query as its chip labels, which name every constraint it sets.
QStringList chips(const SearchQuery& query)
{
    QStringList out;
    // Labels keep the order chips() gives, so the tables below check order as well as content.
    for (const QueryChip& chip : query.chips())
        out << QString::fromStdString(chip.label);
    return out;
}

} // namespace

class ShelfCollectionTest : public QObject {
    Q_OBJECT

private slots:
    void collectionsOfACategory_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QStringList>("collections");
        // Each category lists its collections in a fixed order, which the comparison checks; apps
        // and other have none.
        QTest::newRow("images") << int(FileCategory::images)
                                << QStringList {"screenshots", "iphonePhotos", "downloadedImages",
                                       "largeImages"};
        QTest::newRow("videos") << int(FileCategory::videos)
                                << QStringList {"screenRecordings", "iphoneVideos",
                                       "downloadedVideos", "longVideos"};
        QTest::newRow("music") << int(FileCategory::music)
                               << QStringList {"downloadedMusic", "longAudio", "oldMusic"};
        QTest::newRow("documents")
            << int(FileCategory::documents)
            << QStringList {"pdfs", "presentations", "spreadsheets", "downloadedDocuments"};
        QTest::newRow("archives") << int(FileCategory::archives)
                                  << QStringList {"installers", "downloadedArchives",
                                         "largeArchives", "oldArchives"};
        QTest::newRow("apps") << int(FileCategory::apps) << QStringList {};
        QTest::newRow("other") << int(FileCategory::other) << QStringList {};
    }

    void collectionsOfACategory()
    {
        QFETCH(int, category);
        QFETCH(QStringList, collections);
        // The data table stores plain ints, so the column is cast back to FileCategory::Value.
        const FileCategory value(static_cast<FileCategory::Value>(category));
        QCOMPARE(names(ShelfCollection::collections(value)), collections);
        // Every collection reports the category it is listed under.
        for (ShelfCollection c : ShelfCollection::collections(value))
            QCOMPARE(c.category(), value);
    }

    void rawValues()
    {
        // Each of the nineteen cases must survive a round trip through its raw value, and all raw
        // values must differ.
        QCOMPARE(ShelfCollection::allCases().size(), size_t(19));
        std::unordered_set<ShelfCollection> distinct;
        for (ShelfCollection c : ShelfCollection::allCases()) {
            QCOMPARE(ShelfCollection::fromRawValue(c.rawValue()), std::optional(c));
            distinct.insert(c);
        }
        QCOMPARE(distinct.size(), size_t(19));
        QCOMPARE(ShelfCollection::fromRawValue("pdfs"),
            std::optional(ShelfCollection(ShelfCollection::pdfs)));
        // Lookup is exact: a different case, a partial name or an empty string all fail.
        QVERIFY(!ShelfCollection::fromRawValue("PDFs"));
        QVERIFY(!ShelfCollection::fromRawValue("pdf"));
        QVERIFY(!ShelfCollection::fromRawValue(""));
    }

    void queries_data()
    {
        QTest::addColumn<int>("collection");
        QTest::addColumn<QStringList>("chips");
        using C = ShelfCollection;
        // A collection with a file kind of its own shows one chip. The others show their category
        // chip followed by one constraint chip.
        QTest::newRow("screenshots") << int(C::screenshots) << QStringList {"Screenshots"};
        QTest::newRow("iphonePhotos")
            << int(C::iphonePhotos) << QStringList {"Images", "Shot on iPhone"};
        QTest::newRow("downloadedImages")
            << int(C::downloadedImages) << QStringList {"Images", "Downloaded"};
        // "≥ 10 MB" corresponds to a minSize of 10,000,000 bytes, checked below, so megabytes are
        // decimal.
        QTest::newRow("largeImages") << int(C::largeImages) << QStringList {"Images", "≥ 10 MB"};
        QTest::newRow("screenRecordings")
            << int(C::screenRecordings) << QStringList {"Screen recordings"};
        QTest::newRow("iphoneVideos")
            << int(C::iphoneVideos) << QStringList {"Videos", "Shot on iPhone"};
        QTest::newRow("downloadedVideos")
            << int(C::downloadedVideos) << QStringList {"Videos", "Downloaded"};
        QTest::newRow("longVideos") << int(C::longVideos) << QStringList {"Videos", "≥ 10 min"};
        QTest::newRow("downloadedMusic")
            << int(C::downloadedMusic) << QStringList {"Music", "Downloaded"};
        QTest::newRow("longAudio") << int(C::longAudio) << QStringList {"Music", "≥ 20 min"};
        QTest::newRow("oldMusic") << int(C::oldMusic) << QStringList {"Music", "Older than 1 year"};
        QTest::newRow("pdfs") << int(C::pdfs) << QStringList {"PDFs"};
        QTest::newRow("presentations") << int(C::presentations) << QStringList {"Presentations"};
        QTest::newRow("spreadsheets") << int(C::spreadsheets) << QStringList {"Spreadsheets"};
        QTest::newRow("downloadedDocuments")
            << int(C::downloadedDocuments) << QStringList {"Documents", "Downloaded"};
        QTest::newRow("installers") << int(C::installers) << QStringList {"Installers"};
        QTest::newRow("downloadedArchives")
            << int(C::downloadedArchives) << QStringList {"Archives", "Downloaded"};
        QTest::newRow("largeArchives")
            << int(C::largeArchives) << QStringList {"Archives", "≥ 100 MB"};
        QTest::newRow("oldArchives")
            << int(C::oldArchives) << QStringList {"Archives", "Older than 1 year"};
    }

    void queries()
    {
        QFETCH(int, collection);
        QFETCH(QStringList, chips);
        // The int column is cast back to ShelfCollection::Value. Every row uses the same fixed
        // clock.
        const SearchQuery query = ShelfCollection(ShelfCollection::Value(collection))
                                      .query(parserAt("2024-03-13T15:00"));
        QCOMPARE(::chips(query), chips);
        // Every collection sets exactly one kind, no terms and no upper size bound.
        QCOMPARE(query.kinds.size(), size_t(1));
        QVERIFY(query.terms.empty());
        QCOMPARE(query.maxSize, std::nullopt);
    }

    void exactValues()
    {
        const QueryParser parser = parserAt("2024-03-13T15:00");
        // Decimal units: 10 MB is 10,000,000 bytes and 100 MB is 100,000,000 bytes.
        QCOMPARE(ShelfCollection(ShelfCollection::largeImages).query(parser).minSize,
            std::optional<std::int64_t>(10'000'000));
        QCOMPARE(ShelfCollection(ShelfCollection::largeArchives).query(parser).minSize,
            std::optional<std::int64_t>(100'000'000));
        // "≥ 20 min" is stored as 1,200, so minDuration is in seconds.
        QCOMPARE(ShelfCollection(ShelfCollection::longAudio).query(parser).minDuration,
            std::optional<double>(1'200.0));
        QVERIFY(ShelfCollection(ShelfCollection::installers).query(parser).kinds
            == std::vector<FileKind> {FileKind::installer()});

        // "Older than 1 year" has no start. Its end is one calendar year before the parser's now,
        // at the same local hour and offset. Its meaning keeps the OlderThan rule so it can be
        // shown again.
        const DateFilter old = *ShelfCollection(ShelfCollection::oldMusic).query(parser).date;
        QCOMPARE(old.start, std::nullopt);
        QCOMPARE(iso(warsaw, *old.end), QString("2023-03-13T15:00:00+01:00"));
        QVERIFY(old.meaning == DateFilter::Meaning(DateFilter::OlderThan {1, DateUnit::year}));
    }

    void onlyTheOldCollectionsReadTheClock()
    {
        // Two different clocks: a collection whose query is the same under both does not read the
        // clock.
        const QueryParser march = parserAt("2024-03-13T15:00");
        const QueryParser april = parserAt("2024-04-02T09:30");
        for (ShelfCollection c : ShelfCollection::allCases()) {
            const bool dated = c == ShelfCollection::oldMusic || c == ShelfCollection::oldArchives;
            // Only the two dated collections may differ; every other query must be identical under
            // both clocks.
            QCOMPARE(c.query(march) == c.query(april), !dated);
        }
    }
};

QTEST_GUILESS_MAIN(ShelfCollectionTest)
#include "ShelfCollectionTest.moc"
