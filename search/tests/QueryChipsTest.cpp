/*
 * Tests how a SearchQuery turns its filled fields into display chips, and how removing a chip's
 * facet clears the matching part of the query. `labels()` reduces a query's chips to their label
 * strings, so a whole ordering compares in one call. `example()` builds the shared starting query
 * with two kinds, two terms, a "Past week" date and the any-download source. The expected chip
 * order is kinds, date, minimum and maximum size, source, device, duration, then quoted terms.
 * Removal is checked per facet, for duplicate entries, for Unicode-equivalent terms and for
 * clearing every chip in turn.
 */
#include <QtTest>

#include "search/QueryChip.h"
#include "search/SearchQuery.h"

using namespace ambrel;

namespace {

QStringList labels(const SearchQuery& query)
{
    QStringList out;
    for (const QueryChip& chip : query.chips())
        out << QString::fromStdString(chip.label);
    return out;
}

SearchQuery example()
{
    SearchQuery query;
    query.kinds = {FileKind::category(FileCategory::images), FileKind::screenshot()};
    query.terms = {"tax", "2023"};
    // The text "Past week" is the label the date chip is expected to show.
    query.date = DateFilter {0.0, std::nullopt, "Past week", DateFilter::Last {1, DateUnit::week}};
    query.source = SourceFilter::anyDownload();
    return query;
}

} // namespace

class QueryChipsTest : public QObject {
    Q_OBJECT

private slots:
    void chipOrder()
    {
        // A default query has no fields set and so yields no chips at all.
        QVERIFY(SearchQuery().chips().empty());
        QCOMPARE(labels(example()),
            (QStringList {"Images", "Screenshots", "Past week", "Downloaded", "“tax”", "“2023”"}));

        SearchQuery everything = example();
        everything.kinds.push_back(FileKind::fileExtension("pdf"));
        // 10'000'000 bytes is expected as "≥ 10 MB" and 1'500'000'000 as "≤ 1.5 GB", so the labels
        // use decimal units of 1,000,000 bytes per MB.
        everything.minSize = 10'000'000;
        everything.maxSize = 1'500'000'000;
        everything.device = DeviceFilter::named("iPhone");
        everything.minDuration = 600;
        QCOMPARE(labels(everything),
            (QStringList {"Images", "Screenshots", "PDFs", "Past week", "≥ 10 MB", "≤ 1.5 GB",
                "Downloaded", "Shot on iPhone", "≥ 10 min", "“tax”", "“2023”"}));

        const std::vector<QueryChip> chips = everything.chips();
        // Index 4 is the first chip after the three kinds and the date, which is the minimum-size
        // chip. The last chip is the last term.
        QVERIFY(chips[0].facet == QueryFacet::kind(FileKind::category(FileCategory::images)));
        QVERIFY(chips[4].facet == QueryFacet::minSize());
        QVERIFY(chips.back().facet == QueryFacet::term("2023"));
    }

