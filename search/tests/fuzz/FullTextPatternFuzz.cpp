// Any bytes, cut into terms at line breaks, give a full-text pattern that the real FTS5
// engine accepts with the index's tokenizer options; a syntax error aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "../FtsTable.h"
#include "search/SearchQuery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ambrel::testing::FtsTable table;
    static const bool filled = [] {
        table.insert("invoice 1.5 łódź", "zdjęcia 2024", "wifi");
        return true;
    }();
    (void)filled;

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    ambrel::SearchQuery query;
    std::size_t from = 0;
    while (from <= input.size()) {
        std::size_t to = input.find('\n', from);
        if (to == std::string_view::npos)
            to = input.size();
        query.terms.emplace_back(input.substr(from, to - from));
        from = to + 1;
    }
    const auto pattern = query.ftsPattern();
    if (!pattern)
        return 0;
    if (pattern->empty() || pattern->front() == ' ' || pattern->back() == ' '
        || pattern->find("  ") != std::string::npos)
        std::abort();
    if (!table.match(*pattern)) {
        std::fprintf(
            stderr, "rejected pattern %s: %s\n", pattern->c_str(), table.lastError().c_str());
        std::abort();
    }
    return 0;
}
