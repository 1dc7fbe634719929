/*
 * Checks DateFilter's half-open window test, its equality and hashing, and how intersecting two
 * filters combines their bounds, label and meaning. The contains cases cover a closed window, an
 * end-only window and a fully open one. The equality cases show that both meaning and label take
 * part in equality, while the Unicode form of a label does not. The intersection cases are
 * table-driven, with NaN in the data standing for an open bound.
 */
#include <QtTest>

#include <unordered_set>

#include "search/DateFilter.h"

using ambrel::DateFilter;
using ambrel::DateUnit;

class DateFilterTest : public QObject {
    Q_OBJECT

private slots:
    void contains()
    {
        // The start is inclusive and the end exclusive: 100 and 199.999 fall inside, while 200 and
        // 99 fall outside.
        const DateFilter window {100.0, 200.0, "Window", DateFilter::Custom {}};
        QVERIFY(window.contains(100.0));
        QVERIFY(window.contains(199.999));
        QVERIFY(!window.contains(200.0));
        QVERIFY(!window.contains(99.0));

        // With no start, any instant before the end counts, however far back it is.
        const DateFilter before {
            std::nullopt, 200.0, "Older", DateFilter::OlderThan {1, DateUnit::year}};
        QVERIFY(before.contains(-1e12));
        QVERIFY(!before.contains(200.0));

        const DateFilter open {std::nullopt, std::nullopt, "Any", DateFilter::Custom {}};
        QVERIFY(open.contains(-1e15));
        QVERIFY(open.contains(1e15));
    }

    void equalityAndHashing()
    {
        const DateFilter lastDay {10.0, std::nullopt, "Today", DateFilter::Last {1, DateUnit::day}};
        // Same bounds and label but a different meaning, so the test expects the two to differ:
        // meaning takes part in ==.
        DateFilter today = lastDay;
        today.meaning = DateFilter::Today {};
        QVERIFY(!(lastDay == today));

        DateFilter relabelled = lastDay;
        relabelled.label = "Past day";
        QVERIFY(!(lastDay == relabelled));

        // Meanings compare by case as well as by fields: Ago and OlderThan with the same count and
        // unit still differ.
        QVERIFY(!(DateFilter::Meaning(DateFilter::Month {3, 2024})
            == DateFilter::Meaning(DateFilter::Month {3, 2023})));
        QVERIFY(!(DateFilter::Meaning(DateFilter::Ago {2, DateUnit::week})
            == DateFilter::Meaning(DateFilter::OlderThan {2, DateUnit::week})));

        const DateFilter copy {10.0, std::nullopt, "Today", DateFilter::Last {1, DateUnit::day}};
        QVERIFY(copy == lastDay);
        QCOMPARE(copy.hash(), lastDay.hash());
        // The label written as e plus a combining acute and as a precomposed é must compare equal
        // and hash alike, or equal filters could land in different buckets.
        const DateFilter decomposed {0, 1, "Marz\u0065\u0301", DateFilter::Custom {}};
        const DateFilter composed {0, 1, "Marz\u00e9", DateFilter::Custom {}};
        QVERIFY(decomposed == composed);
        QCOMPARE(decomposed.hash(), composed.hash());

        // copy equals lastDay, so four inserts leave three elements; the set also needs a
        // std::hash<DateFilter> specialization to compile.
        std::unordered_set<DateFilter> set {lastDay, today, relabelled, copy};
        QCOMPARE(set.size(), size_t(3));
    }

    void intersection_data()
    {
        QTest::addColumn<double>("aStart"); // NaN for none
        QTest::addColumn<double>("aEnd");
        QTest::addColumn<double>("bStart");
        QTest::addColumn<double>("bEnd");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        // NaN marks an open side, because the data columns are plain doubles; bound() in
        // intersection turns it into nullopt.
        const double none = qQNaN();
        QTest::newRow("later start wins") << 100.0 << none << 150.0 << none << 150.0 << none;
        QTest::newRow("earlier end wins") << none << 300.0 << 100.0 << 200.0 << 100.0 << 200.0;
        // The later start, 100, lies after the earlier end, 50; the expected result keeps both
        // bounds as they are rather than clamping or swapping them.
        QTest::newRow("older-than with today is empty")
            << none << 50.0 << 100.0 << none << 100.0 << 50.0;
        QTest::newRow("neither bounded") << none << none << none << none << none << none;
    }

    void intersection()
    {
        QFETCH(double, aStart);
        QFETCH(double, aEnd);
        QFETCH(double, bStart);
        QFETCH(double, bEnd);
        QFETCH(double, start);
        QFETCH(double, end);
        // Maps the NaN marker to nullopt, so QCOMPARE can compare optionals; NaN itself never
        // compares equal.
        auto bound = [](double v) { return qIsNaN(v) ? std::nullopt : std::optional<double>(v); };
        const DateFilter a {
            bound(aStart), bound(aEnd), "Last 3 weeks", DateFilter::Last {3, DateUnit::week}};
        const DateFilter b {
            bound(bStart), bound(bEnd), "Past week", DateFilter::Last {1, DateUnit::week}};
        const DateFilter both = a.intersection(b);
        QCOMPARE(both.start, bound(start));
        QCOMPARE(both.end, bound(end));
        // The label is both inputs' labels joined by " and ", and the meaning becomes Custom even
        // though both inputs were Last.
        QCOMPARE(both.label, std::string("Last 3 weeks and Past week"));
        QVERIFY(both.meaning == DateFilter::Meaning(DateFilter::Custom {}));
    }
};

QTEST_GUILESS_MAIN(DateFilterTest)
#include "DateFilterTest.moc"
