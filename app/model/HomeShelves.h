#pragma once
// The three shelves of the home screen, newest first, at most 16 records each.

#include "core/FileRecord.h"

#include <vector>

namespace ambrel {

struct HomeShelves {
    std::vector<FileRecord> recents;
    std::vector<FileRecord> downloads;
    std::vector<FileRecord> screenshots;

    friend bool operator==(const HomeShelves&, const HomeShelves&) = default;
};

} // namespace ambrel
