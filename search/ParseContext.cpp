/*
 * Turns parsed date phrases into DateFilter windows, measured against one resolved calendar and
 * one "now" that are fixed when the context is built. Every method reads those same two values, so
 * all windows produced by one context agree. When the calendar cannot compute a value, the methods
 * fall back to now, to the start of today, to the unshifted instant, or to the year 2000, so each
 * one still returns a filter.
 */
#include "search/ParseContext.h"

#include <array>
#include <string>
#include <string_view>

namespace ambrel {

namespace {

using Meaning = DateFilter::Meaning;

// Month names of date labels, English whatever the user's language.
constexpr std::array<std::string_view, 12> englishMonthNames {"January", "February", "March",
    "April", "May", "June", "July", "August", "September", "October", "November", "December"};

// The year that stands in when the calendar cannot read one from "now".
constexpr int fallbackYear = 2000;

DateFilter window(
    std::optional<double> start, std::optional<double> end, std::string label, Meaning meaning)
{
    return DateFilter {start, end, std::move(label), std::move(meaning)};
}

} // namespace

// Resolving here fixes the user's zone and first weekday once, so that a change of system settings
// partway through a parse cannot split its windows.
ParseContext::ParseContext(const Calendar& calendar, double now)
    : m_calendar(calendar.resolved())
    , m_now(now)
{
}

double ParseContext::startOfToday() const
{
    return m_calendar.startOfDay(m_now);
}

double ParseContext::startOfCurrent(DateUnit unit) const
{
    // If the calendar cannot place now, the current period falls back to starting at the start of
    // today.
    if (const auto interval = m_calendar.interval(calendarComponent(unit), m_now))
        return interval->start;
    return startOfToday();
}

double ParseContext::shifted(double instant, DateUnit unit, std::int64_t count) const
{
    // When the calendar cannot add the amount, the instant comes back unchanged.
    return m_calendar.adding(calendarComponent(unit), count, instant).value_or(instant);
}

double ParseContext::startOfDayShifted(double instant, DateUnit unit, std::int64_t count) const
{
    // Shifting a day's first instant keeps its wall-clock time, which is not midnight where a
    // daylight-saving change skipped midnight; the window starts at its day's first instant.
    return m_calendar.startOfDay(shifted(instant, unit, count));
}

DateFilter ParseContext::last(std::int64_t count, DateUnit unit) const
{
    // A count of one reads "Past month"; other counts read "Last 3 months".
    std::string label
        = count == 1 ? "Past " + std::string(word(unit)) : "Last " + phrase(unit, count);
    // Now at 14:30 on the 15th, minus three months, gives 14:30 on the 15th three months earlier;
    // the window then opens at the first instant of that day and stays open toward the present.
    return window(startOfDayShifted(m_now, unit, -count), std::nullopt, std::move(label),
        DateFilter::Last {count, unit});
}

DateFilter ParseContext::olderThan(std::int64_t count, DateUnit unit) const
{
    // The end is the exact shifted instant, not a day start: the window holds everything before
    // the moment `count` units ago.
    return window(std::nullopt, shifted(m_now, unit, -count), "Older than " + phrase(unit, count),
        DateFilter::OlderThan {count, unit});
}

DateFilter ParseContext::newerThan(std::int64_t count, DateUnit unit) const
{
    // The start is the exact shifted instant, with no rounding to a day start.
    return window(shifted(m_now, unit, -count), std::nullopt, "Newer than " + phrase(unit, count),
        DateFilter::NewerThan {count, unit});
}

DateFilter ParseContext::ago(std::int64_t count, DateUnit unit) const
{
    // "2 weeks ago" is the whole calendar week, under this calendar's first weekday, that contains
    // the instant fourteen days before now.
    const auto interval
        = m_calendar.interval(calendarComponent(unit), shifted(m_now, unit, -count));
    std::optional<double> start;
    std::optional<double> end;
    // If the calendar cannot place the shifted instant, both bounds stay absent and the window is
    // unbounded.
    if (interval) {
        start = interval->start;
        end = interval->end;
    }
    return window(start, end, phrase(unit, count) + " ago", DateFilter::Ago {count, unit});
}

DateFilter ParseContext::month(int month, std::optional<int> year) const
{
    int chosenYear = 0;
    if (year) {
        chosenYear = *year;
    } else {
        // A month later in the year than the current one means its latest occurrence, last year.
        const auto today = m_calendar.wallClock(m_now);
        const int currentYear = today ? today->year : fallbackYear;
        // If now is in March, month 11 gives last year's November, while month 3 or earlier gives
        // this year. If the current date cannot be read, the year 2000 is used unchanged.
        chosenYear = today && today->month < month ? currentYear - 1 : currentYear;
    }
    const double start = m_calendar.startOfMonth(chosenYear, month).value_or(m_now);
    // The next month's own first instant, not the start moved by a month: the two differ when
    // a daylight-saving change skips the midnight that begins one of the months.
    const double end = (month == 12 ? m_calendar.startOfYear(chosenYear + 1)
                                    : m_calendar.startOfMonth(chosenYear, month + 1))
                           .value_or(shifted(start, DateUnit::month, 1));
    // A month outside 1 to 12 makes at throw std::out_of_range.
    std::string label = std::string(englishMonthNames.at(static_cast<size_t>(month - 1))) + " "
        + std::to_string(chosenYear);
    return window(start, end, std::move(label), DateFilter::Month {month, chosenYear});
}

DateFilter ParseContext::year(int year) const
{
    // Each year is bounded by its own first instant and the next year's first instant; if the
    // start cannot be computed, now is used in its place.
    const double start = m_calendar.startOfYear(year).value_or(m_now);
    const double end = m_calendar.startOfYear(year + 1).value_or(shifted(start, DateUnit::year, 1));
    return window(start, end, std::to_string(year), DateFilter::Year {year});
}

DateFilter ParseContext::dateFilter(RelativePeriod period) const
{
    // The start of today is computed once and shared by every case that needs it.
    const double today = startOfToday();
    switch (period) {
    case RelativePeriod::today:
        return window(today, std::nullopt, "Today", DateFilter::Today {});
    case RelativePeriod::yesterday:
        // The window runs from the start of yesterday to the start of today, half-open, so it
        // holds exactly yesterday.
        return window(startOfDayShifted(today, DateUnit::day, -1), today, "Yesterday",
            DateFilter::Yesterday {});
    case RelativePeriod::thisWeek:
        return window(
            startOfCurrent(DateUnit::week), std::nullopt, "This week", DateFilter::ThisWeek {});
    case RelativePeriod::lastWeek:
        // The window starts at the first instant of the previous week and is open-ended, so it
        // covers last week and this week together.
        return window(startOfDayShifted(startOfCurrent(DateUnit::week), DateUnit::week, -1),
            std::nullopt, "Since last week", DateFilter::SinceLastWeek {});
    case RelativePeriod::thisMonth:
        return window(
            startOfCurrent(DateUnit::month), std::nullopt, "This month", DateFilter::ThisMonth {});
    case RelativePeriod::lastMonth:
        return window(startOfDayShifted(startOfCurrent(DateUnit::month), DateUnit::month, -1),
            std::nullopt, "Since last month", DateFilter::SinceLastMonth {});
    case RelativePeriod::thisYear:
        return window(
            startOfCurrent(DateUnit::year), std::nullopt, "This year", DateFilter::ThisYear {});
    case RelativePeriod::lastYear: {
        // The year number is read from the first instant of the current year, and the whole
        // previous calendar year is returned through year().
        const auto start = m_calendar.wallClock(startOfCurrent(DateUnit::year));
        return year((start ? start->year : fallbackYear) - 1);
    }
    case RelativePeriod::pastYear:
        return window(startOfDayShifted(today, DateUnit::year, -1), std::nullopt, "Past year",
            DateFilter::Last {1, DateUnit::year});
    case RelativePeriod::recent:
        // "Recent" means the last thirty days, counted from the start of the day thirty days
        // before today.
        return window(startOfDayShifted(today, DateUnit::day, -30), std::nullopt, "Last 30 days",
            DateFilter::Last {30, DateUnit::day});
    case RelativePeriod::old:
        // "Old" means anything older than six months before now.
        return olderThan(6, DateUnit::month);
    }
    // Reached only for a value outside the enumerators, which is then treated as today.
    return window(today, std::nullopt, "Today", DateFilter::Today {});
}

} // namespace ambrel
