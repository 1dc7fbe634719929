/*
 * Converts between instants, held as seconds in a double, and local calendar fields using ICU's
 * GregorianCalendar. A Calendar holds an optional shared time zone and an optional first weekday.
 * When either is unset, the host zone and the locale's first weekday are looked up again at each
 * use, so current() follows the environment while fixed() pins both. Every query that reads or
 * sets a time builds a fresh ICU calendar through makeCalendar and converts milliseconds to
 * seconds at the boundary. Failures and unplaceable instants give nullopt or an empty string;
 * startOfDay instead falls back to its input.
 */
#include "search/Calendar.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace ambrel {

namespace {

constexpr double millisecondsPerSecond = 1000.0;

// The locale whose conventions decide the first weekday: the user's time locale as the
// C library reads it from the environment ("pl_PL.UTF-8" gives Monday), else ICU's default.
icu::Locale timeLocale()
{
    // The variables are tried in C library precedence; an unset or empty one passes to the next.
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0')
            continue;
        std::string id(value);
        // Drops the codeset and modifier, so "pl_PL.UTF-8" gives "pl_PL" and "de_DE@euro" gives
        // "de_DE".
        id = id.substr(0, id.find_first_of(".@"));
        // A C or POSIX locale ends the search instead of trying the next variable, leaving ICU's
        // default.
        if (id == "C" || id == "POSIX")
            break;
        return icu::Locale(id.c_str());
    }
    return icu::Locale::getDefault();
}

Weekday localeFirstWeekday()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(timeLocale(), status));
    if (U_FAILURE(status) || !calendar)
        return Weekday::monday;
    // ICU numbers days from Sunday 1 to Saturday 7; the cast keeps that number, which the week
    // arithmetic in interval also relies on. Any failure or out-of-range day gives Monday.
    const UCalendarDaysOfWeek day = calendar->getFirstDayOfWeek(status);
    if (U_FAILURE(status) || day < UCAL_SUNDAY || day > UCAL_SATURDAY)
        return Weekday::monday;
    return static_cast<Weekday>(day);
}

// ICU reads instants as milliseconds and accepts about ±2.8 million years; beyond that,
// and for NaN, there is nothing to compute.
bool isPlaceable(double instant)
{
    // 8e13 seconds is 8e16 milliseconds after scaling, inside the range ICU accepts.
    constexpr double limit = 8.0e13; // seconds, about 2.5 million years
    return std::isfinite(instant) && std::fabs(instant) < limit;
}

} // namespace

Calendar::Calendar(std::shared_ptr<const icu::TimeZone> zone, std::optional<Weekday> firstWeekday)
    : m_zone(std::move(zone))
    , m_firstWeekday(firstWeekday)
{
}

Calendar Calendar::current()
{
    return Calendar(nullptr, std::nullopt);
}

std::optional<Calendar> Calendar::fixed(std::string_view timeZoneId, Weekday firstWeekday)
{
    const icu::UnicodeString id = icu::UnicodeString::fromUTF8(
        icu::StringPiece(timeZoneId.data(), static_cast<int32_t>(timeZoneId.size())));
    // The shared_ptr owns the zone that createTimeZone returns, and copies of this Calendar share
    // it.
    std::shared_ptr<const icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
    // ICU answers an unknown id with the "Etc/Unknown" zone rather than with an error.
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return std::nullopt;
    return Calendar(std::move(zone), firstWeekday);
}

Calendar Calendar::resolved() const
{
    // Already pinned; the copy shares the same zone object.
    if (m_zone && m_firstWeekday)
        return *this;
    std::shared_ptr<const icu::TimeZone> zone = m_zone;
    if (!zone)
        zone.reset(icu::TimeZone::detectHostTimeZone());
    return Calendar(std::move(zone), m_firstWeekday ? *m_firstWeekday : localeFirstWeekday());
}

