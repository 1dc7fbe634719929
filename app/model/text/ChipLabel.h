#pragma once

// ChipLabel: one understood part of a search as the browser shows it above the results, with
// the facet that removing the chip takes out of the search. The facet is its identity.

#include "search/QueryChip.h"
#include "search/QueryFacet.h"
#include "search/SearchQuery.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace ambrel {

struct ChipLabel {
    QueryFacet facet;
    QString label; // localized

    // The label of `chip` as the user reads it, from the values of `query` it came from; a
    // date, source or device chip whose query lacks that field keeps the chip's own label.
    static ChipLabel make(const QueryChip& chip, const SearchQuery& query);

    const QueryFacet& id() const { return facet; }

    bool operator==(const ChipLabel&) const = default;
    std::size_t hash() const;
};

// The chips of a query in their fixed order (kinds, date, minimum and maximum size, source,
// device, minimum duration, then the terms); empty for the empty query.
std::vector<ChipLabel> chipLabels(const SearchQuery& query);

} // namespace ambrel

template<> struct std::hash<ambrel::ChipLabel> {
    std::size_t operator()(const ambrel::ChipLabel& chip) const { return chip.hash(); }
};
