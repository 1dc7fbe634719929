#pragma once
// The unit words of sizes and amounts of time. Both look-ups take a word in its vocabulary
// form (text::foldedForVocabulary) and are fixed comparisons against short literal words.

#include <cstdint>
#include <optional>
#include <string_view>

#include "search/DateUnit.h"

namespace ambrel {

// The decimal byte multiplier a size word names ("kb" → 1,000, "gib" → 1,000,000,000; binary
// names are decimal too), or none. Exact words are tried first, then the prefixes bajt, kilo,
// mega, giga and tera in this order ("kilobajty" → 1,000, "megapixel" → 1,000,000).
std::optional<std::int64_t> sizeMultiplier(std::string_view folded);

// The unit a time word names ("d" → day, "mo" → month, "lat" → year), or none. Exact words only.
std::optional<DateUnit> timeUnit(std::string_view folded);

} // namespace ambrel
