// Day, week, month and year boundaries of the calendar behind every date window, in zones
// whose daylight-saving changes skip or repeat an hour, some of them at midnight.
#include <QtTest>

#include "search/Calendar.h"
#include "search/tests/CalendarFixture.h"

using namespace ambrel;

using namespace ambrel::test;

// Each slot builds a fixed calendar from a zone name, reads the row's local time in it, and
// compares results as local ISO-8601 text with offset, so a row fails when either the instant or
// its offset is wrong.
class CalendarTest : public QObject {
    Q_OBJECT

private slots:
    // Rows pick days on which the zone's clocks change, checking that a day starts at its first
    // local instant that exists.
    void startOfDay_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("start");
        QTest::newRow("utc") << "UTC"
                             << "2024-03-13T15:00"
                             << "2024-03-13T00:00:00+00:00";
        // A change at 02:00 leaves midnight intact, so the day still starts at 00:00 with the
        // winter offset.
        QTest::newRow("warsaw, clocks go forward at 02:00") << "Europe/Warsaw"
                                                            << "2024-03-31T12:00"
                                                            << "2024-03-31T00:00:00+01:00";
        // When the clocks go back later in the day, midnight still has the summer offset.
        QTest::newRow("warsaw, clocks go back at 03:00") << "Europe/Warsaw"
                                                         << "2024-10-27T12:00"
                                                         << "2024-10-27T00:00:00+02:00";
        QTest::newRow("new york, clocks go forward") << "America/New_York"
                                                     << "2024-03-10T15:00"
                                                     << "2024-03-10T00:00:00-05:00";
        // Havana moves its clocks at midnight: the skipped midnight gives 01:00, and of the
        // repeated midnight the first one counts.
        QTest::newRow("havana, midnight skipped") << "America/Havana"
                                                  << "2024-03-10T15:00"
                                                  << "2024-03-10T01:00:00-04:00";
        QTest::newRow("havana, midnight repeated") << "America/Havana"
                                                   << "2024-11-03T15:00"
                                                   << "2024-11-03T00:00:00-04:00";
    }

    // startOfDay takes and returns instants; iso writes the result back in the same zone.
    void startOfDay()
    {
        QFETCH(QString, zone);
        QFETCH(QString, now);
        QFETCH(QString, start);
        const Calendar calendar = calendarIn(zone);
        QCOMPARE(iso(calendar, calendar.startOfDay(localInstant(calendar, now))), start);
    }

    // interval gives the span of the named field that contains now, its end being the start of the
    // next span, each boundary written with the offset in force at that moment.
    void interval_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<int>("firstWeekday");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // Weekdays and fields travel through the table as int columns and are cast back in
        // interval().
        const int monday = static_cast<int>(Weekday::monday);
        const int sunday = static_cast<int>(Weekday::sunday);
        QTest::newRow("week from monday")
            << "UTC" << monday << int(UCAL_WEEK_OF_YEAR) << "2024-03-13T15:00"
            << "2024-03-11T00:00:00+00:00"
            << "2024-03-18T00:00:00+00:00";
        // With Sunday first, the week starts on the change day itself and ends under the summer
        // offset, so the span lasts 167 hours.
        QTest::newRow("week from sunday, clocks go forward that sunday")
            << "America/New_York" << sunday << int(UCAL_WEEK_OF_YEAR) << "2024-03-13T15:00"
            << "2024-03-10T00:00:00-05:00"
            << "2024-03-17T00:00:00-04:00";
        // This week contains the forward change, so its end carries the summer offset and the week
        // is one hour short.
        QTest::newRow("week across the change to summer time")
            << "Europe/Warsaw" << monday << int(UCAL_WEEK_OF_YEAR) << "2024-03-31T12:00"
            << "2024-03-25T00:00:00+01:00"
            << "2024-04-01T00:00:00+02:00";
        // The day on which the clocks go back lasts 25 hours, its start and end offsets differing
        // by one hour.
        QTest::newRow("day of 25 hours")
            << "Europe/Warsaw" << monday << int(UCAL_DATE) << "2024-10-27T12:00"
            << "2024-10-27T00:00:00+02:00"
            << "2024-10-28T00:00:00+01:00";
        // A December instant checks the month span rolling into the next year.
        QTest::newRow("december") << "UTC" << monday << int(UCAL_MONTH) << "2023-12-31T23:59"
                                  << "2023-12-01T00:00:00+00:00"
                                  << "2024-01-01T00:00:00+00:00";
        // A summer now still gives year boundaries with the winter offset.
        QTest::newRow("year") << "America/New_York" << monday << int(UCAL_YEAR)
                              << "2024-07-01T12:00"
                              << "2024-01-01T00:00:00-05:00"
                              << "2025-01-01T00:00:00-05:00";
        // Asunción went to summer time at midnight on Sunday 1 October 2023: September ends,
        // and October begins, at 01:00.
        QTest::newRow("month ending at a skipped midnight")
            << "America/Asuncion" << monday << int(UCAL_MONTH) << "2023-09-15T12:00"
            << "2023-09-01T00:00:00-04:00"
            << "2023-10-01T01:00:00-03:00";
    }

    // QVERIFY guards the dereference below, since interval can give nothing.
    void interval()
    {
        QFETCH(QString, zone);
        QFETCH(int, firstWeekday);
        QFETCH(int, field);
        QFETCH(QString, now);
        QFETCH(QString, start);
        QFETCH(QString, end);
        const Calendar calendar = calendarIn(zone, static_cast<Weekday>(firstWeekday));
        const auto interval = calendar.interval(
            static_cast<UCalendarDateFields>(field), localInstant(calendar, now));
        QVERIFY(interval);
        QCOMPARE(iso(calendar, interval->start), start);
        QCOMPARE(iso(calendar, interval->end), end);
    }

    // adding moves by calendar fields and keeps the local wall time rather than adding a fixed
    // number of seconds.
    void adding_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("amount");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // Stepping back a month from the 31st clamps to the last day of the shorter month.
        QTest::newRow("31 march minus a month")
            << "Europe/Warsaw" << int(UCAL_MONTH) << -1 << "2024-03-31T12:00"
            << "2024-02-29T12:00:00+01:00";
        // Adding a year to a leap day clamps to the 28th.
        QTest::newRow("29 february plus a year")
            << "UTC" << int(UCAL_YEAR) << 1 << "2024-02-29T08:00"
            << "2025-02-28T08:00:00+00:00";
        // One day back across the spring change keeps 15:00, although only 23 hours pass.
        QTest::newRow("day back across the change keeps the wall time")
            << "America/New_York" << int(UCAL_DATE) << -1 << "2024-03-10T15:00"
            << "2024-03-09T15:00:00-05:00";
        // Three weeks back from local midnight lands at local midnight, under the earlier winter
        // offset.
        QTest::newRow("weeks are seven days")
            << "Europe/Warsaw" << int(UCAL_WEEK_OF_YEAR) << -3 << "2024-04-10T00:00"
            << "2024-03-20T00:00:00+01:00";
        // A result inside the skipped hour moves forward to 03:00, the first time that exists.
        QTest::newRow("landing in a skipped hour gives its end")
            << "Europe/Warsaw" << int(UCAL_DATE) << -1 << "2024-04-01T02:30"
            << "2024-03-31T03:00:00+02:00";
    }

    void adding()
    {
        QFETCH(QString, zone);
        QFETCH(int, field);
        QFETCH(int, amount);
        QFETCH(QString, from);
        QFETCH(QString, to);
        const Calendar calendar = calendarIn(zone);
        const auto result = calendar.adding(
            static_cast<UCalendarDateFields>(field), amount, localInstant(calendar, from));
        QVERIFY(result);
        QCOMPARE(iso(calendar, *result), to);
    }

    // instant refuses local times that do not exist: a half hour the clocks skip, a day the month
    // lacks and a thirteenth month.
    void localTimes()
    {
        const Calendar warsaw = calendarIn("Europe/Warsaw");
        QVERIFY(!warsaw.instant({2024, 3, 31, 2, 30, 0})); // skipped by the clocks
        QVERIFY(!warsaw.instant({2023, 2, 29, 12, 0, 0}));
        QVERIFY(!warsaw.instant({2024, 13, 1, 0, 0, 0}));
        // A repeated local time resolves to its first occurrence, the one with the summer offset.
        const auto repeated = warsaw.instant({2024, 10, 27, 2, 30, 0});
        QVERIFY(repeated);
        QCOMPARE(iso(warsaw, *repeated), QString("2024-10-27T02:30:00+02:00"));
        // 1.5 seconds after the epoch checks that iso writes fractional seconds, with the zone's
        // winter offset.
        QCOMPARE(iso(warsaw, 1.5), QString("1970-01-01T01:00:01.500+01:00"));

        // wallClock turns the repeated instant back into local fields; only year and month are
        // checked.
        const auto month = warsaw.wallClock(*repeated);
        QVERIFY(month);
        QCOMPARE(month->year, 2024);
        QCOMPARE(month->month, 10);
    }

    void unknownZonesAndInstants()
    {
        // Unknown and empty zone ids give no calendar at all.
        QVERIFY(!Calendar::fixed("Mars/Olympus_Mons", Weekday::monday));
        QVERIFY(!Calendar::fixed("", Weekday::monday));
        const Calendar utc = calendarIn("UTC");
        // timeZoneId gives back the id the calendar was made from.
        QCOMPARE(QString::fromStdString(utc.timeZoneId()), QString("UTC"));
        // Instants no calendar can place are handed back or refused, never computed.
        QCOMPARE(utc.startOfDay(qInf()), qInf());
        // A NaN instant gives no interval.
        QVERIFY(!utc.interval(UCAL_DATE, qQNaN()));
        // 1e300 seconds lies beyond any calendar's range, so adding refuses it.
        QVERIFY(!utc.adding(UCAL_DATE, 1, 1e300));
        // An hour field is refused as well, even for an ordinary instant.
        QVERIFY(!utc.interval(UCAL_HOUR, 0));
    }

    void userCalendarResolvesToAFixedOne()
    {
        // The user's calendar depends on the machine, so only its round trip is checked: fixed
        // must accept the zone id and first weekday that resolved gives.
        const Calendar resolved = Calendar::current().resolved();
        QVERIFY(!resolved.timeZoneId().empty());
        const auto again = Calendar::fixed(resolved.timeZoneId(), resolved.firstWeekday());
        QVERIFY(again);
    }
};

QTEST_GUILESS_MAIN(CalendarTest)
#include "CalendarTest.moc"
