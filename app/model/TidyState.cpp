#include "app/model/TidyState.h"

#include <algorithm>
#include <unordered_set>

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
        if (group.files.size() < 2)
            continue;
        if (!isMember(group, group.suggestedKeep))
            group.suggestedKeep = group.files.front().path;
        kept.push_back(std::move(group));
    }
    groups = std::move(kept);
}

bool listsAny(
    const std::vector<DuplicateGroup>& groups, const std::unordered_set<std::string>& paths)
{
    return std::any_of(groups.begin(), groups.end(), [&](const DuplicateGroup& group) {
        return std::any_of(group.files.begin(), group.files.end(),
            [&](const FileRecord& file) { return paths.contains(file.path); });
    });
}

} // namespace

bool TidyState::cleanupLists(const std::vector<std::string>& paths) const
{
    if (!cleanup || paths.empty())
        return false;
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
    const std::unordered_set<std::string> wanted(paths.begin(), paths.end());
    return listsAny(duplicates->identical, wanted) || listsAny(duplicates->lookAlikes, wanted);
}

std::string TidyState::keptPath(const DuplicateGroup& group) const
{
    const auto choice = keep.find(group.id);
    if (choice != keep.end() && isMember(group, choice->second))
        return choice->second;
    return group.suggestedKeep;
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
        const std::string kept = keptPath(group);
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
    if (duplicates) {
        removeFromGroups(duplicates->identical, paths);
        removeFromGroups(duplicates->lookAlikes, paths);
    }
    pruneKeep();
}

void TidyState::pruneKeep()
{
    std::erase_if(keep, [&](const auto& choice) {
        if (!duplicates)
            return true;
        for (const auto* groups : {&duplicates->identical, &duplicates->lookAlikes}) {
            for (const DuplicateGroup& group : *groups) {
                if (group.id == choice.first)
                    return !isMember(group, choice.second);
            }
        }
        return true;
    });
}

} // namespace ambrel
