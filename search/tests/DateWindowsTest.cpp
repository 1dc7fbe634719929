// The date windows of typed phrases and of the list filter's ranges: exact bounds, labels and
// meanings, at the reference "now" (Wednesday 13 March 2024, 15:00, weeks from Monday) and
// around daylight-saving changes in Warsaw, New York, Havana (which changes at midnight) and
// Asunción (whose change skipped the midnight that began October 2023).
#include <QtTest>

#include "search/QueryParser.h"
#include "search/tests/CalendarFixture.h"

using namespace ambrel;
using namespace ambrel::test;

namespace {

// Builds the QString from the pointer and an explicit size, so it does not rely on the text
// returned by word() ending in a null.
QString unitName(DateUnit unit)
{
    return QString::fromUtf8(word(unit).data(), qsizetype(word(unit).size()));
}

// "last 3 week", "year 2023", "month 3 2024", "sinceLastWeek" ...
QString describe(const DateFilter::Meaning& meaning)
{
    // Maps each Meaning case to a short tag followed by its fields, so a failing row shows both
    // the case and its numbers; Custom, and any case not listed, falls through to "custom".
    return std::visit(
        [](const auto& value) -> QString {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, DateFilter::Today>)
                return "today";
            else if constexpr (std::is_same_v<Case, DateFilter::Yesterday>)
                return "yesterday";
            else if constexpr (std::is_same_v<Case, DateFilter::ThisWeek>)
                return "thisWeek";
            else if constexpr (std::is_same_v<Case, DateFilter::SinceLastWeek>)
                return "sinceLastWeek";
            else if constexpr (std::is_same_v<Case, DateFilter::ThisMonth>)
                return "thisMonth";
            else if constexpr (std::is_same_v<Case, DateFilter::SinceLastMonth>)
                return "sinceLastMonth";
            else if constexpr (std::is_same_v<Case, DateFilter::ThisYear>)
                return "thisYear";
            else if constexpr (std::is_same_v<Case, DateFilter::Year>)
                return QString("year %1").arg(value.year);
            else if constexpr (std::is_same_v<Case, DateFilter::Month>)
                return QString("month %1 %2").arg(value.month).arg(value.year);
            else if constexpr (std::is_same_v<Case, DateFilter::Last>)
                return QString("last %1 %2").arg(value.count).arg(unitName(value.unit));
            else if constexpr (std::is_same_v<Case, DateFilter::Ago>)
                return QString("ago %1 %2").arg(value.count).arg(unitName(value.unit));
            else if constexpr (std::is_same_v<Case, DateFilter::OlderThan>)
                return QString("olderThan %1 %2").arg(value.count).arg(unitName(value.unit));
            else if constexpr (std::is_same_v<Case, DateFilter::NewerThan>)
                return QString("newerThan %1 %2").arg(value.count).arg(unitName(value.unit));
            else
                return "custom";
        },
        meaning);
}

// "[start, end) label / meaning", with "-" for an open bound.
QString describe(const Calendar& calendar, const DateFilter& filter)
{
    // An open bound prints as "-". A set bound prints through iso in the calendar given, which is
    // why the expected strings carry that zone's offset.
    const auto bound
        = [&](const std::optional<double>& value) { return value ? iso(calendar, *value) : "-"; };
    // For example, a window closed on both sides gives "[2024-03-12T00:00:00+01:00,
    // 2024-03-13T00:00:00+01:00) Yesterday / yesterday".
    return QString("[%1, %2) %3 / %4")
        .arg(bound(filter.start), bound(filter.end), QString::fromStdString(filter.label),
            describe(filter.meaning));
}

// Pins the parser's clock to one instant, so every relative phrase in a row resolves against the
// same "now" whenever the parser asks.
QueryParser parserAt(const QString& zone, Weekday firstWeekday, const QString& now)
{
    const Calendar calendar = calendarIn(zone, firstWeekday);
    // Reads the wall-clock text as local time in the calendar's zone, so "15:00" means 15:00 there
    // and not in UTC.
    const double instant = localInstant(calendar, now);
    return QueryParser(calendar, [instant] { return instant; });
}

const QString referenceNow = "2024-03-13T15:00";

} // namespace

class DateWindowsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a zone, the first weekday (Sunday when sundayFirst is set, Monday otherwise),
    // a local "now", a typed phrase and the expected window as describe() prints it.
    void windows_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<bool>("sundayFirst");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("window");
        // The row name combines zone, time and phrase, so a failure shows which of the repeated
        // phrases went wrong.
        const auto row = [](const char* zone, bool sundayFirst, const QString& now,
                             const char* phrase, const char* window) {
            QTest::addRow("%s %s: %s", zone, qPrintable(now), phrase)
                << QString(zone) << sundayFirst << now << QString::fromUtf8(phrase)
                << QString::fromUtf8(window);
        };
        const char* warsaw = "Europe/Warsaw";
        const QString now = referenceNow;
        // The reference cases.
        row(warsaw, false, now, "today", "[2024-03-13T00:00:00+01:00, -) Today / today");
        // Yesterday is closed on both sides, running from the previous midnight to today's
        // midnight.
        row(warsaw, false, now, "yesterday",
            "[2024-03-12T00:00:00+01:00, 2024-03-13T00:00:00+01:00) Yesterday / yesterday");
        row(warsaw, false, now, "this week", "[2024-03-11T00:00:00+01:00, -) This week / thisWeek");
        // "last week" is open-ended from the Monday before this week's Monday (11 March back to 4
        // March), unlike "last year", which below becomes the closed year 2023.
        row(warsaw, false, now, "last week",
            "[2024-03-04T00:00:00+01:00, -) Since last week / sinceLastWeek");
        row(warsaw, false, now, "this month",
            "[2024-03-01T00:00:00+01:00, -) This month / thisMonth");
        row(warsaw, false, now, "last month",
            "[2024-02-01T00:00:00+01:00, -) Since last month / sinceLastMonth");
        row(warsaw, false, now, "this year", "[2024-01-01T00:00:00+01:00, -) This year / thisYear");
        // This yields the same window, label and Year meaning as typing "2023".
        row(warsaw, false, now, "last year",
            "[2023-01-01T00:00:00+01:00, 2024-01-01T00:00:00+01:00) 2023 / year 2023");
        // Goes back one year from today's midnight and leaves the end open.
        row(warsaw, false, now, "past year",
            "[2023-03-13T00:00:00+01:00, -) Past year / last 1 year");
        // 30 days before 13 March: 13 days back reach 29 February in the 2024 leap year, and 17
        // more reach 12 February.
        row(warsaw, false, now, "recent",
            "[2024-02-12T00:00:00+01:00, -) Last 30 days / last 30 day");
        // Older-than keeps the time of day, 15:00, instead of snapping to midnight; 13 September
        // 2023 is in Warsaw's summer time, hence +02:00.
        row(warsaw, false, now, "old",
            "[-, 2023-09-13T15:00:00+02:00) Older than 6 months / olderThan 6 month");
        // 21 days before 13 March 2024 is 21 February, at midnight.
        row(warsaw, false, now, "last 3 weeks",
            "[2024-02-21T00:00:00+01:00, -) Last 3 weeks / last 3 week");
        // A count of 1 gets the label "Past week" rather than "Last 1 week".
        row(warsaw, false, now, "last 1 week",
            "[2024-03-06T00:00:00+01:00, -) Past week / last 1 week");
        // Counts whole calendar weeks: this week starts 11 March, so two weeks earlier is the week
        // of 26 February to 4 March.
        row(warsaw, false, now, "2 weeks ago",
            "[2024-02-26T00:00:00+01:00, 2024-03-04T00:00:00+01:00) 2 weeks ago / ago 2 week");
        // Same bounds as "yesterday", but with its own label and an Ago meaning.
        row(warsaw, false, now, "1 day ago",
            "[2024-03-12T00:00:00+01:00, 2024-03-13T00:00:00+01:00) 1 day ago / ago 1 day");
        // March minus three months is December 2023, taken as the whole month.
        row(warsaw, false, now, "3 months ago",
            "[2023-12-01T00:00:00+01:00, 2024-01-01T00:00:00+01:00) 3 months ago / ago 3 month");
        // Two months before 13 March at 15:00 is 13 January at 15:00.
        row(warsaw, false, now, "older than 2 months",
            "[-, 2024-01-13T15:00:00+01:00) Older than 2 months / olderThan 2 month");
        // Ten days before 13 March at 15:00 is 3 March at 15:00, with the end left open.
        row(warsaw, false, now, "newer than 10 days",
            "[2024-03-03T15:00:00+01:00, -) Newer than 10 days / newerThan 10 day");
        // A bare month name later than the current month picks the previous year, so April means
        // April 2023.
        row(warsaw, false, now, "april",
            "[2023-04-01T00:00:00+02:00, 2023-05-01T00:00:00+02:00) April 2023 / month 4 2023");
        // The current month stays in this year; its end carries +02:00 because summer time begins
        // before 1 April.
        row(warsaw, false, now, "march",
            "[2024-03-01T00:00:00+01:00, 2024-04-01T00:00:00+02:00) March 2024 / month 3 2024");
        row(warsaw, false, now, "february",
            "[2024-02-01T00:00:00+01:00, 2024-03-01T00:00:00+01:00) February 2024 / month 2 2024");
        row(warsaw, false, now, "march 2022",
            "[2022-03-01T00:00:00+01:00, 2022-04-01T00:00:00+02:00) March 2022 / month 3 2022");
        row(warsaw, false, now, "2023",
            "[2023-01-01T00:00:00+01:00, 2024-01-01T00:00:00+01:00) 2023 / year 2023");
        // A year far in the future still resolves, with the month's end rolling into 2101.
        row(warsaw, false, now, "december 2100",
            "[2100-12-01T00:00:00+01:00, 2101-01-01T00:00:00+01:00) December 2100 / month 12 "
            "2100");
        // In UTC with Monday first, the week starts 11 March; with Sunday first, it starts 10
        // March.
        row("UTC", false, now, "this week", "[2024-03-11T00:00:00+00:00, -) This week / thisWeek");
        row("UTC", true, now, "this week", "[2024-03-10T00:00:00+00:00, -) This week / thisWeek");
        // With Sunday first, one week ago is 3 to 10 March.
        row("UTC", true, now, "1 week ago",
            "[2024-03-03T00:00:00+00:00, 2024-03-10T00:00:00+00:00) 1 week ago / ago 1 week");

        // Warsaw goes to summer time on Sunday 31 March 2024 and back on 27 October.
        const QString springDay = "2024-03-31T12:00";
        // On the day Warsaw changes to summer time, the day still starts at midnight at the winter
        // offset.
        row(warsaw, false, springDay, "today", "[2024-03-31T00:00:00+01:00, -) Today / today");
        row(warsaw, false, springDay, "this week",
            "[2024-03-25T00:00:00+01:00, -) This week / thisWeek");
        // One month before 31 March would be 31 February, which does not exist; the expected end
        // lands on 29 February at 12:00.
        row(warsaw, false, springDay, "older than 1 month",
            "[-, 2024-02-29T12:00:00+01:00) Older than 1 month / olderThan 1 month");
        // Same month-end rule as above, but from midnight, and a count of 1 gives the label "Past
        // month".
        row(warsaw, false, springDay, "last 1 month",
            "[2024-02-29T00:00:00+01:00, -) Past month / last 1 month");
        // One month ago is the whole of February.
        row(warsaw, false, springDay, "1 month ago",
            "[2024-02-01T00:00:00+01:00, 2024-03-01T00:00:00+01:00) 1 month ago / ago 1 month");
        // Goes back one calendar day at the same wall-clock time. At 12:00 on 31 March Warsaw is
        // at +02:00, so this start is 23 hours earlier, not 24.
        row(warsaw, false, springDay, "newer than 1 day",
            "[2024-03-30T12:00:00+01:00, -) Newer than 1 day / newerThan 1 day");
        const QString afterSpring = "2024-04-01T10:00";
        // Yesterday here is the short day of the change: it starts at midnight at +01:00 and ends
        // at midnight at +02:00, so it lasts 23 hours.
        row(warsaw, false, afterSpring, "yesterday",
            "[2024-03-31T00:00:00+01:00, 2024-04-01T00:00:00+02:00) Yesterday / yesterday");
        // On Monday 1 April, "last week" reaches back to Monday 25 March.
        row(warsaw, false, afterSpring, "last week",
            "[2024-03-25T00:00:00+01:00, -) Since last week / sinceLastWeek");
        row(warsaw, false, afterSpring, "1 week ago",
            "[2024-03-25T00:00:00+01:00, 2024-04-01T00:00:00+02:00) 1 week ago / ago 1 week");
        // The autumn change falls later on 27 October, so that day's midnight is still at +02:00.
        const QString autumnDay = "2024-10-27T12:00";
        row(warsaw, false, autumnDay, "today", "[2024-10-27T00:00:00+02:00, -) Today / today");
        row(warsaw, false, autumnDay, "yesterday",
            "[2024-10-26T00:00:00+02:00, 2024-10-27T00:00:00+02:00) Yesterday / yesterday");
        // At 12:00 on 27 October Warsaw is at +01:00, so 12:00 the day before at +02:00 is 25
        // hours back.
        row(warsaw, false, autumnDay, "newer than 1 day",
            "[2024-10-26T12:00:00+02:00, -) Newer than 1 day / newerThan 1 day");
        // October spans the change: it starts at +02:00 and ends at +01:00.
        row(warsaw, false, autumnDay, "october 2024",
            "[2024-10-01T00:00:00+02:00, 2024-11-01T00:00:00+01:00) October 2024 / month 10 "
            "2024");

        // New York goes to summer time on Sunday 10 March 2024 and back on 3 November.
        const char* newYork = "America/New_York";
        // With Sunday first, this week starts at midnight on 10 March itself, before that day's
        // change, so at -05:00.
        const QString newYorkSpring = "2024-03-10T15:00";
        row(newYork, true, newYorkSpring, "this week",
            "[2024-03-10T00:00:00-05:00, -) This week / thisWeek");
        // With Monday first, the same Sunday belongs to the week that started on 4 March.
        row(newYork, false, newYorkSpring, "this week",
            "[2024-03-04T00:00:00-05:00, -) This week / thisWeek");
        row(newYork, true, newYorkSpring, "yesterday",
            "[2024-03-09T00:00:00-05:00, 2024-03-10T00:00:00-05:00) Yesterday / yesterday");
        // Same wall-clock time one day earlier: 9 March at 15:00 at -05:00, only 23 hours before
        // 15:00 on the 10th at -04:00.
        row(newYork, true, newYorkSpring, "older than 1 day",
            "[-, 2024-03-09T15:00:00-05:00) Older than 1 day / olderThan 1 day");
        const QString newYorkAutumn = "2024-11-03T12:00";
        // Both of yesterday's midnights are expected at -04:00.
        row(newYork, true, newYorkAutumn, "yesterday",
            "[2024-11-02T00:00:00-04:00, 2024-11-03T00:00:00-04:00) Yesterday / yesterday");
        // Seven days back from 3 November lands at midnight on 27 October.
        row(newYork, true, newYorkAutumn, "last 1 week",
            "[2024-10-27T00:00:00-04:00, -) Past week / last 1 week");
        // November's window starts at -04:00 and ends at -05:00.
        row(newYork, true, newYorkAutumn, "november",
            "[2024-11-01T00:00:00-04:00, 2024-12-01T00:00:00-05:00) November 2024 / month 11 "
            "2024");

        // Havana's clocks skip from midnight to 01:00 on 10 March 2024: that day starts at 01:00.
        const char* havana = "America/Havana";
        // Havana's 10 March has no midnight, so today starts at the first time that exists, 01:00
        // at -04:00.
        row(havana, false, "2024-03-10T15:00", "today",
            "[2024-03-10T01:00:00-04:00, -) Today / today");
        // Yesterday ends where the 10th begins. 00:00 at -05:00 to 01:00 at -04:00 is still
        // exactly 24 hours.
        row(havana, false, "2024-03-10T15:00", "yesterday",
            "[2024-03-09T00:00:00-05:00, 2024-03-10T01:00:00-04:00) Yesterday / yesterday");
        // The day after the change starts its yesterday at that same 01:00.
        row(havana, false, "2024-03-11T15:00", "yesterday",
            "[2024-03-10T01:00:00-04:00, 2024-03-11T00:00:00-04:00) Yesterday / yesterday");
        // "last 1 day" starts at yesterday's start, so it also begins at 01:00.
        row(havana, false, "2024-03-11T15:00", "last 1 day",
            "[2024-03-10T01:00:00-04:00, -) Past day / last 1 day");
        // From Saturday 16 March, the previous week's Monday, 4 March, is still at winter time,
        // -05:00.
        row(havana, false, "2024-03-16T15:00", "last week",
            "[2024-03-04T00:00:00-05:00, -) Since last week / sinceLastWeek");
        // The day of Havana's autumn change is expected to start at midnight at -04:00.
        row(havana, false, "2024-11-03T15:00", "today",
            "[2024-11-03T00:00:00-04:00, -) Today / today");

        const char* asuncion = "America/Asuncion";
        // October 2023 begins at 01:00 at -03:00, because that month's first midnight was skipped.
        row(asuncion, false, now, "october 2023",
            "[2023-10-01T01:00:00-03:00, 2023-11-01T00:00:00-03:00) October 2023 / month 10 "
            "2023");
        // September ends at that same 01:00, so the two months leave no gap between them.
        row(asuncion, false, now, "september 2023",
            "[2023-09-01T00:00:00-04:00, 2023-10-01T01:00:00-03:00) September 2023 / month 9 "
            "2023");
        // "last month" from mid-November starts at October's 01:00 start.
        row(asuncion, false, "2023-11-15T12:00", "last month",
            "[2023-10-01T01:00:00-03:00, -) Since last month / sinceLastMonth");
    }

    // Parses the phrase as a full query and describes its date window in the parser's own
    // calendar, so the printed offsets belong to the row's zone.
    void windows()
    {
        QFETCH(QString, zone);
        QFETCH(bool, sundayFirst);
        QFETCH(QString, now);
        QFETCH(QString, phrase);
        QFETCH(QString, window);
        const QueryParser parser
            = parserAt(zone, sundayFirst ? Weekday::sunday : Weekday::monday, now);
        const SearchQuery query = parser.parse(phrase.toStdString());
        QVERIFY2(query.date, "no date window");
        QCOMPARE(describe(parser.calendar, *query.date), window);
    }

    // The DateRange is stored as an int, so the column only needs a built-in type, and it is cast
    // back in listFilterRanges.
    void listFilterRanges_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<QString>("window");
        QTest::newRow("today") << int(ListFilter::DateRange::today)
                               << "[2024-03-13T00:00:00+01:00, -) Today / today";
        QTest::newRow("pastWeek") << int(ListFilter::DateRange::pastWeek)
                                  << "[2024-03-06T00:00:00+01:00, -) Past week / last 1 week";
        // Past month is one month back from today's midnight: 13 February at midnight.
        QTest::newRow("pastMonth") << int(ListFilter::DateRange::pastMonth)
                                   << "[2024-02-13T00:00:00+01:00, -) Past month / last 1 month";
        QTest::newRow("pastYear") << int(ListFilter::DateRange::pastYear)
                                  << "[2023-03-13T00:00:00+01:00, -) Past year / last 1 year";
        // Older than a year keeps 15:00, like the typed older-than phrases.
        QTest::newRow("olderThanAYear")
            << int(ListFilter::DateRange::olderThanAYear)
            << "[-, 2023-03-13T15:00:00+01:00) Older than 1 year / olderThan 1 year";
    }

    // Every range is resolved in Warsaw with Monday first, at the reference time.
    void listFilterRanges()
    {
        QFETCH(int, range);
        QFETCH(QString, window);
        const QueryParser parser = parserAt("Europe/Warsaw", Weekday::monday, referenceNow);
        const DateFilter filter = parser.dateFilter(static_cast<ListFilter::DateRange>(range));
        QCOMPARE(describe(parser.calendar, filter), window);
    }

    // Changing the parser's calendar changes the next parse.
    void calendarIsReplaceable()
    {
        // calendar is a public, assignable member, and parse reads it anew on each call.
        QueryParser parser = parserAt("UTC", Weekday::monday, referenceNow);
        const auto before = parser.parse("today").date;
        parser.calendar = calendarIn("Asia/Tokyo");
        const auto after = parser.parse("today").date;
        QVERIFY(before && after);
        // At 15:00 UTC on 13 March it is midnight on the 14th in Tokyo (UTC+9), so Tokyo's day
        // starts 15 hours after UTC's midnight.
        QCOMPARE(*after->start - *before->start, 15 * 3600.0); // Tokyo is already on the 14th
    }
};

QTEST_GUILESS_MAIN(DateWindowsTest)
#include "DateWindowsTest.moc"
