#include <QtTest>

#include <unordered_set>

#include "search/ListFilter.h"
#include "search/QueryParser.h"
#include "search/tests/CalendarFixture.h"

using namespace ambrel;
using namespace ambrel::test;

namespace {

// Wednesday 13 March 2024, 15:00 in Warsaw, weeks from Monday.
const Calendar warsaw = calendarIn("Europe/Warsaw");

QueryParser parserAtFixedNow()
{
    const double now = localInstant(warsaw, "2024-03-13T15:00");
    return QueryParser(warsaw, [now] { return now; });
}

SearchQuery withSizes(std::optional<std::int64_t> minSize, std::optional<std::int64_t> maxSize)
{
    SearchQuery query;
    query.terms = {"tax"};
    query.kinds = {FileKind::fileExtension("pdf")};
    query.source = SourceFilter::known("gmail");
    query.device = DeviceFilter::anyCamera();
    query.minDuration = 60;
    query.minSize = minSize;
    query.maxSize = maxSize;
    return query;
}

} // namespace

class ListFilterTest : public QObject {
    Q_OBJECT

private slots:
    void rawValues()
    {
        QCOMPARE(ListFilter::allDateRanges().size(), size_t(5));
        for (ListFilter::DateRange range : ListFilter::allDateRanges())
            QCOMPARE(ListFilter::dateRange(ListFilter::rawValue(range)), std::optional(range));
        for (ListFilter::SizeRange range : ListFilter::allSizeRanges())
            QCOMPARE(ListFilter::sizeRange(ListFilter::rawValue(range)), std::optional(range));
        QCOMPARE(ListFilter::rawValue(ListFilter::DateRange::olderThanAYear),
            std::string_view("olderThanAYear"));
        QCOMPARE(ListFilter::rawValue(ListFilter::SizeRange::from100MBTo1GB),
            std::string_view("from100MBTo1GB"));
        QVERIFY(!ListFilter::dateRange("PastWeek"));
        QVERIFY(!ListFilter::dateRange(""));
        QVERIFY(!ListFilter::sizeRange("under1mb"));
    }

