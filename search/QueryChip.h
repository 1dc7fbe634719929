#pragma once
// A facet of a query with the English text its chip shows ("Images", "≥ 10 MB", "“tax”").
// The facet is also the chip's identity in lists.

#include <cstddef>
#include <string>

#include "search/QueryFacet.h"

namespace ambrel {

struct QueryChip {
    QueryFacet facet;
    std::string label;

    // Both fields; labels by canonical equivalence.
    bool operator==(const QueryChip& other) const;
    std::size_t hash() const;
};

} // namespace ambrel

template<> struct std::hash<ambrel::QueryChip> {
    std::size_t operator()(const ambrel::QueryChip& chip) const { return chip.hash(); }
};
