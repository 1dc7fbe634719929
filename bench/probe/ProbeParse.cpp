// ambrel-probe parse "TEXT" [--now 2024-03-13T15:00] [--tz ZONE] [--first-weekday monday|sunday]
// Parses a typed search as the application does and prints the query as one JSON object:
// terms, kinds, date window (bounds as local ISO-8601 with their offset), size bounds, source,
// device, minimum duration, chips in order and the full-text pattern.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "bench/probe/Probe.h"
#include "search/QueryChip.h"
#include "search/QueryParser.h"
#include "search/Text.h"

namespace ambrel::probe {
namespace {

// A JSON string literal of UTF-8 text (invalid bytes become U+FFFD).
std::string quoted(std::string_view text)
{
    std::string out = "\"";
    // Sanitising first means every byte escaped or copied belongs to valid UTF-8; bytes of 0x80
    // and above are copied raw, which JSON allows.
    for (const char c : text::sanitized(text)) {
        const auto byte = static_cast<unsigned char>(c);
        // Besides control characters, the quote and the backslash are the only characters JSON
        // requires to be escaped.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

template<typename Value, typename Write>
std::string optional(const std::optional<Value>& value, Write write)
{
    // An empty optional becomes JSON null, so every key is still written and the object's shape
    // stays fixed.
    return value ? write(*value) : "null";
}

std::string number(double value)
{
    char text[64];
    // %.17g prints enough digits for the double to read back exactly; 0.1, for example, prints as
    // 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string kindJson(const FileKind& kind)
{
    switch (kind.which()) {
    case FileKind::Case::category:
        // A category case that has no value is written as "other", and an extension case with no
        // value as an empty string, instead of failing.
        return R"({"case":"category","category":)"
            + quoted(kind.categoryValue().value_or(FileCategory::other).rawValue()) + "}";
    case FileKind::Case::fileExtension:
        return R"({"case":"fileExtension","extension":)"
            + quoted(kind.extensionValue().value_or("")) + "}";
    case FileKind::Case::screenshot:
        return R"({"case":"screenshot"})";
    case FileKind::Case::screenRecording:
        return R"({"case":"screenRecording"})";
    case FileKind::Case::installer:
        return R"({"case":"installer"})";
    case FileKind::Case::word:
        return R"({"case":"word"})";
    case FileKind::Case::spreadsheet:
        return R"({"case":"spreadsheet"})";
    case FileKind::Case::presentation:
        return R"({"case":"presentation"})";
    }
    // Returned only for a value outside the cases listed above.
    return "null";
}

// Shared by last, ago, olderThan and newerThan; amountJson("last", 3, unit) gives
// {"case":"last","count":3,"unit":…} with the unit's word as a string.
std::string amountJson(const char* name, std::int64_t count, DateUnit unit)
{
    return std::string(R"({"case":")") + name + R"(","count":)" + std::to_string(count)
        + R"(,"unit":)" + quoted(word(unit)) + "}";
}

std::string meaningJson(const DateFilter::Meaning& meaning)
{
    // The if-constexpr chain picks one branch for each variant alternative at compile time; any
    // alternative not named in it, including a custom one, falls through to "custom".
    return std::visit(
        [](const auto& value) -> std::string {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, DateFilter::Today>)
                return R"({"case":"today"})";
            else if constexpr (std::is_same_v<Case, DateFilter::Yesterday>)
                return R"({"case":"yesterday"})";
            else if constexpr (std::is_same_v<Case, DateFilter::ThisWeek>)
                return R"({"case":"thisWeek"})";
            else if constexpr (std::is_same_v<Case, DateFilter::SinceLastWeek>)
                return R"({"case":"sinceLastWeek"})";
            else if constexpr (std::is_same_v<Case, DateFilter::ThisMonth>)
                return R"({"case":"thisMonth"})";
            else if constexpr (std::is_same_v<Case, DateFilter::SinceLastMonth>)
                return R"({"case":"sinceLastMonth"})";
            else if constexpr (std::is_same_v<Case, DateFilter::ThisYear>)
                return R"({"case":"thisYear"})";
            else if constexpr (std::is_same_v<Case, DateFilter::Year>)
                return R"({"case":"year","year":)" + std::to_string(value.year) + "}";
            else if constexpr (std::is_same_v<Case, DateFilter::Month>)
                return R"({"case":"month","month":)" + std::to_string(value.month) + R"(,"year":)"
                    + std::to_string(value.year) + "}";
            else if constexpr (std::is_same_v<Case, DateFilter::Last>)
                return amountJson("last", value.count, value.unit);
            else if constexpr (std::is_same_v<Case, DateFilter::Ago>)
                return amountJson("ago", value.count, value.unit);
            else if constexpr (std::is_same_v<Case, DateFilter::OlderThan>)
                return amountJson("olderThan", value.count, value.unit);
            else if constexpr (std::is_same_v<Case, DateFilter::NewerThan>)
                return amountJson("newerThan", value.count, value.unit);
            else
                return R"({"case":"custom"})";
        },
        meaning);
}

std::string dateJson(const Calendar& calendar, const DateFilter& filter)
{
    // Bounds are written in the chosen calendar's zone with their offset; a missing bound becomes
    // null, which marks an open side of the window.
    const auto bound = [&](double instant) { return quoted(calendar.isoText(instant)); };
    return R"({"start":)" + optional(filter.start, bound) + R"(,"end":)"
        + optional(filter.end, bound) + R"(,"label":)" + quoted(filter.label) + R"(,"meaning":)"
        + meaningJson(filter.meaning) + "}";
}

std::string sourceJson(const SourceFilter& source)
{
    switch (source.kind) {
    case SourceFilter::Case::known:
        return R"({"case":"known","id":)" + quoted(source.value) + "}";
    case SourceFilter::Case::website:
        return R"({"case":"website","host":)" + quoted(source.value) + "}";
    case SourceFilter::Case::anyDownload:
        // anyDownload ignores `value` and uses the shared return below.
        break;
    }
    return R"({"case":"anyDownload"})";
}

std::string deviceJson(const DeviceFilter& device)
{
    // Any kind other than named is reported as anyCamera.
    if (device.kind == DeviceFilter::Case::named)
        return R"({"case":"named","name":)" + quoted(device.value) + "}";
    return R"({"case":"anyCamera"})";
}

std::string_view facetName(const QueryFacet& facet)
{
    switch (facet.which) {
    case QueryFacet::Case::kind:
        return "kind";
    case QueryFacet::Case::date:
        return "date";
    case QueryFacet::Case::minSize:
        return "minSize";
    case QueryFacet::Case::maxSize:
        return "maxSize";
    case QueryFacet::Case::source:
        return "source";
    case QueryFacet::Case::device:
        return "device";
    case QueryFacet::Case::minDuration:
        return "minDuration";
    case QueryFacet::Case::term:
        return "term";
    }
    // Returned only for a facet outside the listed cases.
    return "";
}

std::string queryJson(const QueryParser& parser, double now, std::string_view input)
{
    // The calendar is taken from the parser, so the printed now, zone and first weekday are
    // exactly the ones the parse used.
    const SearchQuery query = parser.parse(input);
    const Calendar& calendar = parser.calendar;
    std::string out = "{";
    out += R"("text":)" + quoted(input);
    out += R"(,"now":)" + quoted(calendar.isoText(now));
    out += R"(,"timeZone":)" + quoted(calendar.timeZoneId());
    out += R"(,"firstWeekday":)"
        + quoted(calendar.firstWeekday() == Weekday::sunday ? "sunday" : "monday");
    out += R"(,"terms":[)";
    for (size_t index = 0; index < query.terms.size(); ++index)
        out += (index ? "," : "") + quoted(query.terms[index]);
    out += R"(],"kinds":[)";
    for (size_t index = 0; index < query.kinds.size(); ++index)
        out += (index ? "," : "") + kindJson(query.kinds[index]);
    out += R"(],"date":)" + optional(query.date, [&](const DateFilter& filter) {
        return dateJson(calendar, filter);
    });
    // Sizes are written as exact integers; minDuration goes through number so fractional seconds
    // are kept.
    const auto integer = [](std::int64_t value) { return std::to_string(value); };
    out += R"(,"minSize":)" + optional(query.minSize, integer);
    out += R"(,"maxSize":)" + optional(query.maxSize, integer);
    out += R"(,"source":)" + optional(query.source, sourceJson);
    out += R"(,"device":)" + optional(query.device, deviceJson);
    out += R"(,"minDuration":)" + optional(query.minDuration, number);
    out += R"(,"chips":[)";
    // Chips are listed in the order the query gives them, each with its facet name and label.
    const auto chips = query.chips();
    for (size_t index = 0; index < chips.size(); ++index) {
        out += std::string(index ? "," : "") + R"({"facet":)"
            + quoted(facetName(chips[index].facet)) + R"(,"label":)" + quoted(chips[index].label)
            + "}";
    }
    out += R"(],"ftsPattern":)"
        + optional(query.ftsPattern(), [](const std::string& pattern) { return quoted(pattern); });
    return out + "}";
}

int usage()
{
    std::fprintf(stderr,
        "usage: ambrel-probe parse \"TEXT\" [--now 2024-03-13T15:00] "
        "[--tz ZONE] [--first-weekday monday|sunday]\n");
    return 2;
}

// "2024-03-13T15:00" or "2024-03-13T15:00:30", a local time; nothing else.
std::optional<WallClock> readWallClock(const std::string& text)
{
    // The first format does not set the seconds, so they keep WallClock's default.
    WallClock time;
    // %n stores a value only if everything before it matched; requiring it to equal the length
    // rejects trailing text. "2024-03-13T15:00:30" stops at 16 of its 19 characters here and then
    // matches the second format.
    int consumed = -1;
    std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d%n", &time.year, &time.month, &time.day,
        &time.hour, &time.minute, &consumed);
    if (consumed >= 0 && static_cast<size_t>(consumed) == text.size())
        return time;
    // Reset so that a count left by the first attempt cannot be taken for a match of the second.
    consumed = -1;
    std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &time.year, &time.month, &time.day,
        &time.hour, &time.minute, &time.second, &consumed);
    if (consumed >= 0 && static_cast<size_t>(consumed) == text.size())
        return time;
    return std::nullopt;
}

int run(std::span<char*> args)
{
    std::optional<std::string> input;
    std::optional<std::string> nowText;
    std::optional<std::string> zone;
    std::optional<Weekday> firstWeekday;
    // The first argument that is not an option becomes the text; a second such argument, an
    // unknown option or an option without a value leads to usage and exit 2.
    for (size_t index = 0; index < args.size(); ++index) {
        const std::string_view arg = args[index];
        const bool hasValue = index + 1 < args.size();
        if (arg == "--now" && hasValue) {
            nowText = args[++index];
        } else if (arg == "--tz" && hasValue) {
            zone = args[++index];
        } else if (arg == "--first-weekday" && hasValue) {
            const std::string_view day = args[++index];
            if (day == "monday")
                firstWeekday = Weekday::monday;
            else if (day == "sunday")
                firstWeekday = Weekday::sunday;
            else
                return usage();
        } else if (!arg.starts_with("--") && !input) {
            input = std::string(arg);
        } else {
            return usage();
        }
    }
    if (!input)
        return usage();

    // The user's zone and first weekday are the defaults, and each can be overridden on its own.
    const Calendar user = Calendar::current().resolved();
    const auto calendar = Calendar::fixed(
        zone.value_or(user.timeZoneId()), firstWeekday.value_or(user.firstWeekday()));
    // An empty calendar is reported as an unknown zone.
    if (!calendar) {
        std::fprintf(
            stderr, "ambrel-probe parse: unknown time zone \"%s\"\n", zone.value_or("").c_str());
        return 2;
    }
    double now = QueryParser::systemNow();
    if (nowText) {
        const auto time = readWallClock(*nowText);
        // Fails when the text does not fit either form or the calendar gives no instant for that
        // wall-clock time in the zone.
        const auto instant = time ? calendar->instant(*time) : std::nullopt;
        if (!instant) {
            std::fprintf(stderr,
                "ambrel-probe parse: \"%s\" is no local time in %s (use 2024-03-13T15:00)\n",
                nowText->c_str(), calendar->timeZoneId().c_str());
            return 2;
        }
        now = *instant;
    }
    // The parser's clock always returns this fixed instant, so relative words in the text resolve
    // against the same now that is printed.
    const QueryParser parser(*calendar, [now] { return now; });
    std::printf("%s\n", queryJson(parser, now, *input).c_str());
    return 0;
}

// A static object; its constructor adds "parse" to the registry before main runs.
const Registration registration(
    "parse", "\"TEXT\" [--now 2024-03-13T15:00] [--tz ZONE] [--first-weekday monday|sunday]", run);

} // namespace
} // namespace ambrel::probe
