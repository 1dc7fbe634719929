/*
 * Converts the quick-menu ranges to and from their raw names, and converts size bands to byte
 * bounds. Each lookup table is indexed by the enum's underlying value, so every table has to list
 * its entries in the same order as the enum declaration.
 */
#include "search/ListFilter.h"

#include <algorithm>
#include <array>

#include "core/Hasher.h"

namespace ambrel {

namespace {

// rawValue indexes the name table by enum value, and fromName maps a name's position back into
// this table, so both tables must keep the enum's declaration order.
constexpr std::array<ListFilter::DateRange, 5> dateRanges {ListFilter::DateRange::today,
    ListFilter::DateRange::pastWeek, ListFilter::DateRange::pastMonth,
    ListFilter::DateRange::pastYear, ListFilter::DateRange::olderThanAYear};

constexpr std::array<std::string_view, 5> dateRangeNames {
    "today", "pastWeek", "pastMonth", "pastYear", "olderThanAYear"};

// Kept in the same order as sizeRangeNames and bandStarts; minBytes and maxBytes both index
// bandStarts by the enum value.
constexpr std::array<ListFilter::SizeRange, 5> sizeRanges {ListFilter::SizeRange::under1MB,
    ListFilter::SizeRange::from1To10MB, ListFilter::SizeRange::from10To100MB,
    ListFilter::SizeRange::from100MBTo1GB, ListFilter::SizeRange::over1GB};

constexpr std::array<std::string_view, 5> sizeRangeNames {
    "under1MB", "from1To10MB", "from10To100MB", "from100MBTo1GB", "over1GB"};

// The lower bound of each band; a band ends one byte below the next band's lower bound.
constexpr std::array<std::int64_t, 5> bandStarts {
    0, 1'000'000, 10'000'000, 100'000'000, 1'000'000'000};

// A linear, exact and case-sensitive search. The position of the name that matches picks the range
// at the same position, and a raw value that matches no name gives none.
template<typename Range, std::size_t N>
std::optional<Range> fromName(const std::array<std::string_view, N>& names,
    const std::array<Range, N>& ranges, std::string_view raw)
{
    const auto found = std::find(names.begin(), names.end(), raw);
    if (found == names.end())
        return std::nullopt;
    return ranges[static_cast<std::size_t>(found - names.begin())];
}

} // namespace

std::size_t ListFilter::hash() const
{
    Hasher hasher;
    // Each presence flag goes in before its value, so the hash keeps "date set, size absent" apart
    // from "date absent, size set".
    hasher.add(date.has_value());
    if (date)
        hasher.add(rawValue(*date));
    hasher.add(size.has_value());
    if (size)
        hasher.add(rawValue(*size));
    return hasher.result();
}

std::span<const ListFilter::DateRange> ListFilter::allDateRanges()
{
    return dateRanges;
}

std::span<const ListFilter::SizeRange> ListFilter::allSizeRanges()
{
    return sizeRanges;
}

std::string_view ListFilter::rawValue(DateRange range)
{
    return dateRangeNames[static_cast<std::size_t>(range)];
}

std::string_view ListFilter::rawValue(SizeRange range)
{
    return sizeRangeNames[static_cast<std::size_t>(range)];
}

std::optional<ListFilter::DateRange> ListFilter::dateRange(std::string_view raw)
{
    return fromName(dateRangeNames, dateRanges, raw);
}

std::optional<ListFilter::SizeRange> ListFilter::sizeRange(std::string_view raw)
{
    return fromName(sizeRangeNames, sizeRanges, raw);
}

std::optional<std::int64_t> ListFilter::minBytes(SizeRange range)
{
    // The first band starts at zero bytes, so it has no lower limit.
    if (range == SizeRange::under1MB)
        return std::nullopt;
    return bandStarts[static_cast<std::size_t>(range)];
}

std::optional<std::int64_t> ListFilter::maxBytes(SizeRange range)
{
    if (range == SizeRange::over1GB)
        return std::nullopt;
    // For from1To10MB the index is 1; the next band starts at 10,000,000, so the upper bound is
    // 9,999,999.
    return bandStarts[static_cast<std::size_t>(range) + 1] - 1;
}

} // namespace ambrel
