/*
 * Tests the display-text helpers: counts with plural forms and locale grouping, titles of
 * categories, kinds, collections, cards, ranges and sorts, source and device names, date-filter
 * titles, month titles, durations and their hints, minimum-duration chips and cleanup reason
 * labels. Each data function builds actual values or inputs, and its test function compares them
 * with US English text. Relative reason labels are measured from a fixed instant in a Warsaw
 * calendar. A MarkingTranslator test shows which strings go through the string table and which
 * values are inserted untouched.
 */
#include <QtTest>

#include <cmath>
#include <limits>

#include "app/model/text/DisplayText.h"
#include "app/model/text/tests/MarkingTranslator.h"
#include "search/tests/CalendarFixture.h"

using namespace ambrel;
using namespace ambrel::test;

namespace {

// Edge inputs shared by the rows: not-a-number, infinity and the two ends of qint64.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();

// Built once at namespace scope and shared by the reason rows and the reason test.
const Calendar warsaw = calendarIn("Europe/Warsaw");

QString text(const std::optional<QString>& value)
{
    return value.value_or(QStringLiteral("<none>"));
}

} // namespace

class DisplayTextTest : public QObject {
    Q_OBJECT

private slots:
    // Every expected string below assumes US English grouping and month names. Tests that switch
    // the locale set it back.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Only exactly 1 takes the singular, so -1 is plural. The qint64 extremes check that the whole
    // range is grouped. "copies" keeps the plural even for 1.
    void countTexts_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no files") << "file" << qint64(0) << "0 files";
        QTest::newRow("one file") << "file" << qint64(1) << "1 file";
        QTest::newRow("negative is plural") << "file" << qint64(-1) << "-1 files";
        QTest::newRow("grouped") << "file" << qint64(12345) << "12,345 files";
        QTest::newRow("largest") << "file" << int64Max << "9,223,372,036,854,775,807 files";
        QTest::newRow("smallest") << "file" << int64Min << "-9,223,372,036,854,775,808 files";
        QTest::newRow("one source") << "source" << qint64(1) << "1 source";
        QTest::newRow("sources") << "source" << qint64(7) << "7 sources";
        QTest::newRow("one group") << "group" << qint64(1) << "1 group";
        QTest::newRow("groups") << "group" << qint64(2) << "2 groups";
        QTest::newRow("one look-alike group") << "lookAlike" << qint64(1) << "1 look-alike group";
        QTest::newRow("look-alike groups")
            << "lookAlike" << qint64(1200) << "1,200 look-alike groups";
        QTest::newRow("one extra copy") << "extra" << qint64(1) << "1 extra copy";
        QTest::newRow("extra copies") << "extra" << qint64(3) << "3 extra copies";
        QTest::newRow("copies have no singular") << "copies" << qint64(1) << "1 copies";
        QTest::newRow("copies") << "copies" << qint64(2000) << "2,000 copies";
    }

    // Any operation name not listed falls to copiesText, so a misspelled row tests copiesText.
    void countTexts()
    {
        QFETCH(QString, operation);
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        QString actual;
        if (operation == "file")
            actual = fileCountText(count);
        else if (operation == "source")
            actual = sourceCountText(count);
        else if (operation == "group")
            actual = groupCountText(count);
        else if (operation == "lookAlike")
            actual = lookAlikeGroupCountText(count);
        else if (operation == "extra")
            actual = extraCopiesText(count);
        else
            actual = copiesText(count);
        QCOMPARE(actual, expected);
    }

    // The locale is restored before the compare, so a failing compare cannot leave German in place
    // for the tests after it.
    void countsFollowTheLocalesGrouping()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString german = fileCountText(1234567);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(german, QStringLiteral("1.234.567 files"));
    }

    // Values are computed as rows are built, under the locale set in initTestCase.
    void titles_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("category") << localizedTitle(FileCategory::documents) << "Documents";
        QTest::newRow("category other") << localizedTitle(FileCategory::other) << "Other";
        QTest::newRow("all images") << allTitle(FileCategory::images) << "All Images";
        // The other category's "all" title reads "All Files", not "All Other".
        QTest::newRow("all of other") << allTitle(FileCategory::other) << "All Files";
        QTest::newRow("kind of a category")
            << localizedPluralTitle(FileKind::category(FileCategory::music)) << "Music";
        QTest::newRow("extension upper-cased")
            << localizedPluralTitle(FileKind::fileExtension("heic")) << "HEIC files";
        QTest::newRow("screen recordings")
            << localizedPluralTitle(FileKind::screenRecording()) << "Screen recordings";
        QTest::newRow("word") << localizedPluralTitle(FileKind::word()) << "Word documents";
        QTest::newRow("collection")
            << localizedTitle(ShelfCollection::longAudio) << "Long Recordings";
        // Two collections may share one visible title.
        QTest::newRow("collection sharing a title")
            << localizedTitle(ShelfCollection::downloadedArchives) << "Downloaded";
        QTest::newRow("card") << localizedTitle(CleanupCard::Kind::videos) << "Big Old Videos";
        QTest::newRow("card detail") << localizedDetail(CleanupCard::Kind::downloads)
                                     << "Downloads you have not opened in three months.";
        QTest::newRow("date range")
            << localizedTitle(ListFilter::DateRange::olderThanAYear) << "Older than a year";
        // A range in a single unit uses an unspaced en dash; a range whose ends have different
        // units puts spaces around it.
        QTest::newRow("size range en dash")
            << localizedTitle(ListFilter::SizeRange::from1To10MB) << "1\u201310 MB";
        QTest::newRow("size range spaced dash")
            << localizedTitle(ListFilter::SizeRange::from100MBTo1GB) << "100 MB \u2013 1 GB";
        QTest::newRow("sort") << localizedTitle(FileSort(FileSort::relevance)) << "Best match";
        QTest::newRow("sort largest")
            << localizedTitle(FileSort(FileSort::largest)) << "Largest first";
    }

    void titles()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // An unknown source id is shown as it is. Known chips put "From" before the display name, even
    // for the "web" source.
    void sourceTexts_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("web") << sourceDisplayName("web") << "Any website";
        QTest::newRow("extensions") << sourceDisplayName("extensions") << "Browser extensions";
        QTest::newRow("known") << sourceDisplayName("gmail") << "Gmail";
        QTest::newRow("unknown id") << sourceDisplayName("carrier-pigeon") << "carrier-pigeon";
        QTest::newRow("known chip") << chipTitle(SourceFilter::known("gmail")) << "From Gmail";
        QTest::newRow("web chip") << chipTitle(SourceFilter::known("web")) << "From Any website";
        QTest::newRow("website chip")
            << chipTitle(SourceFilter::website("example.com")) << "From example.com";
        QTest::newRow("any download chip")
            << chipTitle(SourceFilter::anyDownload()) << "Downloaded";
        // Device titles wrap the device name in "Shot on"; a filter for any camera has a fixed
        // title.
        QTest::newRow("device") << localizedTitle(DeviceFilter::named("iPhone"))
                                << "Shot on iPhone";
        QTest::newRow("any camera") << localizedTitle(DeviceFilter::anyCamera()) << "From a camera";
    }

    void sourceTexts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // The title comes from the meaning: the default "typed label" never shows except for Custom. A
    // count of 1 gives "Past week" and "a year". Ago with 0 reads "in 0 years", and the most
    // negative count reads as "in" with its magnitude written out.
    void dateFilterTitles_data()
    {
        QTest::addColumn<DateFilter>("filter");
        QTest::addColumn<QString>("expected");
        // Builds a filter with only label and meaning set, since those are all a title reads.
        const auto meaning = [](DateFilter::Meaning value, std::string label = "typed label") {
            DateFilter filter;
            filter.label = std::move(label);
            filter.meaning = value;
            return filter;
        };
        QTest::newRow("year") << meaning(DateFilter::Year {2023}) << "2023";
        QTest::newRow("month") << meaning(DateFilter::Month {3, 2024}) << "March 2024";
        QTest::newRow("past week") << meaning(DateFilter::Last {1, DateUnit::week}) << "Past week";
        QTest::newRow("past day") << meaning(DateFilter::Last {1, DateUnit::day}) << "Past day";
        QTest::newRow("last 2 weeks")
            << meaning(DateFilter::Last {2, DateUnit::week}) << "Last 2 weeks";
        QTest::newRow("last thousands")
            << meaning(DateFilter::Last {1500, DateUnit::day}) << "Last 1,500 days";
        QTest::newRow("3 days ago") << meaning(DateFilter::Ago {3, DateUnit::day}) << "3 days ago";
        QTest::newRow("1 month ago")
            << meaning(DateFilter::Ago {1, DateUnit::month}) << "1 month ago";
        QTest::newRow("0 years ago")
            << meaning(DateFilter::Ago {0, DateUnit::year}) << "in 0 years";
        QTest::newRow("most negative ago") << meaning(DateFilter::Ago {int64Min, DateUnit::week})
                                           << "in 9,223,372,036,854,775,808 weeks";
        QTest::newRow("older than a year")
            << meaning(DateFilter::OlderThan {1, DateUnit::year}) << "Older than a year";
        QTest::newRow("older than 6 months")
            << meaning(DateFilter::OlderThan {6, DateUnit::month}) << "Older than 6 months";
        QTest::newRow("newer than a day")
            << meaning(DateFilter::NewerThan {1, DateUnit::day}) << "Newer than a day";
        QTest::newRow("newer than 3 weeks")
            << meaning(DateFilter::NewerThan {3, DateUnit::week}) << "Newer than 3 weeks";
        QTest::newRow("today") << meaning(DateFilter::Today {}) << "Today";
        QTest::newRow("yesterday") << meaning(DateFilter::Yesterday {}) << "Yesterday";
        QTest::newRow("since last week")
            << meaning(DateFilter::SinceLastWeek {}) << "Since last week";
        QTest::newRow("this year") << meaning(DateFilter::ThisYear {}) << "This year";
        QTest::newRow("custom keeps its label")
            << meaning(DateFilter::Custom {}, "Past week and 2024") << "Past week and 2024";
    }

    void dateFilterTitles()
    {
        QFETCH(DateFilter, filter);
        QFETCH(QString, expected);
        QCOMPARE(localizedTitle(filter), expected);
    }

    // The Polish month name for March is lower-case in the locale; the title capitalizes it.
    void monthTitleIsCapitalizedInTheLocale()
    {
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        const QString polish = monthYearTitle(3, 2024);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(polish, QStringLiteral("Marzec 2024"));
    }

    // A month outside 1 to 12, such as 0 or 13, shows the present month's title instead.
    void impossibleMonthShowsThePresentMonth()
    {
        const QDate today = QDate::currentDate();
        QCOMPARE(monthYearTitle(13, 2024), monthYearTitle(today.month(), today.year()));
        QCOMPARE(monthYearTitle(0, 2024), monthYearTitle(today.month(), today.year()));
    }

    // A duration shows a single unit: under an hour in minutes, otherwise in hours. 9900 s is 2.75
    // h and shows "3 hr". 3590 s shows "1 hr" rather than "60 min". NaN reads as zero, and 3.6e22
    // s is 1e19 hours, written out beyond the range of a 64-bit integer.
    void durations_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << "0 min";
        QTest::newRow("minutes") << 2700.0 << "45 min";
        QTest::newRow("an hour") << 3600.0 << "1 hr";
        QTest::newRow("just under an hour") << 3590.0 << "1 hr";
        QTest::newRow("one unit only") << 9900.0 << "3 hr";
        QTest::newRow("grouped hours") << 3600.0 * 1200 << "1,200 hr";
        QTest::newRow("negative") << -120.0 << "-2 min";
        QTest::newRow("NaN") << notANumber << "0 min";
        QTest::newRow("infinite") << infinity << "\u221e hr";
        QTest::newRow("beyond a machine integer") << 3.6e22 << "10,000,000,000,000,000,000 hr";
    }

    void durations()
    {
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        QCOMPARE(durationText(seconds), expected);
    }

    // Only music and videos take a hint, and only when the value is finite and at least a minute:
    // 59 s gives none, 60 s gives "1 min to listen".
    void durationHints_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        // The category goes through as an int because the column holds an int; it is cast back in
        // the test.
        QTest::newRow("music under a minute") << int(FileCategory::music) << 59.0 << "<none>";
        QTest::newRow("music at a minute") << int(FileCategory::music) << 60.0 << "1 min to listen";
        QTest::newRow("videos an hour") << int(FileCategory::videos) << 3600.0 << "1 hr to watch";
        QTest::newRow("documents") << int(FileCategory::documents) << 3600.0 << "<none>";
        QTest::newRow("NaN") << int(FileCategory::videos) << notANumber << "<none>";
        QTest::newRow("infinite") << int(FileCategory::videos) << infinity << "<none>";
    }

    void durationHints()
    {
        QFETCH(int, category);
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        QCOMPARE(text(durationHint(FileCategory::Value(category), seconds)), expected);
    }

    // Seconds become whole minutes truncated toward zero: 90 gives 1, 59 gives 0 and -90 gives -1.
    // Infinities keep their sign.
    void minimumDurationChip_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("90 s") << 90.0 << "\u2265 1 min";
        QTest::newRow("59 s") << 59.0 << "\u2265 0 min";
        QTest::newRow("ten minutes") << 600.0 << "\u2265 10 min";
        QTest::newRow("negative truncates toward zero") << -90.0 << "\u2265 -1 min";
        QTest::newRow("grouped") << 60.0 * 12345 << "\u2265 12,345 min";
        QTest::newRow("NaN") << notANumber << "\u2265 0 min";
        QTest::newRow("infinite") << infinity << "\u2265 \u221e min";
        QTest::newRow("minus infinite") << -infinity << "\u2265 -\u221e min";
        QTest::newRow("beyond a machine integer")
            << 6.0e20 << "\u2265 10,000,000,000,000,000,000 min";
        // An empty expected value marks this row for the looser checks in the test below.
        QTest::newRow("largest double") << std::numeric_limits<double>::max() << "";
    }

    void minimumDurationChip()
    {
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        const QString actual = minimumDurationText(seconds);
        // The largest double over 60 is about 2.996e306: 307 digits, with 1 in the first group.
        // That makes 102 commas, and with "≥ " and " min" the text runs to about 415 characters,
        // over the 400 checked.
        if (expected.isEmpty()) {
            // Far too many digits to spell out here: every one written, grouped.
            QVERIFY2(actual.startsWith(QStringLiteral("\u2265 2,996,155,")), qPrintable(actual));
            QVERIFY2(actual.endsWith(QStringLiteral(" min")), qPrintable(actual));
            QVERIFY(actual.size() > 400);
        } else {
            QCOMPARE(actual, expected);
        }
    }

    // Ages are measured from 2024-06-15 12:00 Warsaw time. 21 days gives 3 weeks, 10 days gives 1
    // week and 45 days gives 1 month, so ages round down to whole units. 25 hours reads as 1 day,
    // and a time two days ahead reads "in 2 days". Now and NaN both read "in 0 seconds".
    void reasonLabels_data()
    {
        using Reason = CleanupItem::Reason;
        QTest::addColumn<Reason>("reason");
        QTest::addColumn<QString>("expected");
        const double now = localInstant(warsaw, "2024-06-15T12:00");
        const auto at = [](const char* time) { return localInstant(warsaw, time); };
        QTest::newRow("installed") << Reason::installed("Firefox") << "Firefox is installed";
        QTest::newRow("downloaded weeks ago")
            << Reason::downloaded(at("2024-05-25T12:00")) << "Downloaded 3 weeks ago";
        QTest::newRow("ten days is a week")
            << Reason::taken(at("2024-06-05T12:00")) << "Taken 1 week ago";
        QTest::newRow("45 days is a month")
            << Reason::lastOpened(at("2024-05-01T12:00")) << "Last opened 1 month ago";
        QTest::newRow("years") << Reason::lastOpened(at("2021-01-10T09:00"))
                               << "Last opened 3 years ago";
        QTest::newRow("one day") << Reason::neverOpened(at("2024-06-14T11:00"))
                                 << "Never opened, downloaded 1 day ago";
        QTest::newRow("hours") << Reason::taken(at("2024-06-15T09:00")) << "Taken 3 hours ago";
        QTest::newRow("future") << Reason::downloaded(at("2024-06-17T12:00"))
                                << "Downloaded in 2 days";
        QTest::newRow("this moment") << Reason::taken(now) << "Taken in 0 seconds";
        QTest::newRow("NaN date") << Reason::taken(notANumber) << "Taken in 0 seconds";
        QTest::newRow("recorded") << Reason::recorded(at("2024-03-13T15:00"))
                                  << "Recorded in March 2024";
        // 00:30 on 1 April in Warsaw is still 31 March in UTC; April shows because the month is
        // taken in the calendar's zone.
        QTest::newRow("recorded in the calendar's zone")
            << Reason::recorded(at("2024-04-01T00:30")) << "Recorded in April 2024";
        QTest::newRow("never opened app") << Reason::neverOpenedApp() << "Never opened";
    }

    void reasonLabels()
    {
        QFETCH(CleanupItem::Reason, reason);
        QFETCH(QString, expected);
        // The same fixed instant as the rows, so the texts do not depend on the real clock.
        const double now = localInstant(warsaw, "2024-06-15T12:00");
        QCOMPARE(reasonLabel(reason, now, warsaw), expected);
    }

    // MarkingTranslator brackets every text it translates, so the brackets show which texts were
    // looked up. Values go in after the lookup, so placeholders inside host or device names stay
    // literal. The source name "Gmail" and the year and custom titles are not looked up at all.
    void lookupsUseTheStringTableAndInsertValuesUnchanged()
    {
        MarkingTranslator table;
        QCOMPARE(fileCountText(3), QStringLiteral("[3 files]"));
        QCOMPARE(fileCountText(1), QStringLiteral("[1 file]"));
        QCOMPARE(localizedTitle(FileCategory::images), QStringLiteral("[Images]"));
        QCOMPARE(durationHint(FileCategory::videos, 3600).value_or(""),
            QStringLiteral("[1 hr to watch]"));
        // Host names, source names and device names go in as they are, placeholders included.
        QCOMPARE(chipTitle(SourceFilter::website("%@%lld.example")),
            QStringLiteral("[From %@%lld.example]"));
        QCOMPARE(sourceDisplayName("gmail"), QStringLiteral("Gmail"));
        QCOMPARE(localizedTitle(DeviceFilter::named("%lld")), QStringLiteral("[Shot on %lld]"));
        QCOMPARE(localizedWithTexts("Moved %@ (%@) to the Trash", {"%@ files", "2 MB"}),
            QStringLiteral("[Moved %@ files (2 MB) to the Trash]"));
        // Years and custom windows read the same in every language.
        DateFilter year;
        year.meaning = DateFilter::Year {2024};
        QCOMPARE(localizedTitle(year), QStringLiteral("2024"));
        DateFilter custom;
        custom.label = "Today and 2024";
        QCOMPARE(localizedTitle(custom), QStringLiteral("Today and 2024"));
    }
};

QTEST_GUILESS_MAIN(DisplayTextTest)
#include "DisplayTextTest.moc"
