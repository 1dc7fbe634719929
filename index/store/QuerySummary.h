#pragma once
// How many files and bytes a search covers, with a few of its newest files.

#include "core/FileRecord.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ambrel {

struct QuerySummary {
    std::int64_t count = 0; // matching files
    std::int64_t bytes = 0; // their total size
    double duration = 0; // their total media duration in seconds
    std::vector<FileRecord> samples; // up to the requested number of matches, newest first

    // Field by field; durations as doubles, so NaN never equals itself.
    friend bool operator==(const QuerySummary&, const QuerySummary&) = default;
};

} // namespace ambrel

// Feeds the four fields in order, consistent with equality (-0.0 and 0.0 hash alike).
template<> struct std::hash<ambrel::QuerySummary> {
    std::size_t operator()(const ambrel::QuerySummary& summary) const noexcept;
};
