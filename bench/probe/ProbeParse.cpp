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
    for (const char c : text::sanitized(text)) {
        const auto byte = static_cast<unsigned char>(c);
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
    out += '"';
    return out;
}

// One JSON object, written member by member in order.
class JsonObject {
public:
    JsonObject& json(std::string_view key, std::string_view value)
    {
        if (m_text.size() > 1)
            m_text += ',';
        m_text += quoted(key);
        m_text += ':';
        m_text += value;
        return *this;
    }
    JsonObject& text(std::string_view key, std::string_view value)
    {
        return json(key, quoted(value));
    }
    JsonObject& integer(std::string_view key, std::int64_t value)
    {
        return json(key, std::to_string(value));
    }
    template<typename Value, typename Write>
    JsonObject& optional(std::string_view key, const std::optional<Value>& value, Write write)
    {
        return json(key, value ? write(*value) : std::string("null"));
    }

    std::string str() const { return m_text + '}'; }

private:
    std::string m_text = "{";
};

template<typename List, typename Write> std::string array(const List& list, Write write)
{
    std::string out = "[";
    for (const auto& element : list) {
        if (out.size() > 1)
            out += ',';
        out += write(element);
    }
    out += ']';
    return out;
}

std::string caseOnly(std::string_view name)
{
    return JsonObject().text("case", name).str();
}

std::string kindJson(const FileKind& kind)
{
    switch (kind.which()) {
    case FileKind::Case::category:
        return JsonObject()
            .text("case", "category")
            .text("category", kind.categoryValue().value_or(FileCategory::other).rawValue())
            .str();
    case FileKind::Case::fileExtension:
        return JsonObject()
            .text("case", "fileExtension")
            .text("extension", kind.extensionValue().value_or(""))
            .str();
    case FileKind::Case::screenshot:
        return caseOnly("screenshot");
    case FileKind::Case::screenRecording:
        return caseOnly("screenRecording");
    case FileKind::Case::installer:
        return caseOnly("installer");
    case FileKind::Case::word:
        return caseOnly("word");
    case FileKind::Case::spreadsheet:
        return caseOnly("spreadsheet");
    case FileKind::Case::presentation:
        return caseOnly("presentation");
    }
    return "null";
}

std::string amountJson(std::string_view name, std::int64_t count, DateUnit unit)
{
    return JsonObject().text("case", name).integer("count", count).text("unit", word(unit)).str();
}

std::string meaningJson(const DateFilter::Meaning& meaning)
{
    return std::visit(
        [](const auto& value) -> std::string {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, DateFilter::Today>)
                return caseOnly("today");
            else if constexpr (std::is_same_v<Case, DateFilter::Yesterday>)
                return caseOnly("yesterday");
            else if constexpr (std::is_same_v<Case, DateFilter::ThisWeek>)
                return caseOnly("thisWeek");
            else if constexpr (std::is_same_v<Case, DateFilter::SinceLastWeek>)
                return caseOnly("sinceLastWeek");
            else if constexpr (std::is_same_v<Case, DateFilter::ThisMonth>)
                return caseOnly("thisMonth");
            else if constexpr (std::is_same_v<Case, DateFilter::SinceLastMonth>)
                return caseOnly("sinceLastMonth");
            else if constexpr (std::is_same_v<Case, DateFilter::ThisYear>)
                return caseOnly("thisYear");
            else if constexpr (std::is_same_v<Case, DateFilter::Year>)
                return JsonObject().text("case", "year").integer("year", value.year).str();
            else if constexpr (std::is_same_v<Case, DateFilter::Month>)
                return JsonObject()
                    .text("case", "month")
                    .integer("month", value.month)
                    .integer("year", value.year)
                    .str();
            else if constexpr (std::is_same_v<Case, DateFilter::Last>)
                return amountJson("last", value.count, value.unit);
            else if constexpr (std::is_same_v<Case, DateFilter::Ago>)
                return amountJson("ago", value.count, value.unit);
            else if constexpr (std::is_same_v<Case, DateFilter::OlderThan>)
                return amountJson("olderThan", value.count, value.unit);
            else if constexpr (std::is_same_v<Case, DateFilter::NewerThan>)
                return amountJson("newerThan", value.count, value.unit);
            else
                return caseOnly("custom");
        },
        meaning);
}

