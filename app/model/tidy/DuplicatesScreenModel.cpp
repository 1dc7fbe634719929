#include "app/model/tidy/DuplicatesScreenModel.h"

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
    if (!model()) {
        summary_.clear();
        sections_.clear();
        groups_->update({});
        return;
    }
    const TidyState& tidy = model()->tidy();
    summary_ = duplicatesSummary(indexReady(), tidy);
    sections_ = duplicateSections(tidy);
    std::vector<DuplicateGroupRow> rows;
    DuplicateSectionsTexts sections;
    for (DuplicateSection& section : sections_) {
        for (DuplicateGroup& group : section.groups) {
            std::string kept = tidy.keptPath(group);
            QString detail = groupHeaderDetail(tidy, group);
            rows.push_back({std::move(group), std::move(kept), std::move(detail)});
        }
        section.groups.clear();
        (section.kind == DuplicateGroup::Kind::identical ? sections.identical : sections.lookAlike)
            = {true, section.title, section.explanation, section.buttonTitle};
    }
    groups_->update(rows);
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
        TidyState tidy = model()->tidy();
        recordKeepChoice(
            tidy, row.group, row.group.files[static_cast<std::size_t>(copyIndex)].path);
        model()->setTidy(std::move(tidy));
        return;
    }
}

void DuplicatesScreenModel::moveSection(const QString& kind)
{
    for (const DuplicateSection& section : sections_) {
        if (DuplicateGroupListModel::sectionKindName(section.kind) == kind)
            ask(section.toRemove);
    }
}

std::vector<FileRecord> DuplicatesScreenModel::offeredFiles() const
{
    std::vector<FileRecord> files;
    for (const DuplicateSection& section : sections_)
        files.insert(files.end(), section.toRemove.begin(), section.toRemove.end());
    return files;
}

} // namespace ambrel