std::string Calendar::timeZoneId() const
{
    // resolved always supplies a zone, so the dereference below has one.
    const Calendar fixedCalendar = resolved();
    icu::UnicodeString id;
    fixedCalendar.m_zone->getID(id);
    std::string text;
    id.toUTF8String(text);
    return text;
}

Weekday Calendar::firstWeekday() const
{
    // Not cached: an unset weekday re-reads the environment on every call.
    return m_firstWeekday ? *m_firstWeekday : localeFirstWeekday();
}

std::unique_ptr<icu::GregorianCalendar> Calendar::makeCalendar() const
{
    UErrorCode status = U_ZERO_ERROR;
    // The calendar adopts the zone pointer, so the shared zone is cloned rather than handed over.
    icu::TimeZone* zone = m_zone ? m_zone->clone() : icu::TimeZone::detectHostTimeZone();
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone, icu::Locale::getRoot(), status);
    if (U_FAILURE(status))
        return nullptr;
    calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(firstWeekday()));
    // A wall time that a daylight-saving change skips means the first instant after the gap;
    // one that it repeats means the earlier of the two instants.
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    // Lenient fields let startOfLocalDate take day + 1, day - 6 or month 12 and roll into the
    // neighbouring month or year.
    calendar->setLenient(true);
    return calendar;
}

std::optional<double> Calendar::startOfLocalDate(int year, int month0, int day) const
{
    // Lenient fields roll over, so day 0 or month 12 name the neighbouring day or month.
    auto calendar = makeCalendar();
    if (!calendar)
        return std::nullopt;
    // Clearing zeroes the time-of-day fields, so the result is local midnight rather than the
    // current time.
    calendar->clear();
    calendar->set(year, month0, day);
    UErrorCode status = U_ZERO_ERROR;
    const UDate time = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return time / millisecondsPerSecond;
}

