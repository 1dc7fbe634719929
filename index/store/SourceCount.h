#pragma once
// One group of downloaded files: by source id, or by website host as well.

#include "search/SourceFilter.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ambrel {

struct SourceCount {
    std::string source; // a known-source id or "web"
    std::optional<std::string> host; // set only when grouped by host
    std::int64_t count = 0;
    std::int64_t bytes = 0;
    double latest = 0; // newest effective date in the group, seconds since 1970

    // The filter that selects exactly this group: `website` for a web group with a host,
    // otherwise `known` with the source id.
    SourceFilter key() const;
    // The host when present, otherwise the source's display name.
    std::string title() const;

    friend bool operator==(const SourceCount&, const SourceCount&) = default;
};

} // namespace ambrel

template<> struct std::hash<ambrel::SourceCount> {
    std::size_t operator()(const ambrel::SourceCount& count) const noexcept;
};
