// The display vocabulary's texts of time: durations, relative dates, month titles, the titles
// of date windows and the reasons of clean-up items.

#include "app/model/text/DisplayText.h"

#include "search/QueryParser.h"

#include <QLocale>

#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace ambrel {

namespace {

constexpr double millisecondsPerSecond = 1000.0;

// ICU places instants within about ±2.8 million years; a relative date or a formatted month
// is only computed for instants inside a margin of that.
bool isPlaceable(double instant)
{
    constexpr double limit = 8.0e13; // seconds, about 2.5 million years
    return std::isfinite(instant) && std::fabs(instant) < limit;
}

// A whole number of units held in a double, grouped as the locale writes counts: NaN as 0,
// infinities as "∞", values beyond a machine integer with every digit written out.
QString wholeNumberText(double value)
{
    if (std::isnan(value))
        return countNumberText(0);
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-\u221e") : QStringLiteral("\u221e");
    constexpr double integerLimit = 9.0e18;
    if (std::fabs(value) < integerLimit)
        return countNumberText(static_cast<std::int64_t>(value));
    return QLocale().toString(value, 'f', 0);
}

// The user's locale for ICU's date formats, with the Gregorian calendar the date windows use.
icu::Locale formatLocale()
{
    const QLocale locale;
    QString name = locale.name();
    if (locale.language() == QLocale::C)
        name = QStringLiteral("en_US_POSIX");
    icu::Locale icuLocale(name.toLatin1().constData());
    UErrorCode status = U_ZERO_ERROR;
    icuLocale.setKeywordValue("calendar", "gregorian", status);
    return icuLocale;
}

std::unique_ptr<icu::TimeZone> zoneOf(const Calendar& calendar)
{
    const std::string id = calendar.timeZoneId();
    return std::unique_ptr<icu::TimeZone>(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id)));
}

// A date format for the locale's best pattern of an ICU skeleton ("MMMMy"). Building one
// costs milliseconds (a pattern generator, the locale's symbols), so one is kept per locale and
// skeleton and each call gets its own copy: a list of reasons would otherwise stall its screen.
std::unique_ptr<icu::SimpleDateFormat> dateFormat(const icu::Locale& locale, const char* skeleton)
{
    static std::mutex mutex;
    static std::map<std::pair<std::string, std::string>, std::unique_ptr<icu::SimpleDateFormat>>
        formats;
    const std::pair<std::string, std::string> key {locale.getName(), skeleton};
    const std::lock_guard lock(mutex);
    auto found = formats.find(key);
    if (found == formats.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_FAILURE(status) || !generator)
            return nullptr;
        const icu::UnicodeString pattern = generator->getBestPattern(skeleton, status);
        auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_FAILURE(status))
            return nullptr;
        found = formats.emplace(key, std::move(format)).first;
    }
    return std::unique_ptr<icu::SimpleDateFormat>(found->second->clone());
}

// `instant` in `zone`, written with the locale's best pattern for an ICU skeleton. Empty
// when ICU cannot format it.
QString formattedInstant(
    double instant, const char* skeleton, const icu::TimeZone& zone, bool capitalized)
{
    if (!isPlaceable(instant))
        return {};
    const icu::Locale locale = formatLocale();
    const std::unique_ptr<icu::SimpleDateFormat> format = dateFormat(locale, skeleton);
    if (!format)
        return {};
    format->setTimeZone(zone);
    icu::UnicodeString text;
    format->format(instant * millisecondsPerSecond, text);
    if (capitalized)
        text.toTitle(nullptr, locale);
    std::string utf8;
    text.toUTF8String(utf8);
    return QString::fromStdString(utf8);
}

QString monthYearText(double instant, const Calendar& calendar)
{
    return formattedInstant(instant, "MMMMy", *zoneOf(calendar), false);
}

enum class RelativeUnit { year, month, week, day, hour, minute, second };

// English unit words: singular and plural.
struct UnitWords {
    const char* one;
    const char* many;
};

constexpr std::array<UnitWords, 7> relativeUnitWords {{
    {"year", "years"},
    {"month", "months"},
    {"week", "weeks"},
    {"day", "days"},
    {"hour", "hours"},
    {"minute", "minutes"},
    {"second", "seconds"},
}};

// The size of a count, also of the most negative one.
std::uint64_t magnitudeOf(std::int64_t count)
{
    return count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
}