    void bandsTileTheSizes()
    {
        QCOMPARE(ListFilter::minBytes(ListFilter::SizeRange::under1MB), std::nullopt);
        QCOMPARE(ListFilter::maxBytes(ListFilter::SizeRange::under1MB),
            std::optional<std::int64_t>(999'999));
        QCOMPARE(ListFilter::minBytes(ListFilter::SizeRange::from1To10MB),
            std::optional<std::int64_t>(1'000'000));
        QCOMPARE(ListFilter::maxBytes(ListFilter::SizeRange::from100MBTo1GB),
            std::optional<std::int64_t>(999'999'999));
        QCOMPARE(ListFilter::maxBytes(ListFilter::SizeRange::over1GB), std::nullopt);
        const auto ranges = ListFilter::allSizeRanges();
        for (std::size_t i = 0; i + 1 < ranges.size(); ++i)
            QCOMPARE(*ListFilter::maxBytes(ranges[i]) + 1, *ListFilter::minBytes(ranges[i + 1]));
    }

    void equalityAndHashing()
    {
        const ListFilter empty;
        QVERIFY(empty.isEmpty());
        const ListFilter week {ListFilter::DateRange::pastWeek, std::nullopt};
        const ListFilter small {std::nullopt, ListFilter::SizeRange::under1MB};
        const ListFilter both {ListFilter::DateRange::pastWeek, ListFilter::SizeRange::under1MB};
        QVERIFY(!week.isEmpty() && !small.isEmpty());
        QVERIFY(!(week == both));
        std::unordered_set<ListFilter> set {empty, week, small, both, ListFilter {}};
        QCOMPARE(set.size(), size_t(4));
    }

    void emptyFilterKeepsTheQuery()
    {
        const SearchQuery query = parserAtFixedNow().parse("big pdfs from gmail last week");
        QVERIFY(ListFilter {}.applied(query, parserAtFixedNow()) == query);
    }

    void sizeBands_data()
    {
        QTest::addColumn<qint64>("minSize"); // -1 for none
        QTest::addColumn<qint64>("maxSize");
        QTest::addColumn<int>("band");
        QTest::addColumn<qint64>("expectedMin");
        QTest::addColumn<qint64>("expectedMax");
        const int from1To10 = int(ListFilter::SizeRange::from1To10MB);
        QTest::newRow("larger minimum kept") << qint64(5'000'000) << qint64(-1) << from1To10
                                             << qint64(5'000'000) << qint64(9'999'999);
        QTest::newRow("band raises the minimum")
            << qint64(10) << qint64(-1) << from1To10 << qint64(1'000'000) << qint64(9'999'999);
        QTest::newRow("smaller maximum kept") << qint64(-1) << qint64(2'000'000) << from1To10
                                              << qint64(1'000'000) << qint64(2'000'000);
        QTest::newRow("contradiction matches nothing")
            << qint64(-1) << qint64(2'000'000) << int(ListFilter::SizeRange::from10To100MB)
            << qint64(10'000'000) << qint64(2'000'000);
        QTest::newRow("lowest band touches only the maximum")
            << qint64(-1) << qint64(-1) << int(ListFilter::SizeRange::under1MB) << qint64(-1)
            << qint64(999'999);
        QTest::newRow("highest band touches only the minimum")
            << qint64(-1) << qint64(5'000'000'000) << int(ListFilter::SizeRange::over1GB)
            << qint64(1'000'000'000) << qint64(5'000'000'000);
    }

    void sizeBands()
    {
        QFETCH(qint64, minSize);
        QFETCH(qint64, maxSize);
        QFETCH(int, band);
        QFETCH(qint64, expectedMin);
        QFETCH(qint64, expectedMax);
        auto optional
            = [](qint64 v) { return v < 0 ? std::nullopt : std::optional<std::int64_t>(v); };
        const SearchQuery query = withSizes(optional(minSize), optional(maxSize));
        const ListFilter filter {std::nullopt, ListFilter::SizeRange(band)};
        const SearchQuery result = filter.applied(query, parserAtFixedNow());
        QCOMPARE(result.minSize, optional(expectedMin));
        QCOMPARE(result.maxSize, optional(expectedMax));
        SearchQuery rest = result;
        rest.minSize = query.minSize;
        rest.maxSize = query.maxSize;
        QVERIFY(rest == query);
    }

    void dateRangeAlone()
    {
        const SearchQuery query = withSizes(std::nullopt, std::nullopt);
        const ListFilter filter {ListFilter::DateRange::today, std::nullopt};
        const SearchQuery result = filter.applied(query, parserAtFixedNow());
        QVERIFY(result.date);
        QCOMPARE(iso(warsaw, *result.date->start), QString("2024-03-13T00:00:00+01:00"));
        QCOMPARE(result.date->end, std::nullopt);
        QCOMPARE(result.date->label, std::string("Today"));
        QVERIFY(result.date->meaning == DateFilter::Meaning(DateFilter::Today {}));
        SearchQuery rest = result;
        rest.date.reset();
        QVERIFY(rest == query);
    }

    void dateRangeIntersectsTheQueryDate()
    {
        const QueryParser parser = parserAtFixedNow();
        const SearchQuery query = parser.parse("last 3 weeks");
        QCOMPARE(query.date->label, std::string("Last 3 weeks"));
        const ListFilter filter {ListFilter::DateRange::pastWeek, std::nullopt};
        const DateFilter date = *filter.applied(query, parser).date;
        QCOMPARE(iso(warsaw, *date.start), QString("2024-03-06T00:00:00+01:00"));
        QCOMPARE(date.end, std::nullopt);
        QCOMPARE(date.label, std::string("Last 3 weeks and Past week"));
        QVERIFY(date.meaning == DateFilter::Meaning(DateFilter::Custom {}));
    }

    void olderThanWithTodayIsEmpty()
    {
        const QueryParser parser = parserAtFixedNow();
        const SearchQuery query = parser.parse("older than 2 months");
        const ListFilter filter {ListFilter::DateRange::today, std::nullopt};
        const DateFilter date = *filter.applied(query, parser).date;
        QCOMPARE(iso(warsaw, *date.start), QString("2024-03-13T00:00:00+01:00"));
        QCOMPARE(iso(warsaw, *date.end), QString("2024-01-13T15:00:00+01:00"));
        QVERIFY(*date.start >= *date.end);
        QCOMPARE(date.label, std::string("Older than 2 months and Today"));
    }
};

QTEST_GUILESS_MAIN(ListFilterTest)
#include "ListFilterTest.moc"
