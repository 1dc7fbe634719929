#pragma once
// What the duplicates screen and its group rows show: the summary line, which content comes
// below the header, the two sections with the copies each would move, a group's header, the
// texts of one copy's card, and how a click records the copy to keep.
//
// Every sum here, and every card's Keep or Trash, uses the one kept-path rule of TidyState: the
// user's choice while it names a member of the group, else the suggested copy. So each group
// always keeps exactly one copy, and no section ever offers to move every copy of a file.

#include "app/model/TidyState.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace ambrel {

enum class DuplicatesContent {
    indexing, // the index is not ready
    progress, // the first search runs
    nothing, // no report and no search
    report, // the empty notice or the sections
};

DuplicatesContent duplicatesContent(bool indexReady, const TidyState& tidy);

// What the report lists, by its parts: "3 groups · 2 extra copies · 1.2 MB to free" (groups,
// extra copies and size of the identical groups) when it has identical groups, followed by
// "1 look-alike group · 96 KB" (what the look-alike section would move) when it has look-alike
// groups; sizes with the kept paths. Else "Nothing to remove", "Comparing files…" or "Waiting
// for the index".
QString duplicatesSummary(bool indexReady, const TidyState& tidy);

// The progress bar's value and total (the total never below 1).
std::pair<std::int64_t, std::int64_t> duplicatesProgressBar(const TidyState::Progress& progress);
// Whether the bar moves without a value, as the search goes on where its counts cannot tell:
// before the first count (the candidates are still listed and read), once every counted byte
// is compared (the groups' records are read and the look-alike photos grouped after them,
// uncounted), or when more were compared than counted. An empty or full bar would stand still
// while the search runs.
bool duplicatesProgressIsBusy(const TidyState::Progress& progress);

// Whether the header explains the Keep badge: only while groups are shown to choose in.
bool duplicatesShowKeepHint(bool indexReady, const TidyState& tidy);

// A section's texts. Its groups stay in the report (sectionGroups), and the copies it would move
// are listed only when asked for (sectionFilesToRemove): a report of tens of thousands of groups
// is not copied for every change of the tidy state.
struct DuplicateSection {
    DuplicateGroup::Kind kind;
    QString title;
    QString explanation; // empty for identical files
    QString buttonTitle; // with the size of every copy but the kept one of each group
};

// The sections of the report that have groups: identical files, then look-alike photos.
std::vector<DuplicateSection> duplicateSections(const TidyState& tidy);

// The report's groups of a kind; none without a report.
const std::vector<DuplicateGroup>& sectionGroups(const TidyState& tidy, DuplicateGroup::Kind kind);
// Every copy but the kept one of the section's groups, group after group.
std::vector<FileRecord> sectionFilesToRemove(const TidyState& tidy, DuplicateGroup::Kind kind);

// "3 copies · 1.2 MB to free", with the group's kept path.
QString groupHeaderDetail(const TidyState& tidy, const DuplicateGroup& group);
QString groupHeaderDetail(const DuplicateGroup& group, const std::string& keptPath);

// The card's details line: "4032×3024 · 2.1 MB · Jan 5, 2024", the pixel size only when both
// sides are known. Each part keeps its words together (no-break spaces), so a narrow card
// wraps the line between parts, never inside a size or a date.
QString copyDetailsText(const FileRecord& file);
// Per copy of the group, in its order: the file's name when another copy lies in the same
// folder (the folder alone would not tell them apart), else empty.
std::vector<QString> copyNamesShown(const DuplicateGroup& group);
// "photo.jpg, ~/Pictures, 2.1 MB".
QString copyAccessibleLabel(const FileRecord& file);
// "Keep" or "Trash".
QString keepBadgeText(bool isKept);

// Records `path` as the copy to keep of `group`: choosing the suggested copy removes the
// group's entry, any other member is stored; a path outside the group changes nothing.
void recordKeepChoice(TidyState& tidy, const DuplicateGroup& group, const std::string& path);

} // namespace ambrel
