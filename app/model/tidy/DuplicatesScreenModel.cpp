#include "app/model/tidy/DuplicatesScreenModel.h"

#include <algorithm>
#include <iterator>

namespace ambrel {

DuplicatesScreenModel::DuplicatesScreenModel(QObject* parent)
    : TidyScreenModel(parent)
    , groups_(new DuplicateGroupListModel(this))
{
}

QString DuplicatesScreenModel::content() const
{
    switch (
        model() ? duplicatesContent(indexReady(), model()->tidy()) : DuplicatesContent::indexing) {
    case DuplicatesContent::indexing:
        return QStringLiteral("indexing");
    case DuplicatesContent::progress:
        return QStringLiteral("progress");
    case DuplicatesContent::nothing:
        return QStringLiteral("nothing");
    case DuplicatesContent::report:
        break;
    }
    return QStringLiteral("report");
}

double DuplicatesScreenModel::progressValue() const
{
    if (!model() || !model()->tidy().duplicateProgress)
        return 0;
    return static_cast<double>(duplicatesProgressBar(*model()->tidy().duplicateProgress).first);
}

double DuplicatesScreenModel::progressTotal() const
{
    if (!model() || !model()->tidy().duplicateProgress)
        return 1;
    return static_cast<double>(duplicatesProgressBar(*model()->tidy().duplicateProgress).second);
}

bool DuplicatesScreenModel::reportEmpty() const
{
    return model() && model()->tidy().duplicates && sections_.empty();
}

void DuplicatesScreenModel::update()
{
    offered_.reset();
    if (!model()) {
        summary_.clear();
        sections_.clear();
        groups_->update({});
        return;
    }
    const TidyState& tidy = model()->tidy();
    summary_ = duplicatesSummary(indexReady(), tidy);
    sections_ = duplicateSections(tidy);
    DuplicateSectionsTexts sections;
    std::vector<const DuplicateGroup*> shown;
    for (const DuplicateSection& section : sections_) {
        for (const DuplicateGroup& group : sectionGroups(tidy, section.kind))
            shown.push_back(&group);
        (section.kind == DuplicateGroup::Kind::identical ? sections.identical : sections.lookAlike)
            = {true, section.title, section.explanation, section.buttonTitle};
    }
    // Most changes of the tidy state (a keep choice, a flag, the same report found again) leave
    // the groups as they are: then only the kept paths are followed, and no group is copied.
    const std::vector<DuplicateGroupRow>& rows = groups_->rows();
    const bool sameGroups = rows.size() == shown.size()
        && std::equal(rows.begin(), rows.end(), shown.begin(),
            [](const DuplicateGroupRow& row, const DuplicateGroup* group) {
                return row.group == *group;
            });
    if (sameGroups) {
        for (std::size_t i = 0; i < shown.size(); ++i)
            groups_->setKeptPath(i, tidy.keptPath(*shown[i]));
    } else {
        std::vector<DuplicateGroupRow> next;
        next.reserve(shown.size());
        for (const DuplicateGroup* group : shown)
            next.push_back({*group, tidy.keptPath(*group)});
        groups_->update(std::move(next));
    }
    if (sections != sectionsForView_) {
        sectionsForView_ = std::move(sections);
        emit sectionsChanged();
    }
}

void DuplicatesScreenModel::appeared()
{
    if (model())
        model()->findDuplicates(false);
}

void DuplicatesScreenModel::keep(const QString& groupId, int copyIndex)
{
    if (!model() || copyIndex < 0)
        return;
    const std::string id = groupId.toStdString();
    for (const DuplicateGroupRow& row : groups_->rows()) {
        if (row.group.id != id)
            continue;
        if (static_cast<std::size_t>(copyIndex) >= row.group.files.size())
            return;
        // Only the choices change: the reports are neither copied nor compared.
        TidyState choice;
        choice.keep = model()->tidy().keep;
        recordKeepChoice(
            choice, row.group, row.group.files[static_cast<std::size_t>(copyIndex)].path);
        if (choice.keep != model()->tidy().keep)
            model()->changeTidy([&](TidyState& tidy) { tidy.keep = std::move(choice.keep); });
        return;
    }
}

void DuplicatesScreenModel::moveSection(const QString& kind)
{
    if (!model())
        return;
    for (const DuplicateSection& section : sections_) {
        if (DuplicateGroupListModel::sectionKindName(section.kind) == kind)
            ask(sectionFilesToRemove(model()->tidy(), section.kind));
    }
}

std::vector<FileRecord> DuplicatesScreenModel::offeredFiles() const
{
    // Read for every text of an open confirmation: listed once per change of the tidy state.
    if (!model())
        return {};
    if (!offered_) {
        offered_.emplace();
        for (const DuplicateSection& section : sections_) {
            std::vector<FileRecord> files = sectionFilesToRemove(model()->tidy(), section.kind);
            offered_->insert(offered_->end(), std::make_move_iterator(files.begin()),
                std::make_move_iterator(files.end()));
        }
    }
    return *offered_;
}

} // namespace ambrel
