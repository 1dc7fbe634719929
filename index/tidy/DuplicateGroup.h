#pragma once
// A set of indexed files that hold the same content (identical) or show the same photo (look
// alike), with the copy proposed to keep first, and the totals the tidy screens show.

#include "core/FileRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ambrel {

struct DuplicateGroup {
    enum class Kind { identical, lookAlike };

    // Identical: the members' SHA-256 as 64 lower-case hex digits. Look alike: "look-alike:"
    // followed by the suggested keep's path.
    std::string id;
    Kind kind = Kind::identical;
    // At least two members: the suggested keep first, then the others in member order.
    std::vector<FileRecord> files;
    std::string suggestedKeep; // the path of files.front()

    // The bytes freed by removing every member but `keptPath` (the suggested keep when none). A
    // kept path that is no member leaves every member counted.
    std::int64_t reclaimableBytes(const std::optional<std::string>& keptPath = std::nullopt) const;

    friend bool operator==(const DuplicateGroup&, const DuplicateGroup&) = default;
};

// The sum of every group's reclaimable bytes with its suggested keep.
std::int64_t totalReclaimableBytes(const std::vector<DuplicateGroup>& groups);

// The number of files beyond the first of each group.
std::int64_t extraCopyCount(const std::vector<DuplicateGroup>& groups);

// The two finders' results, as the tidy flow keeps them.
struct DuplicateReport {
    std::vector<DuplicateGroup> identical;
    std::vector<DuplicateGroup> lookAlikes;

    friend bool operator==(const DuplicateReport&, const DuplicateReport&) = default;
};

} // namespace ambrel

template<> struct std::hash<ambrel::DuplicateGroup> {
    std::size_t operator()(const ambrel::DuplicateGroup& group) const noexcept;
};