// "3 weeks ago" for a past amount, "in 3 weeks" for a future one and for zero.
QString relativeText(bool past, std::uint64_t magnitude, RelativeUnit unit)
{
    const UnitWords& words = relativeUnitWords[static_cast<std::size_t>(unit)];
    const QString number = QLocale().toString(static_cast<qulonglong>(magnitude));
    const QString amount
        = number + QLatin1Char(' ') + QLatin1String(magnitude == 1 ? words.one : words.many);
    return past ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
}

QString relativeText(std::int64_t offset, RelativeUnit unit)
{
    return relativeText(offset < 0, magnitudeOf(offset), unit);
}

RelativeUnit relativeUnit(DateUnit unit)
{
    switch (unit) {
    case DateUnit::day:
        return RelativeUnit::day;
    case DateUnit::week:
        return RelativeUnit::week;
    case DateUnit::month:
        return RelativeUnit::month;
    case DateUnit::year:
        break;
    }
    return RelativeUnit::year;
}

// The title of a window of `count` days, weeks, months or years: the phrase for a single
// unit ("Past week") or the counted one ("Last %lld weeks"); the tables are in unit order.
QString countedWindowTitle(std::int64_t count, DateUnit unit,
    const std::array<const char*, 4>& single, const std::array<const char*, 4>& counted)
{
    const auto index = static_cast<std::size_t>(unit);
    if (count == 1)
        return localized(single[index]);
    return localizedWithCount(counted[index], count);
}

// In DateUnit's order: day, week, month, year.
constexpr std::array<const char*, 4> pastTitles {
    "Past day", "Past week", "Past month", "Past year"};
constexpr std::array<const char*, 4> lastTitles {
    "Last %lld days", "Last %lld weeks", "Last %lld months", "Last %lld years"};
constexpr std::array<const char*, 4> olderThanOneTitles {
    "Older than a day", "Older than a week", "Older than a month", "Older than a year"};
constexpr std::array<const char*, 4> olderThanTitles {"Older than %lld days",
    "Older than %lld weeks", "Older than %lld months", "Older than %lld years"};
constexpr std::array<const char*, 4> newerThanOneTitles {
    "Newer than a day", "Newer than a week", "Newer than a month", "Newer than a year"};
constexpr std::array<const char*, 4> newerThanTitles {"Newer than %lld days",
    "Newer than %lld weeks", "Newer than %lld months", "Newer than %lld years"};

} // namespace

QString durationText(double seconds)
{
    constexpr double secondsPerMinute = 60;
    constexpr double secondsPerHour = 3600;
    if (std::isnan(seconds))
        seconds = 0;
    // Hours from the first whole hour on, so that 59 min 40 s reads as "1 hr", not "60 min".
    const double minutes = std::round(seconds / secondsPerMinute);
    if (std::fabs(minutes) < secondsPerHour / secondsPerMinute)
        return wholeNumberText(minutes) + QStringLiteral(" min");
    return wholeNumberText(std::round(seconds / secondsPerHour)) + QStringLiteral(" hr");
}

QString minimumDurationText(double seconds)
{
    return localizedWithNumber("\u2265 %lld min", wholeNumberText(std::trunc(seconds / 60)));
}

std::optional<QString> durationHint(FileCategory category, double seconds)
{
    if (!(std::isfinite(seconds) && seconds >= 60))
        return std::nullopt;
    if (category == FileCategory::videos)
        return localizedWithText("%@ to watch", durationText(seconds));
    if (category == FileCategory::music)
        return localizedWithText("%@ to listen", durationText(seconds));
    return std::nullopt;
}

QString relativeDateText(double date, double now, const Calendar& calendar)
{
    if (!isPlaceable(date) || !isPlaceable(now))
        return relativeText(0, RelativeUnit::second);
    struct Step {
        UCalendarDateFields field;
        RelativeUnit unit;
    };
    static constexpr std::array<Step, 7> steps {{
        {UCAL_YEAR, RelativeUnit::year},
        {UCAL_MONTH, RelativeUnit::month},
        {UCAL_WEEK_OF_YEAR, RelativeUnit::week},
        {UCAL_DATE, RelativeUnit::day},
        {UCAL_HOUR_OF_DAY, RelativeUnit::hour},
        {UCAL_MINUTE, RelativeUnit::minute},
        {UCAL_SECOND, RelativeUnit::second},
    }};
    // The calendar steps from now towards the date one field at a time, largest first, and
    // the first field that moves names the distance: 45 days back is "1 month ago".
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar stepper(zoneOf(calendar).release(), status);
    stepper.setTime(now * millisecondsPerSecond, status);
    const UDate target = date * millisecondsPerSecond;
    for (const Step& step : steps) {
        const std::int32_t difference = stepper.fieldDifference(target, step.field, status);
        if (U_FAILURE(status))
            return relativeText(static_cast<std::int64_t>(date - now), RelativeUnit::second);
        if (difference != 0)
            return relativeText(difference, step.unit);
    }
    return relativeText(0, RelativeUnit::second);
}

