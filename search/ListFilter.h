#pragma once
// The two quick menus above every file list, a date range and a size band, applied to a
// query just before it runs: the band tightens the size bounds, the range replaces or
// intersects the date window. The result is an ordinary query.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "search/SearchQuery.h"

namespace ambrel {

class QueryParser;

struct ListFilter {
    // Raw values are the case names. The windows come from QueryParser::dateFilter.
    enum class DateRange { today, pastWeek, pastMonth, pastYear, olderThanAYear };

    // Decimal byte bands that tile the sizes: each upper bound is one byte below the next
    // band's lower bound. Raw values are the case names.
    enum class SizeRange { under1MB, from1To10MB, from10To100MB, from100MBTo1GB, over1GB };

    std::optional<DateRange> date;
    std::optional<SizeRange> size;

    bool isEmpty() const { return !date && !size; }

    // The query with the band's bounds tightening its size bounds (the larger minimum, the
    // smaller maximum) and the range's window as its date, or intersected with its date. Its
    // other fields stay. Reads the parser's clock once when a date range is set.
    SearchQuery applied(const SearchQuery& query, const QueryParser& parser) const;

    bool operator==(const ListFilter&) const = default;
    // Per field, a presence flag and then the raw value.
    std::size_t hash() const;

    static std::span<const DateRange> allDateRanges();
    static std::span<const SizeRange> allSizeRanges();
    static std::string_view rawValue(DateRange range);
    static std::string_view rawValue(SizeRange range);
    // Exact, case-sensitive match against the raw values; anything else gives nothing.
    static std::optional<DateRange> dateRange(std::string_view raw);
    static std::optional<SizeRange> sizeRange(std::string_view raw);

    // The band's bounds in bytes, both inclusive; absent where the band is open.
    static std::optional<std::int64_t> minBytes(SizeRange range);
    static std::optional<std::int64_t> maxBytes(SizeRange range);
};

} // namespace ambrel

template<> struct std::hash<ambrel::ListFilter> {
    std::size_t operator()(const ambrel::ListFilter& filter) const { return filter.hash(); }
};
