#pragma once
// One card of the clean-up report: the files one rule proposes, in the rule's order.

#include "index/tidy/CleanupItem.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace ambrel {

struct CleanupCard {
    // The rules, in the order they run; an earlier card keeps a path a later rule also claims.
    enum class Kind : std::uint8_t { installers, screenshots, videos, downloads, apps };

    static const std::array<Kind, 5>& allKinds();
    static std::string_view rawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(std::string_view raw);

    Kind kind = Kind::installers;
    std::vector<CleanupItem> items; // never empty in a report

    Kind id() const { return kind; }
    // The sum of the items' sizes.
    std::int64_t totalBytes() const;

    friend bool operator==(const CleanupCard&, const CleanupCard&) = default;
};

} // namespace ambrel

template<> struct std::hash<ambrel::CleanupCard> {
    std::size_t operator()(const ambrel::CleanupCard& card) const noexcept;
};