QString monthYearTitle(int month, int year)
{
    const auto utc = Calendar::fixed("UTC", Weekday::monday);
    const std::optional<double> start = utc ? utc->startOfMonth(year, month) : std::nullopt;
    if (start && isPlaceable(*start))
        return formattedInstant(*start, "LLLLyyyy", *icu::TimeZone::getGMT(), true);
    return formattedInstant(
        QueryParser::systemNow(), "LLLLyyyy", *zoneOf(Calendar::current()), true);
}

QString localizedTitle(const DateFilter& filter)
{
    return std::visit(
        [&filter](const auto& meaning) -> QString {
            using Meaning = std::decay_t<decltype(meaning)>;
            if constexpr (std::is_same_v<Meaning, DateFilter::Year>)
                return QString::number(meaning.year);
            else if constexpr (std::is_same_v<Meaning, DateFilter::Month>)
                return monthYearTitle(meaning.month, meaning.year);
            else if constexpr (std::is_same_v<Meaning, DateFilter::Last>)
                return countedWindowTitle(meaning.count, meaning.unit, pastTitles, lastTitles);
            else if constexpr (std::is_same_v<Meaning, DateFilter::Ago>)
                // A count of units back: its negation, which for the most negative count
                // exists only as a magnitude.
                return relativeText(
                    meaning.count > 0, magnitudeOf(meaning.count), relativeUnit(meaning.unit));
            else if constexpr (std::is_same_v<Meaning, DateFilter::OlderThan>)
                return countedWindowTitle(
                    meaning.count, meaning.unit, olderThanOneTitles, olderThanTitles);
            else if constexpr (std::is_same_v<Meaning, DateFilter::NewerThan>)
                return countedWindowTitle(
                    meaning.count, meaning.unit, newerThanOneTitles, newerThanTitles);
            else if constexpr (std::is_same_v<Meaning, DateFilter::Today>)
                return localized("Today");
            else if constexpr (std::is_same_v<Meaning, DateFilter::Yesterday>)
                return localized("Yesterday");
            else if constexpr (std::is_same_v<Meaning, DateFilter::ThisWeek>)
                return localized("This week");
            else if constexpr (std::is_same_v<Meaning, DateFilter::SinceLastWeek>)
                return localized("Since last week");
            else if constexpr (std::is_same_v<Meaning, DateFilter::ThisMonth>)
                return localized("This month");
            else if constexpr (std::is_same_v<Meaning, DateFilter::SinceLastMonth>)
                return localized("Since last month");
            else if constexpr (std::is_same_v<Meaning, DateFilter::ThisYear>)
                return localized("This year");
            else
                return QString::fromStdString(filter.label);
        },
        filter.meaning);
}

QString reasonLabel(const CleanupItem::Reason& reason)
{
    return reasonLabel(reason, QueryParser::systemNow(), Calendar::current());
}

QString reasonLabel(const CleanupItem::Reason& reason, double now, const Calendar& calendar)
{
    using Case = CleanupItem::Reason::Case;
    switch (reason.kind) {
    case Case::installed:
        return localizedWithText("%@ is installed", QString::fromStdString(reason.app));
    case Case::downloaded:
        return localizedWithText("Downloaded %@", relativeDateText(reason.date, now, calendar));
    case Case::taken:
        return localizedWithText("Taken %@", relativeDateText(reason.date, now, calendar));
    case Case::recorded:
        return localizedWithText("Recorded in %@", monthYearText(reason.date, calendar));
    case Case::lastOpened:
        return localizedWithText("Last opened %@", relativeDateText(reason.date, now, calendar));
    case Case::neverOpened:
        return localizedWithText(
            "Never opened, downloaded %@", relativeDateText(reason.date, now, calendar));
    case Case::neverOpenedApp:
        break;
    }
    return localized("Never opened");
}

} // namespace ambrel
