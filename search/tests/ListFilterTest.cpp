/*
 * Tests ListFilter, which pairs an optional date range with an optional size range. It checks that
 * each range enum converts to its raw string name and back, that the byte limits of the size bands
 * meet with no gap or overlap, and that filters compare and hash by both fields, so equal filters
 * collapse in a hash set.
 */
#include <QtTest>

#include <unordered_set>

#include "search/ListFilter.h"

using namespace ambrel;

class ListFilterTest : public QObject {
    Q_OBJECT

private slots:
    void rawValues()
    {
        // Five date ranges are expected, so the round-trip loops below cover exactly that many
        // names.
        QCOMPARE(ListFilter::allDateRanges().size(), size_t(5));
        for (ListFilter::DateRange range : ListFilter::allDateRanges())
            QCOMPARE(ListFilter::dateRange(ListFilter::rawValue(range)), std::optional(range));
        for (ListFilter::SizeRange range : ListFilter::allSizeRanges())
            QCOMPARE(ListFilter::sizeRange(ListFilter::rawValue(range)), std::optional(range));
        QCOMPARE(ListFilter::rawValue(ListFilter::DateRange::olderThanAYear),
            std::string_view("olderThanAYear"));
        QCOMPARE(ListFilter::rawValue(ListFilter::SizeRange::from100MBTo1GB),
            std::string_view("from100MBTo1GB"));
        // Raw names must match exactly. A wrong capital, as in "PastWeek" or "under1mb", or an
        // empty string gives nullopt.
        QVERIFY(!ListFilter::dateRange("PastWeek"));
        QVERIFY(!ListFilter::dateRange(""));
        QVERIFY(!ListFilter::sizeRange("under1mb"));
    }

    void bandsTileTheSizes()
    {
        // The lowest band has no lower bound and the highest has no upper bound. That is why the
        // loop below dereferences only maxima before the last band and minima after the first.
        QCOMPARE(ListFilter::minBytes(ListFilter::SizeRange::under1MB), std::nullopt);
        QCOMPARE(ListFilter::maxBytes(ListFilter::SizeRange::under1MB),
            std::optional<std::int64_t>(999'999));
        QCOMPARE(ListFilter::minBytes(ListFilter::SizeRange::from1To10MB),
            std::optional<std::int64_t>(1'000'000));
        QCOMPARE(ListFilter::maxBytes(ListFilter::SizeRange::from100MBTo1GB),
            std::optional<std::int64_t>(999'999'999));
        QCOMPARE(ListFilter::maxBytes(ListFilter::SizeRange::over1GB), std::nullopt);
        const auto ranges = ListFilter::allSizeRanges();
        // Neighbouring bands must touch: the maximum of one band plus 1 equals the minimum of the
        // next, for example 999'999 + 1 = 1'000'000.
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
        // Five values go in, but `empty` and `ListFilter {}` are equal, so four remain. This needs
        // `std::hash<ListFilter>` to agree with `==`.
        std::unordered_set<ListFilter> set {empty, week, small, both, ListFilter {}};
        QCOMPARE(set.size(), size_t(4));
    }
};

QTEST_GUILESS_MAIN(ListFilterTest)
#include "ListFilterTest.moc"
