#pragma once
// What the clean-up analyzer proposes: at most one card per kind, in kind order, none empty, and
// no path in two cards.

#include "index/tidy/CleanupCard.h"

#include <optional>
#include <vector>

namespace ambrel {

struct CleanupReport {
    std::vector<CleanupCard> cards;

    // The bytes all cards would free.
    std::int64_t totalBytes() const;
    // The items of the first card of `kind`; none (not an empty list) when there is no such card.
    std::optional<std::vector<CleanupItem>> cardItems(CleanupCard::Kind kind) const;

    friend bool operator==(const CleanupReport&, const CleanupReport&) = default;
};

} // namespace ambrel
