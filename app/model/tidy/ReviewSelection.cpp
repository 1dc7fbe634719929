/*
 * Keeps the ticked paths of the review list across list changes and formats the list's header and
 * action texts. Selection holds paths only; selectedFiles maps them back to the items' files in
 * item order.
 */
#include "app/model/tidy/ReviewSelection.h"

#include "app/model/text/DisplayText.h"
#include "search/ByteSize.h"

namespace ambrel {

void ReviewSelection::follow(const std::vector<std::string>& itemPaths)
{
    // An empty list leaves initialised false, so ticking all waits for the first list that has
    // items.
    if (!initialised && !itemPaths.empty()) {
        selected = std::set<std::string>(itemPaths.begin(), itemPaths.end());
        initialised = true;
        return;
    }
    const std::set<std::string> listed(itemPaths.begin(), itemPaths.end());
    // Later lists only drop ticks of paths no longer listed; new paths are never added here, so
    // they come in unticked.
    std::erase_if(selected, [&](const std::string& path) { return !listed.contains(path); });
}

void ReviewSelection::toggleAll(const std::vector<std::string>& itemPaths)
{
    // allSelected compares counts only, relying on follow having dropped unlisted paths.
    if (allSelected(itemPaths.size()))
        selected.clear();
    else
        selected = std::set<std::string>(itemPaths.begin(), itemPaths.end());
}

void ReviewSelection::setTicked(const std::string& path, bool ticked)
{
    if (ticked)
        selected.insert(path);
    else
        selected.erase(path);
}

std::vector<FileRecord> selectedFiles(
    const std::vector<CleanupItem>& items, const std::set<std::string>& selected)
{
    std::vector<FileRecord> files;
    // Walks the items, not the set, so the files keep item order rather than path order.
    for (const CleanupItem& item : items) {
        if (selected.contains(item.file.path))
            files.push_back(item.file);
    }
    return files;
}

QString selectionButtonTitle(std::size_t selectedCount, std::size_t itemCount)
{
    return selectedCount == itemCount ? localized("Select None") : localized("Select All");
}

QString moveSelectedTitle(std::int64_t selectedBytes)
{
    return localizedWithText(
        "Move Selected to Trash (%@)", QString::fromStdString(ByteSize::format(selectedBytes)));
}

QString reviewSummaryText(std::size_t itemCount, std::int64_t bytes)
{
    return fileCountText(static_cast<std::int64_t>(itemCount)) + QStringLiteral(" \u00B7 ")
        + QString::fromStdString(ByteSize::format(bytes));
}

QString reviewRowDetail(const QString& reason, const QString& folder)
{
    return reason + QStringLiteral(" \u00B7 ") + folder;
}

std::int64_t totalSize(const std::vector<FileRecord>& files)
{
    std::int64_t bytes = 0;
    for (const FileRecord& file : files)
        bytes += file.size;
    return bytes;
}

} // namespace ambrel
