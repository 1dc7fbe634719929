#pragma once
// What the model knows about tidying at one moment: the last clean-up and duplicate reports,
// whether an analysis runs and how far the duplicate search has come, whether the reports are
// stale, when they were made, and the user's keep choices for duplicate groups.

#include "app/model/SharedDuplicateReport.h"
#include "index/tidy/CleanupReport.h"
#include "index/tidy/DuplicateGroup.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ambrel {

struct TidyState {
    // How far the identical-file finder has compared while it runs: bytes of the candidates'
    // sizes, compared and in all (none before its first count).
    struct Progress {
        std::int64_t done = 0;
        std::int64_t total = 0;

        friend bool operator==(const Progress&, const Progress&) = default;
    };

    std::optional<CleanupReport> cleanup; // absent until the first analysis ends
    // Absent until the first search ends; shared by the state's copies and the screens that show
    // it (see SharedDuplicateReport).
    SharedDuplicateReport duplicates;
    bool isAnalyzingCleanup = false;
    std::optional<Progress> duplicateProgress; // present exactly while a duplicate search runs
    bool cleanupIsStale = true; // the index changed since the clean-up report was made
    bool duplicatesAreStale = true;
    std::optional<double> cleanupDate; // Unix seconds, when the last analysis ended
    std::optional<double> duplicatesDate;
    // Moves to the Trash started and not yet landed; the tidy screens offer no other move
    // meanwhile, so a second click cannot send the same files again.
    int trashMovesRunning = 0;
    // The user's keep choice per duplicate group: group id to the path to keep. Only choices of
    // groups in the report that name one of the group's files are kept (see pruneKeep).
    std::map<std::string, std::string> keep;

    // The path kept of a group: the user's choice while it names a member, else the group's
    // suggested keep. Never a path outside the group, so removing the others never takes every
    // copy. It lives as long as the choice and the group.
    const std::string& keptPath(const DuplicateGroup& group) const;

    // The bytes freed by moving every copy but the kept one of each group of a kind: the sum
    // over every group, worked out once per report, followed by the keep choices.
    std::int64_t duplicateBytes(DuplicateGroup::Kind kind) const;

    // The members of the groups that are not kept, group after group, in each group's order.
    std::vector<FileRecord> filesToRemove(const std::vector<DuplicateGroup>& groups) const;

    // Removes files that left the index from both reports: emptied cards go, groups left with
    // fewer than two members go, and a group whose suggested keep went suggests its first
    // remaining file. Keep choices of groups that went, or whose chosen file went, are dropped.
    void removePaths(const std::set<std::string>& paths);

    // Whether the clean-up report lists one of `paths`; whether the duplicate report does.
    bool cleanupLists(const std::vector<std::string>& paths) const;
    bool duplicatesList(const std::vector<std::string>& paths) const;

    // Drops the keep choices that no group of the duplicate report holds (all of them when there
    // is no report).
    void pruneKeep();

    friend bool operator==(const TidyState&, const TidyState&) = default;
};

} // namespace ambrel
