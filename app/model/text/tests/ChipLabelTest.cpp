/*
 * Tests chipLabels and ChipLabel::make, which turn each facet of a SearchQuery into a display
 * label in the order of the query's own chips. Queries are built by hand or parsed under a Warsaw
 * calendar with a fixed clock. The expected texts assume the US English default locale set before
 * every test. One test routes lookups through MarkingTranslator to show which labels pass through
 * the string table.
 */
#include <QtTest>

#include <unordered_set>

#include "app/model/text/ChipLabel.h"
#include "app/model/text/tests/MarkingTranslator.h"
#include "search/QueryParser.h"
#include "search/tests/CalendarFixture.h"

using namespace ambrel;
using namespace ambrel::test;

namespace {

// Keeps only the label texts so that whole chip lists compare as one QStringList.
QStringList labels(const std::vector<ChipLabel>& chips)
{
    QStringList out;
    for (const ChipLabel& chip : chips)
        out << chip.label;
    return out;
}

// The chip title comes from meaning, not from the lower-case label: the expected text is "Last 3
// weeks". start is set only to make the filter complete.
DateFilter lastWeeks(std::int64_t count)
{
    DateFilter filter;
    filter.start = 0;
    filter.label = "last " + std::to_string(count) + " weeks";
    filter.meaning = DateFilter::Last {count, DateUnit::week};
    return filter;
}

} // namespace

class ChipLabelTest : public QObject {
    Q_OBJECT

private slots:
    // Grouping separators and units in the expected strings ("1 MB", "10,000,…") depend on this
    // locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void everyFacetInTheQueryOrder()
    {
        SearchQuery query;
        query.terms = {"tax", "2024"};
        query.kinds = {FileKind::fileExtension("pdf"), FileKind::category(FileCategory::images)};
        query.date = lastWeeks(3);
        query.minSize = 1'000'000;
        query.maxSize = 10'000'000;
        query.source = SourceFilter::known("gmail");
        query.device = DeviceFilter::named("iPhone");
        query.minDuration = 90;

        // The terms are set first but are expected last, after kinds, date, sizes, source, device
        // and duration.
        const std::vector<ChipLabel> chips = chipLabels(query);
        QCOMPARE(labels(chips),
            (QStringList {"PDF files", "Images", "Last 3 weeks", "\u2265 1 MB", "\u2264 10 MB",
                "From Gmail", "Shot on iPhone", "\u2265 1 min", "\u201ctax\u201d",
                "\u201c2024\u201d"}));
        // Each chip removes the facet its query chip names.
        const std::vector<QueryChip> queryChips = query.chips();
        // Equal sizes and matching facets at each index mean there is exactly one label per query
        // chip, in the same order.
        QCOMPARE(chips.size(), queryChips.size());
        for (std::size_t i = 0; i < chips.size(); ++i)
            QVERIFY(chips[i].facet == queryChips[i].facet);
    }

    void parsedTextGivesItsChips()
    {
        const Calendar warsaw = calendarIn("Europe/Warsaw");
        const double now = localInstant(warsaw, "2024-06-15T12:00");
        // A fixed clock keeps the parse independent of when the test runs.
        const QueryParser parser(warsaw, [now] { return now; });
        QCOMPARE(labels(chipLabels(parser.parse("heic from gmail over 5 mb"))),
            (QStringList {"HEIC files", "\u2265 5 MB", "From Gmail"}));
        // Empty text and a default query both give no chips.
        QVERIFY(chipLabels(parser.parse("")).empty());
        QVERIFY(chipLabels(SearchQuery {}).empty());
    }

    void chipOfAnAbsentFieldKeepsItsOwnLabel_data()
    {
        QTest::addColumn<QueryChip>("chip");
        QTest::addColumn<QString>("expected");
        // Date, source and device chips keep the label they carry when the query lacks that field.
        // Size and duration chips are formatted from the query's empty value instead, so they read
        // as zero.
        QTest::newRow("date") << QueryChip {QueryFacet::date(), "Yesterday"} << "Yesterday";
        QTest::newRow("source") << QueryChip {QueryFacet::source(), "From Slack"} << "From Slack";
        QTest::newRow("device") << QueryChip {QueryFacet::device(), "Shot on Pixel"}
                                << "Shot on Pixel";
        QTest::newRow("minimum size")
            << QueryChip {QueryFacet::minSize(), "\u2265 9 MB"} << "\u2265 Zero KB";
        QTest::newRow("maximum size")
            << QueryChip {QueryFacet::maxSize(), "\u2264 9 MB"} << "\u2264 Zero KB";
        QTest::newRow("minimum duration")
            << QueryChip {QueryFacet::minDuration(), "\u2265 9 min"} << "\u2265 0 min";
    }

    void chipOfAnAbsentFieldKeepsItsOwnLabel()
    {
        QFETCH(QueryChip, chip);
        QFETCH(QString, expected);
        QCOMPARE(ChipLabel::make(chip, SearchQuery {}).label, expected);
    }

    void minimumDurationOutOfRangeStaysDefined()
    {
        SearchQuery query;
        // NaN reads as 0 minutes and infinity as ∞. 6e20 seconds is 1e19 minutes, which is beyond
        // a 64-bit integer, so it is written out in full with grouping.
        query.minDuration = std::numeric_limits<double>::quiet_NaN();
        QCOMPARE(labels(chipLabels(query)), QStringList {"\u2265 0 min"});
        query.minDuration = std::numeric_limits<double>::infinity();
        QCOMPARE(labels(chipLabels(query)), QStringList {"\u2265 \u221e min"});
        query.minDuration = 6.0e20;
        QCOMPARE(labels(chipLabels(query)), QStringList {"\u2265 10,000,000,000,000,000,000 min"});
    }

    void sizeChipsReadTheSameInEveryLanguage()
    {
        // While the table is in scope, texts that go through the string table come back in
        // brackets. The size chips stay unbracketed, and the term "%@" is inserted into its
        // translated label unchanged.
        MarkingTranslator table;
        SearchQuery query;
        query.kinds = {FileKind::installer()};
        query.minSize = 1'000'000;
        query.maxSize = 2'500'000'000;
        query.terms = {"%@"};
        QCOMPARE(labels(chipLabels(query)),
            (QStringList {"[Installers]", "\u2265 1 MB", "\u2264 2.5 GB", "[\u201c%@\u201d]"}));
    }

    void identityIsTheFacetAndLabel()
    {
        const ChipLabel images {
            QueryFacet::kind(FileKind::category(FileCategory::images)), "Images"};
        const ChipLabel tax {QueryFacet::term("tax"), "\u201ctax\u201d"};
        // The duplicate images entry collapses, so hashing and equality both follow facet and
        // label.
        std::unordered_set<ChipLabel> set {images, tax, images};
        QCOMPARE(set.size(), std::size_t(2));
        QVERIFY(images.id() == QueryFacet::kind(FileKind::category(FileCategory::images)));
        // The same facet with a different label is a different chip.
        QVERIFY(!(images == ChipLabel {images.facet, "Pictures"}));
    }
};

QTEST_GUILESS_MAIN(ChipLabelTest)
#include "ChipLabelTest.moc"