    void durationLabel_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("label");
        QTest::newRow("ten minutes") << 600.0 << "≥ 10 min";
        QTest::newRow("twenty minutes") << 1200.0 << "≥ 20 min";
        // 90 seconds gives "≥ 1 min" and 59 seconds gives "≥ 0 min", so the minutes are cut down,
        // not rounded.
        QTest::newRow("truncated") << 90.0 << "≥ 1 min";
        QTest::newRow("under a minute") << 59.0 << "≥ 0 min";
    }

    void durationLabel()
    {
        QFETCH(double, seconds);
        QFETCH(QString, label);
        SearchQuery query;
        query.minDuration = seconds;
        QCOMPARE(labels(query), QStringList {label});
    }

    void removing_data()
    {
        QTest::addColumn<int>("facet");
        QTest::addColumn<QStringList>("remaining");
        // The int column indexes the facets vector built in removing(). Rows 4 and 5 name a device
        // and the term "vat", which the example query lacks, so all six chips are expected to
        // remain.
        QTest::newRow("a kind") << 0
                                << QStringList {
                                       "Screenshots", "Past week", "Downloaded", "“tax”", "“2023”"};
        QTest::newRow("a term") << 1
                                << QStringList {"Images", "Screenshots", "Past week", "Downloaded",
                                       "“2023”"};
        QTest::newRow("the date") << 2
                                  << QStringList {
                                         "Images", "Screenshots", "Downloaded", "“tax”", "“2023”"};
        QTest::newRow("the source")
            << 3 << QStringList {"Images", "Screenshots", "Past week", "“tax”", "“2023”"};
        QTest::newRow("an absent field")
            << 4
            << QStringList {"Images", "Screenshots", "Past week", "Downloaded", "“tax”", "“2023”"};
        QTest::newRow("an absent term")
            << 5
            << QStringList {"Images", "Screenshots", "Past week", "Downloaded", "“tax”", "“2023”"};
    }

    void removing()
    {
        QFETCH(int, facet);
        QFETCH(QStringList, remaining);
        const std::vector<QueryFacet> facets {
            QueryFacet::kind(FileKind::category(FileCategory::images)), QueryFacet::term("tax"),
            QueryFacet::date(), QueryFacet::source(), QueryFacet::device(),
            QueryFacet::term("vat")};
        SearchQuery query = example();
        // removing() changes the query in place, and the labels are then derived again from what
        // is left.
        query.removing(facets[std::size_t(facet)]);
        QCOMPARE(labels(query), remaining);
    }

    void removingEveryEqualElement()
    {
        SearchQuery query;
        // Images appears twice, so this checks that one removal drops every equal kind, not just
        // the first.
        query.kinds = {FileKind::category(FileCategory::images),
            FileKind::category(FileCategory::videos), FileKind::category(FileCategory::images)};
        // These are the decomposed form (e plus a combining acute) and the precomposed é. Removing
        // one of them must remove both and leave only "tax".
        query.terms = {"tax", "cafe\u0301", "caf\u00e9"};
        query.removing(QueryFacet::kind(FileKind::category(FileCategory::images)));
        query.removing(QueryFacet::term("caf\u00e9"));
        QVERIFY(query.kinds == std::vector<FileKind> {FileKind::category(FileCategory::videos)});
        QCOMPARE(query.terms, std::vector<std::string> {"tax"});
    }

    void removingEveryChipEmptiesTheQuery()
    {
        SearchQuery query = example();
        query.minSize = 1;
        query.maxSize = 2;
        query.device = DeviceFilter::anyCamera();
        query.minDuration = 5;
        // Every field has a chip here, including size, device and duration. Removing each chip's
        // facet must therefore leave nothing set.
        for (const QueryChip& chip : query.chips())
            query.removing(chip.facet);
        QVERIFY(query.isEmpty());
    }

    void facetEquality()
    {
        QVERIFY(QueryFacet::kind(FileKind::category(FileCategory::videos))
            != QueryFacet::kind(FileKind::category(FileCategory::music)));
        QVERIFY(QueryFacet::term("a") != QueryFacet::term("b"));
        // Terms compare as equal across precomposed and decomposed forms. Their hashes must match
        // too, or a hash container could hold both.
        QVERIFY(QueryFacet::term("caf\u00e9") == QueryFacet::term("cafe\u0301"));
        QCOMPARE(QueryFacet::term("caf\u00e9").hash(), QueryFacet::term("cafe\u0301").hash());
        QVERIFY(QueryFacet::date() != QueryFacet::minSize());
        const QueryChip a {QueryFacet::date(), "Today"};
        const QueryChip b {QueryFacet::date(), "Yesterday"};
        // The two chips share a facet but have different labels, and they still compare unequal.
        QVERIFY(!(a == b));
    }
};

QTEST_GUILESS_MAIN(QueryChipsTest)
#include "QueryChipsTest.moc"
