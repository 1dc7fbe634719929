#pragma once
// The unit of a relative amount of time ("3 weeks", "2 months ago").

#include <cstdint>
#include <string>
#include <string_view>

#include <unicode/ucal.h>

namespace ambrel {

enum class DateUnit { day, week, month, year };

// The calendar field a unit counts: day, week of year, month or year.
UCalendarDateFields calendarComponent(DateUnit unit);

// The English word of a unit, used in date labels: "day", "week", "month", "year".
std::string_view word(DateUnit unit);

// The count text of a unit: "1 day" for one, otherwise the plain decimal count, a space and
// the plural ("3 weeks", "30 days", "0 years"), with no digit grouping.
std::string phrase(DateUnit unit, std::int64_t count);

} // namespace ambrel
