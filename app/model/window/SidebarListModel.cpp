/*
 * Keeps one row list per section title for the model's whole lifetime and feeds the section list
 * entries that point at those lists, so changes reach QML as row-level updates rather than rebuilt
 * delegates.
 */
#include "app/model/window/SidebarListModel.h"

#include <algorithm>

namespace ambrel {

void SidebarListModel::update(const std::vector<SidebarSection>& sections)
{
    // The rows first, so that a section that comes in shows its rows at once.
    std::vector<SidebarSectionEntry> entries;
    entries.reserve(sections.size());
    for (const SidebarSection& section : sections) {
        auto found = std::find_if(rowLists_.begin(), rowLists_.end(),
            [&](const auto& list) { return list.first == section.title; });
        if (found == rowLists_.end()) {
            // The new list is parented to this model; a section that disappears keeps its list in
            // rowLists_ and gets it back when it returns.
            rowLists_.emplace_back(section.title, new SidebarRowListModel(this));
            found = rowLists_.end() - 1;
        }
        found->second->update(section.rows);
        entries.push_back({section.title, found->second});
    }
    // Runs after every row list is updated, so any newly inserted section entry already points at
    // filled rows.
    ValueListModel::update(entries);
}

SidebarRowListModel* SidebarListModel::rowsOf(const QString& title) const
{
    for (const auto& [listTitle, list] : rowLists_) {
        if (listTitle == title)
            return list;
    }
    return nullptr;
}

} // namespace ambrel
