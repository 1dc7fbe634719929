#pragma once
// The ticks of the clean-up review list. The first non-empty list of items is ticked in full,
// once; every later list keeps the ticks of the paths still listed and brings new items in
// unticked. Also the texts of the list's header and action bar.

#include "index/tidy/CleanupItem.h"

#include <QString>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace ambrel {

struct ReviewSelection {
    std::set<std::string> selected; // paths of the ticked items
    bool initialised = false; // the first non-empty list has been ticked

    // Follows a new list of item paths (in item order).
    void follow(const std::vector<std::string>& itemPaths);
    // Select All / Select None: none when every item is ticked, else all of them.
    void toggleAll(const std::vector<std::string>& itemPaths);
    void setTicked(const std::string& path, bool ticked);

    bool allSelected(std::size_t itemCount) const { return selected.size() == itemCount; }

    friend bool operator==(const ReviewSelection&, const ReviewSelection&) = default;
};

// The ticked items' files, in item order.
std::vector<FileRecord> selectedFiles(
    const std::vector<CleanupItem>& items, const std::set<std::string>& selected);

// "Select None" while every item is ticked (also for no items), else "Select All".
QString selectionButtonTitle(std::size_t selectedCount, std::size_t itemCount);
// "Move Selected to Trash (<size>)".
QString moveSelectedTitle(std::int64_t selectedBytes);
// "3 files · 1.2 MB".
QString reviewSummaryText(std::size_t itemCount, std::int64_t bytes);
// The second line of a row: the reason, " · ", and the folder with the home folder as "~".
QString reviewRowDetail(const QString& reason, const QString& folder);

// The sum of the files' sizes.
std::int64_t totalSize(const std::vector<FileRecord>& files);

} // namespace ambrel
