#pragma once
// When the user last opened a file: the newest of the desktop's recently-used list and the
// file's access time. The access time counts only when it is more than a minute later than both
// the modification and the birth time, because writing or creating a file sets it too, and a
// file nobody opened must read as never opened.

#include "index/platform/RecentlyUsedFiles.h"

#include <optional>
#include <string>

namespace ambrel::LastUsedDate {

inline constexpr double accessSlack = 60;

// Whether an access time marks an opening, by the rule above (times in Unix seconds).
bool accessCountsAsUse(double accessed, double modified, std::optional<double> born);

// The access time of the file at `path` when it counts as a use (statx, without following a
// final symbolic link), else none.
std::optional<double> fromAccessTime(const std::string& path);

// The newest of `recent.lastUse(path)` and `fromAccessTime(path)`.
std::optional<double> of(const std::string& path, RecentlyUsedFiles& recent);

} // namespace ambrel::LastUsedDate