std::optional<WallClock> Calendar::wallClock(double instant) const
{
    auto calendar = makeCalendar();
    if (!calendar || !isPlaceable(instant))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(instant * millisecondsPerSecond, status);
    WallClock time;
    // The extended year stays continuous across eras, with years before 1 AD as 0 and below, and
    // it feeds back into startOfLocalDate unchanged.
    time.year = calendar->get(UCAL_EXTENDED_YEAR, status);
    time.month = calendar->get(UCAL_MONTH, status) + 1;
    time.day = calendar->get(UCAL_DATE, status);
    time.hour = calendar->get(UCAL_HOUR_OF_DAY, status);
    time.minute = calendar->get(UCAL_MINUTE, status);
    time.second = calendar->get(UCAL_SECOND, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return time;
}

double Calendar::startOfDay(double instant) const
{
    const std::optional<WallClock> time = wallClock(instant);
    if (!time)
        return instant;
    // The month goes back to ICU's zero-based form; if it cannot be placed, the instant itself is
    // returned.
    return startOfLocalDate(time->year, time->month - 1, time->day).value_or(instant);
}

std::optional<Interval> Calendar::interval(UCalendarDateFields field, double instant) const
{
    auto calendar = makeCalendar();
    if (!calendar || !isPlaceable(instant))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(instant * millisecondsPerSecond, status);
    const int year = calendar->get(UCAL_EXTENDED_YEAR, status);
    const int month0 = calendar->get(UCAL_MONTH, status);
    const int day = calendar->get(UCAL_DATE, status);
    const int weekday = calendar->get(UCAL_DAY_OF_WEEK, status);
    if (U_FAILURE(status))
        return std::nullopt;

    std::optional<double> start;
    std::optional<double> end;
    switch (field) {
    // The end is the next day's start, so a 23- or 25-hour day at a daylight-saving change still
    // spans one local day.
    case UCAL_DATE:
        start = startOfLocalDate(year, month0, day);
        end = startOfLocalDate(year, month0, day + 1);
        break;
    case UCAL_WEEK_OF_YEAR: {
        // Days since the week began: Wednesday (4) with Monday (2) first gives (4 - 2 + 7) % 7 =
        // 2; Sunday (1) with Monday first gives 6.
        const int daysIntoWeek = (weekday - static_cast<int>(firstWeekday()) + 7) % 7;
        start = startOfLocalDate(year, month0, day - daysIntoWeek);
        end = startOfLocalDate(year, month0, day - daysIntoWeek + 7);
        break;
    }
    case UCAL_MONTH:
        start = startOfLocalDate(year, month0, 1);
        // For December, month0 + 1 is 12, which lenient fields read as January of the next year.
        end = startOfLocalDate(year, month0 + 1, 1);
        break;
    case UCAL_YEAR:
        start = startOfLocalDate(year, UCAL_JANUARY, 1);
        end = startOfLocalDate(year + 1, UCAL_JANUARY, 1);
        break;
    default:
        return std::nullopt;
    }
    if (!start || !end)
        return std::nullopt;
    return Interval {*start, *end};
}

std::optional<double> Calendar::adding(
    UCalendarDateFields field, std::int64_t amount, double instant) const
{
    auto calendar = makeCalendar();
    // ICU's add takes a 32-bit amount, so larger amounts are refused rather than truncated.
    if (!calendar || !isPlaceable(instant) || amount < std::numeric_limits<int32_t>::min()
        || amount > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(instant * millisecondsPerSecond, status);
    calendar->add(field, static_cast<int32_t>(amount), status);
    const UDate time = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return time / millisecondsPerSecond;
}

std::optional<double> Calendar::startOfMonth(int year, int month) const
{
    if (month < 1 || month > 12)
        return std::nullopt;
    return startOfLocalDate(year, month - 1, 1);
}

std::optional<double> Calendar::startOfYear(int year) const
{
    return startOfLocalDate(year, UCAL_JANUARY, 1);
}

std::optional<double> Calendar::instant(const WallClock& time) const
{
    auto calendar = makeCalendar();
    if (!calendar)
        return std::nullopt;
    // Strict fields: 31 February or 02:30 on the night the clocks go forward are no instant.
    calendar->setLenient(false);
    calendar->clear();
    // WallClock months are 1 to 12, and ICU's are zero-based.
    calendar->set(time.year, time.month - 1, time.day, time.hour, time.minute, time.second);
    UErrorCode status = U_ZERO_ERROR;
    const UDate value = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return value / millisecondsPerSecond;
}

std::string Calendar::isoText(double instant) const
{
    auto calendar = makeCalendar();
    if (!calendar || !isPlaceable(instant))
        return {};
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(instant * millisecondsPerSecond, status);
    const int year = calendar->get(UCAL_EXTENDED_YEAR, status);
    const int month = calendar->get(UCAL_MONTH, status) + 1;
    const int day = calendar->get(UCAL_DATE, status);
    const int hour = calendar->get(UCAL_HOUR_OF_DAY, status);
    const int minute = calendar->get(UCAL_MINUTE, status);
    const int second = calendar->get(UCAL_SECOND, status);
    const int millisecond = calendar->get(UCAL_MILLISECOND, status);
    // Standard plus daylight offset, in milliseconds, as minutes: 3,600,000 + 3,600,000 gives 120,
    // printed "+02:00".
    const int offsetMinutes
        = (calendar->get(UCAL_ZONE_OFFSET, status) + calendar->get(UCAL_DST_OFFSET, status))
        / 60000;
    if (U_FAILURE(status))
        return {};
    char text[64];
    int length = std::snprintf(
        text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
    // Milliseconds appear only when nonzero, so whole seconds print without a fraction.
    if (millisecond != 0)
        length += std::snprintf(
            text + length, sizeof text - static_cast<size_t>(length), ".%03d", millisecond);
    const int absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    // The sign and magnitude are written apart, so -330 prints "-05:30".
    std::snprintf(text + length, sizeof text - static_cast<size_t>(length), "%c%02d:%02d",
        offsetMinutes < 0 ? '-' : '+', absolute / 60, absolute % 60);
    return text;
}

} // namespace ambrel
