#pragma once
// Turns the index into a clean-up report: old installers (and installers of applications that
// are installed), old screenshots, big old videos, forgotten downloads and applications left
// unopened. It only reads the index and asks two outside questions through its environment;
// it never moves or checks files itself.

#include "core/FileRecord.h"
#include "index/tidy/CleanupReport.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ambrel {

class IndexStore;

namespace CleanupAnalyzer {

// Ages in seconds, sizes in bytes; every comparison with them is strict except the video size,
// which is a minimum.
struct Rules {
    double installerAge = 1'209'600; // 14 days
    double screenshotAge = 2'592'000; // 30 days
    double videoAge = 15'552'000; // 180 days
    std::int64_t videoSize = 200'000'000;
    double downloadAge = 7'776'000; // 90 days
    double appUnusedFor = 15'552'000; // 180 days
};

// The outside world the rules consult. Both functions must be safe to call from any thread.
struct Environment {
    double now = 0; // Unix seconds
    // When the file at a path was last opened; none when never.
    std::function<std::optional<double>(const std::string& path)> lastUsed;
    // The identifier of the application at a path; none when it has none.
    std::function<std::optional<std::string>(const std::string& path)> bundleIdentifier;

    // The desktop's recently-used list and the file's access time (see LastUsedDate).
    static std::optional<double> defaultLastUsed(const std::string& path);
    // Desktop-file ID, AppImage name or Info.plist identifier (see BundleIdentifier).
    static std::optional<std::string> defaultBundleIdentifier(const std::string& path);
    // `now` and the two default functions.
    static Environment system(double now);
};

// Runs the five rules in card order. Throws the store's error of the first failing read.
CleanupReport analyze(IndexStore& store, const std::optional<std::string>& downloadsFolder,
    const Rules& rules, const Environment& environment);

// Appends a card of the items whose paths are not in `seen` yet (claiming them), unless none is
// left.
void appendCard(CleanupCard::Kind kind, const std::vector<CleanupItem>& items,
    std::unordered_set<std::string>& seen, std::vector<CleanupCard>& cards);

// Files anywhere inside `folder` that arrived (added, else modified) before `cutoff`, largest
// first.
std::vector<FileRecord> downloadsCandidates(
    const std::string& folder, double cutoff, IndexStore& store);

// The name (without extension, as stored) of the first application whose lower-cased name
// begins with the installer's first word of letters, when that word has 3 letters or more.
std::optional<std::string> installedAppName(
    const FileRecord& installer, const std::vector<FileRecord>& applications);

// The maximal runs of Unicode letters in a text, in order.
std::vector<std::string_view> letterWords(std::string_view text);

} // namespace CleanupAnalyzer
} // namespace ambrel
