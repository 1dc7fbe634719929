#pragma once
// The Gregorian calendar every date window is computed with: a time zone and the weekday that
// starts a week, on ICU. Instants are seconds since 1970 (as the index stores them).
//
// Day boundaries are right across daylight-saving changes: where a zone skips midnight, the
// day starts at the first instant that exists (01:00 on that day); where it repeats midnight,
// at the first of the two. Shifting by months or years keeps the day of the month when it can
// and otherwise takes the month's last day (31 March minus one month is 29 February 2024).
//
// A Calendar is a small value, safe to copy and to use from any thread at the same time; every
// operation builds its own ICU calendar.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/ucal.h>

U_NAMESPACE_BEGIN
class GregorianCalendar;
class TimeZone;
U_NAMESPACE_END

namespace ambrel {

// Days of the week, numbered as ICU numbers them (Sunday 1 to Saturday 7).
enum class Weekday { sunday = 1, monday, tuesday, wednesday, thursday, friday, saturday };

// A half-open span of time [start, end).
struct Interval {
    double start = 0;
    double end = 0;

    bool operator==(const Interval&) const = default;
};

// A local date and wall-clock time; month 1 to 12.
struct WallClock {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class Calendar {
public:
    // The user's calendar: the system's time zone and the first weekday of the user's time
    // locale, both looked up afresh whenever the calendar is resolved, so it follows changes
    // of the system settings while the application runs.
    static Calendar current();

    // A calendar fixed to an IANA time zone ("Europe/Warsaw", "UTC") and a first weekday.
    // None when ICU does not know the zone.
    static std::optional<Calendar> fixed(std::string_view timeZoneId, Weekday firstWeekday);

    // This calendar with the settings of this moment fixed: a fixed calendar gives itself,
    // the user's calendar its present zone and first weekday. One parse works on one
    // resolved calendar so that all its windows agree.
    Calendar resolved() const;

    std::string timeZoneId() const;
    Weekday firstWeekday() const;

    // The first instant of the local day that contains `instant`.
    double startOfDay(double instant) const;

    // The day, week, month or year (UCAL_DATE, UCAL_WEEK_OF_YEAR, UCAL_MONTH, UCAL_YEAR) that
    // contains `instant`, from its first instant to the first instant of the next one. None
    // for another field or an instant the calendar cannot place.
    std::optional<Interval> interval(UCalendarDateFields field, double instant) const;

    // `instant` moved by `amount` of a calendar field, keeping the wall-clock time and
    // pinning the day to the end of a shorter month. None when the calendar cannot compute it.
    std::optional<double> adding(
        UCalendarDateFields field, std::int64_t amount, double instant) const;

    // The first instant of month `month` (1 to 12) of `year`, and of the whole year.
    std::optional<double> startOfMonth(int year, int month) const;
    std::optional<double> startOfYear(int year) const;

    // The local date and wall-clock time of an instant.
    std::optional<WallClock> wallClock(double instant) const;

    // The instant of a local date and time; none when the time does not exist there (a
    // skipped hour) or a field is out of range.
    std::optional<double> instant(const WallClock& time) const;

    // An instant as local ISO-8601 text with its UTC offset: "2024-03-04T00:00:00+01:00"
    // (milliseconds appear only when there are some).
    std::string isoText(double instant) const;

private:
    Calendar(std::shared_ptr<const icu::TimeZone> zone, std::optional<Weekday> firstWeekday);

    std::unique_ptr<icu::GregorianCalendar> makeCalendar() const;
    std::optional<double> startOfLocalDate(int year, int month0, int day) const;

    // Absent for the user's calendar: looked up when used.
    std::shared_ptr<const icu::TimeZone> m_zone;
    std::optional<Weekday> m_firstWeekday;
};

} // namespace ambrel
