#pragma once
// The two inputs of every date window of one parse: a calendar and one reading of the clock,
// so all windows of a query share the same "now". The builders turn a relative period, an
// amount of time, a month or a year into a DateFilter with its chip label and meaning.

#include <cstdint>
#include <optional>

#include "search/Calendar.h"
#include "search/DateFilter.h"
#include "search/DateUnit.h"
#include "search/RelativePeriod.h"

namespace ambrel {

class ParseContext {
public:
    // The calendar is resolved once here (see Calendar::resolved).
    ParseContext(const Calendar& calendar, double now);

    const Calendar& calendar() const { return m_calendar; }
    double now() const { return m_now; }

    double startOfToday() const;
    // The start of the current week, month or year; the start of today when the calendar
    // cannot place it.
    double startOfCurrent(DateUnit unit) const;
    // `instant` moved by `count` units (negative: back); `instant` itself when the calendar
    // cannot compute it.
    double shifted(double instant, DateUnit unit, std::int64_t count) const;

    // From the start of the day `count` units back, open end: "Past week", "Last 3 weeks".
    DateFilter last(std::int64_t count, DateUnit unit) const;
    // Before the exact instant `count` units back: "Older than 2 months".
    DateFilter olderThan(std::int64_t count, DateUnit unit) const;
    // From the exact instant `count` units back: "Newer than 10 days".
    DateFilter newerThan(std::int64_t count, DateUnit unit) const;
    // The whole calendar day, week, month or year containing the instant `count` units back:
    // "2 weeks ago".
    DateFilter ago(std::int64_t count, DateUnit unit) const;
    // A whole month, "March 2024"; without a year, the latest such month that has begun.
    DateFilter month(int month, std::optional<int> year) const;
    // A whole calendar year, "2024".
    DateFilter year(int year) const;
    // The window of a named period ("Today", "Since last week", "Last 30 days" ...).
    DateFilter dateFilter(RelativePeriod period) const;

private:
    // The first instant of the day that `instant` shifted by `count` units falls on.
    double startOfDayShifted(double instant, DateUnit unit, std::int64_t count) const;

    Calendar m_calendar;
    double m_now;
};

} // namespace ambrel