std::string dateJson(const Calendar& calendar, const DateFilter& filter)
{
    const auto bound = [&](double instant) { return quoted(calendar.isoText(instant)); };
    return JsonObject()
        .optional("start", filter.start, bound)
        .optional("end", filter.end, bound)
        .text("label", filter.label)
        .json("meaning", meaningJson(filter.meaning))
        .str();
}

std::string sourceJson(const SourceFilter& source)
{
    switch (source.kind) {
    case SourceFilter::Case::known:
        return JsonObject().text("case", "known").text("id", source.value).str();
    case SourceFilter::Case::website:
        return JsonObject().text("case", "website").text("host", source.value).str();
    case SourceFilter::Case::anyDownload:
        break;
    }
    return caseOnly("anyDownload");
}

std::string deviceJson(const DeviceFilter& device)
{
    if (device.kind == DeviceFilter::Case::named)
        return JsonObject().text("case", "named").text("name", device.value).str();
    return caseOnly("anyCamera");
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
    return "";
}

std::string queryJson(const QueryParser& parser, double now, std::string_view input)
{
    const SearchQuery query = parser.parse(input);
    const Calendar& calendar = parser.calendar;
    const auto integer = [](std::int64_t value) { return std::to_string(value); };
    const auto number = [](double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", value);
        return std::string(text);
    };
    return JsonObject()
        .text("text", input)
        .text("now", calendar.isoText(now))
        .text("timeZone", calendar.timeZoneId())
        .text("firstWeekday", calendar.firstWeekday() == Weekday::sunday ? "sunday" : "monday")
        .json("terms", array(query.terms, quoted))
        .json("kinds", array(query.kinds, kindJson))
        .optional("date", query.date,
            [&](const DateFilter& filter) { return dateJson(calendar, filter); })
        .optional("minSize", query.minSize, integer)
        .optional("maxSize", query.maxSize, integer)
        .optional("source", query.source, sourceJson)
        .optional("device", query.device, deviceJson)
        .optional("minDuration", query.minDuration, number)
        .json("chips",
            array(query.chips(),
                [](const QueryChip& chip) {
                    return JsonObject()
                        .text("facet", facetName(chip.facet))
                        .text("label", chip.label)
                        .str();
                }))
        .optional("ftsPattern", query.ftsPattern(), quoted)
        .str();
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
    WallClock time;
    int consumed = -1;
    std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d%n", &time.year, &time.month, &time.day,
        &time.hour, &time.minute, &consumed);
    if (consumed >= 0 && static_cast<size_t>(consumed) == text.size())
        return time;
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

    // The user's calendar, with the zone and first weekday the arguments name instead.
    const Calendar user = Calendar::current().resolved();
    std::optional<Calendar> calendar = user;
    if (zone || firstWeekday) {
        calendar = Calendar::fixed(
            zone.value_or(user.timeZoneId()), firstWeekday.value_or(user.firstWeekday()));
    }
    if (!calendar) {
        std::fprintf(stderr, "ambrel-probe parse: unknown time zone \"%s\"\n",
            zone.value_or(user.timeZoneId()).c_str());
        return 2;
    }
    double now = QueryParser::systemNow();
    if (nowText) {
        const auto time = readWallClock(*nowText);
        const auto instant = time ? calendar->instant(*time) : std::nullopt;
        if (!instant) {
            std::fprintf(stderr,
                "ambrel-probe parse: \"%s\" is no local time in %s (use 2024-03-13T15:00)\n",
                nowText->c_str(), calendar->timeZoneId().c_str());
            return 2;
        }
        now = *instant;
    }
    const QueryParser parser(*calendar, [now] { return now; });
    std::printf("%s\n", queryJson(parser, now, *input).c_str());
    return 0;
}

const Registration registration(
    "parse", "\"TEXT\" [--now 2024-03-13T15:00] [--tz ZONE] [--first-weekday monday|sunday]", run);

} // namespace
} // namespace ambrel::probe
