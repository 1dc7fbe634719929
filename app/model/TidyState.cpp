/*
 * Answers whether the cleanup cards or the duplicate report list given files, sums reclaimable
 * bytes and picks files to remove, and trims both when files go away. Lookups by path and id use
 * the report's cached totals, falling back to scanning groups when two share an id. keep maps a
 * group id to the user's chosen path, honoured only while that path is still a member. removePaths
 * drops files and then groups and cards left too small, and pruneKeep then drops choices that no
 * longer match.
 */
#include "app/model/TidyState.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace ambrel {

namespace {

bool isMember(const DuplicateGroup& group, const std::string& path)
{
    return std::any_of(group.files.begin(), group.files.end(),
        [&](const FileRecord& file) { return file.path == path; });
}

void removeFromGroups(std::vector<DuplicateGroup>& groups, const std::set<std::string>& paths)
{
    std::vector<DuplicateGroup> kept;
    kept.reserve(groups.size());
    for (DuplicateGroup& group : groups) {
        std::erase_if(
            group.files, [&](const FileRecord& file) { return paths.contains(file.path); });
        // A group left with fewer than two files duplicates nothing and is dropped; a removed
        // suggested keep falls back to the first remaining file.
        if (group.files.size() < 2)
            continue;
        if (!isMember(group, group.suggestedKeep))
            group.suggestedKeep = group.files.front().path;
        kept.push_back(std::move(group));
    }
    groups = std::move(kept);
}

template<typename Paths>
bool listsAny(const std::vector<DuplicateGroup>& groups, const Paths& paths)
{
    return std::any_of(groups.begin(), groups.end(), [&](const DuplicateGroup& group) {
        return std::any_of(group.files.begin(), group.files.end(),
            [&](const FileRecord& file) { return paths.contains(file.path); });
    });
}

template<typename Paths> bool listsAny(const DuplicateReport& report, const Paths& paths)
{
    return listsAny(report.identical, paths) || listsAny(report.lookAlikes, paths);
}

} // namespace

bool TidyState::cleanupLists(const std::vector<std::string>& paths) const
{
    if (!cleanup || paths.empty())
        return false;
    // Built once so each item is a hash lookup.
    const std::unordered_set<std::string> wanted(paths.begin(), paths.end());
    return std::any_of(cleanup->cards.begin(), cleanup->cards.end(), [&](const CleanupCard& card) {
        return std::any_of(card.items.begin(), card.items.end(),
            [&](const CleanupItem& item) { return wanted.contains(item.file.path); });
    });
}

bool TidyState::duplicatesList(const std::vector<std::string>& paths) const
{
    if (!duplicates || paths.empty())
        return false;
    // Asked for every batch of files the indexer writes: looked up, not looked for.
    const DuplicateReportTotals& totals = duplicates.totals();
    return std::any_of(paths.begin(), paths.end(), [&](const std::string& path) {
        return totals.identicalFilesByPath.contains(path) || totals.lookAlikePaths.contains(path);
    });
}

const std::string& TidyState::keptPath(const DuplicateGroup& group) const
{
    const auto choice = keep.find(group.id);
    if (choice != keep.end() && isMember(group, choice->second))
        return choice->second;
    return group.suggestedKeep;
}

std::int64_t TidyState::duplicateBytes(DuplicateGroup::Kind kind) const
{
    if (!duplicates)
        return 0;
    const DuplicateReportTotals& totals = duplicates.totals();
    // groupsById then holds only the first group per id, so each group of the kind is summed with
    // its kept path.
    if (!totals.idsUnique) {
        std::int64_t bytes = 0;
        for (const DuplicateGroup& group : kind == DuplicateGroup::Kind::identical
                ? duplicates->identical
                : duplicates->lookAlikes)
            bytes += group.reclaimableBytes(keptPath(group));
        return bytes;
    }
    // Otherwise the precomputed sum, taken with suggested keeps, is corrected only for chosen
    // groups: a total of 900 and one group whose choice moves its bytes from 100 to 150 gives 950.
    std::int64_t bytes
        = kind == DuplicateGroup::Kind::identical ? totals.identicalBytes : totals.lookAlikeBytes;
    for (const auto& [id, path] : keep) {
        const auto found = totals.groupsById.find(id);
        // Choices for groups no longer present, or of the other kind, add nothing.
        if (found == totals.groupsById.end() || found->second->kind != kind)
            continue;
        const DuplicateGroup& group = *found->second;
        bytes += group.reclaimableBytes(keptPath(group)) - group.reclaimableBytes();
    }
    return bytes;
}

std::vector<FileRecord> TidyState::filesToRemove(const std::vector<DuplicateGroup>& groups) const
{
    // Sized first: growing a list of tens of thousands of records copies them again and again.
    std::size_t count = 0;
    for (const DuplicateGroup& group : groups)
        count += group.files.size();
    std::vector<FileRecord> result;
    result.reserve(count);
    for (const DuplicateGroup& group : groups) {
        // Every file but the kept one is listed: a group of 3 holding its kept path adds 2
        // records.
        const std::string& kept = keptPath(group);
        for (const FileRecord& file : group.files) {
            if (file.path != kept)
                result.push_back(file);
        }
    }
    return result;
}

void TidyState::removePaths(const std::set<std::string>& paths)
{
    if (paths.empty())
        return;
    if (cleanup) {
        auto& cards = cleanup->cards;
        for (CleanupCard& card : cards)
            std::erase_if(card.items,
                [&](const CleanupItem& item) { return paths.contains(item.file.path); });
        std::erase_if(cards, [](const CleanupCard& card) { return card.items.empty(); });
    }
    // The report is shared with the screens that show it: copied only when one of its groups
    // loses a file.
    if (duplicates && listsAny(*std::as_const(duplicates), paths)) {
        removeFromGroups(duplicates->identical, paths);
        removeFromGroups(duplicates->lookAlikes, paths);
    }
    // Removed files may have been chosen keeps, and removed groups leave their choices behind.
    pruneKeep();
}

void TidyState::pruneKeep()
{
    if (keep.empty())
        return;
    std::erase_if(keep, [&](const auto& choice) {
        if (!duplicates)
            return true;
        // Looked up, not looked for: a report lands with its groups by id worked out.
        if (const DuplicateReportTotals& totals = duplicates.totals(); totals.idsUnique) {
            const auto found = totals.groupsById.find(choice.first);
            return found == totals.groupsById.end() || !isMember(*found->second, choice.second);
        }
        // Otherwise the first group with the id, identical groups before look-alikes, decides.
        const DuplicateReport& report = *std::as_const(duplicates);
        for (const auto* groups : {&report.identical, &report.lookAlikes}) {
            for (const DuplicateGroup& group : *groups) {
                if (group.id == choice.first)
                    return !isMember(group, choice.second);
            }
        }
        // No group has that id, so the choice is dropped.
        return true;
    });
}

} // namespace ambrel
