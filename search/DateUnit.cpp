/*
 * Maps each date unit to the ICU calendar field it counts, and to its English word for labels.
 */
#include "search/DateUnit.h"

namespace ambrel {

UCalendarDateFields calendarComponent(DateUnit unit)
{
    switch (unit) {
    case DateUnit::day:
        return UCAL_DATE;
    case DateUnit::week:
        return UCAL_WEEK_OF_YEAR;
    case DateUnit::month:
        return UCAL_MONTH;
    case DateUnit::year:
        return UCAL_YEAR;
    }
    // Reached only for a value outside the four enumerators, which is then treated as days.
    return UCAL_DATE;
}

std::string_view word(DateUnit unit)
{
    switch (unit) {
    case DateUnit::day:
        return "day";
    case DateUnit::week:
        return "week";
    case DateUnit::month:
        return "month";
    case DateUnit::year:
        return "year";
    }
    return "day";
}

std::string phrase(DateUnit unit, std::int64_t count)
{
    std::string text = std::to_string(count);
    text += ' ';
    text += word(unit);
    // Every count other than one takes the plural, so zero and negative counts do too: "0 years",
    // "-2 days".
    if (count != 1)
        text += 's';
    return text;
}

} // namespace ambrel
