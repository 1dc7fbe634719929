// Any bytes parse without a crash or a sanitizer report, and the query keeps the parser's
// promises: terms are non-empty, valid UTF-8 and never repeated, no minimum duration is set,
// and a date window never ends before it starts. The first byte picks the time zone and the
// first weekday, so the date code runs in zones whose clocks skip or repeat midnight too.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "search/QueryParser.h"
#include "search/Text.h"

namespace {

const ambrel::QueryParser& parserFor(uint8_t selector)
{
    static const auto parsers = [] {
        constexpr std::array zones {"UTC", "Europe/Warsaw", "America/New_York", "America/Havana"};
        std::vector<ambrel::QueryParser> all;
        for (const char* zone : zones) {
            for (const auto weekday : {ambrel::Weekday::monday, ambrel::Weekday::sunday}) {
                const auto calendar = ambrel::Calendar::fixed(zone, weekday);
                if (!calendar)
                    std::abort();
                // Wednesday 13 March 2024, 15:00 UTC.
                all.emplace_back(*calendar, [] { return 1'710'342'000.0; });
            }
        }
        return all;
    }();
    return parsers[selector % parsers.size()];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t selector = size > 0 ? data[0] : 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const ambrel::SearchQuery query = parserFor(selector).parse(input);

    std::set<std::string> seen;
    for (const std::string& term : query.terms) {
        if (term.empty() || ambrel::text::sanitized(term) != term)
            std::abort();
        if (!seen.insert(ambrel::text::canonicalForm(term)).second)
            std::abort();
    }
    if (query.minDuration)
        std::abort();
    if (query.date && query.date->start && query.date->end && *query.date->end < *query.date->start)
        std::abort();
    if (query.minSize && *query.minSize < 0)
        std::abort();
    return 0;
}
