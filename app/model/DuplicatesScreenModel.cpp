/*
 * Turns the duplicate report in the model's tidy state into the values the duplicates screen
 * reads. Each update rebuilds sections_ first, then derives from it a view list of sections,
 * groups and copy cards, plus three maps for kept paths, group headers and section button titles.
 * The sections and the maps have their own change signals, and each is emitted only when its
 * values differ. keep, moveSection and offeredFiles look groups up in sections_, so they act on
 * the report as of the last update.
 */
#include "app/model/DuplicatesScreenModel.h"

namespace ambrel {

namespace {

// These two strings are the section "kind" in the view and the keys of buttonTitles, and
// moveSection matches against them, so all three must stay the same.
QString kindName(DuplicateGroup::Kind kind)
{
    return kind == DuplicateGroup::Kind::identical ? QStringLiteral("identical")
                                                   : QStringLiteral("lookAlike");
}

} // namespace

QString DuplicatesScreenModel::summary() const
{
    // Without a model the summary is an empty string.
    return model() ? duplicatesSummary(indexReady(), model()->tidy()) : QString();
}

QString DuplicatesScreenModel::content() const
{
    // Without a model the screen shows the indexing state. The report case breaks out to the final
    // return, so every enum value yields a string.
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
    // With no model or no progress yet this returns 0, and progressTotal returns 1, so the bar is
    // empty and its total is never zero.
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
    // False until a report exists, so the screen never says nothing was found before the search
    // has finished.
    return model() && model()->tidy().duplicates && sections_.empty();
}

void DuplicatesScreenModel::update()
{
    // sections_ is replaced before anything else because group(), keep, moveSection and
    // offeredFiles all read it.
    sections_ = model() ? duplicateSections(model()->tidy()) : std::vector<DuplicateSection> {};
    QVariantList sections;
    QVariantMap kept;
    QVariantMap details;
    QVariantMap titles;
    for (const DuplicateSection& section : sections_) {
        QVariantList groups;
        for (const DuplicateGroup& group : section.groups) {
            const QString id = QString::fromStdString(group.id);
            QVariantList copies;
            for (const FileRecord& file : group.files) {
                QVariantMap copy = fileForView(file);
                copy.insert(QStringLiteral("details"), copyDetailsText(file));
                copy.insert(QStringLiteral("accessibleLabel"), copyAccessibleLabel(file));
                copies << copy;
            }
            // A group's row is named after its first copy's file name.
            groups << QVariantMap {
                {QStringLiteral("id"), id},
                {QStringLiteral("name"), QString::fromStdString(group.files.front().name)},
                {QStringLiteral("copies"), copies},
            };
            // Kept paths and header details are keyed by group id and read from the current tidy
            // state.
            kept.insert(id, QString::fromStdString(model()->tidy().keptPath(group)));
            details.insert(id, groupHeaderDetail(model()->tidy(), group));
        }
        sections << QVariantMap {
            {QStringLiteral("kind"), kindName(section.kind)},
            {QStringLiteral("title"), section.title},
            {QStringLiteral("explanation"), section.explanation},
            {QStringLiteral("groups"), groups},
        };
        titles.insert(kindName(section.kind), section.buttonTitle);
    }
    // A rebuild that yields an equal list emits nothing, so QML keeps its existing delegates.
    if (sections != sectionsForView_) {
        sectionsForView_ = std::move(sections);
        emit sectionsChanged();
    }
    // The three keep-dependent maps are swapped together and share one signal.
    if (kept != keptPaths_ || details != groupDetails_ || titles != buttonTitles_) {
        keptPaths_ = std::move(kept);
        groupDetails_ = std::move(details);
        buttonTitles_ = std::move(titles);
        emit keepChanged();
    }
}

void DuplicatesScreenModel::appeared()
{
    if (model())
        model()->findDuplicates(false);
}

const DuplicateGroup* DuplicatesScreenModel::group(const QString& id) const
{
    // A linear scan over every group, comparing ids as QString.
    for (const DuplicateSection& section : sections_) {
        for (const DuplicateGroup& group : section.groups) {
            if (QString::fromStdString(group.id) == id)
                return &group;
        }
    }
    return nullptr;
}

void DuplicatesScreenModel::keep(const QString& groupId, int copyIndex)
{
    const DuplicateGroup* found = group(groupId);
    // An id that is not in the last built report, or an index outside that group's copies, is
    // ignored.
    if (!model() || !found || copyIndex < 0
        || static_cast<std::size_t>(copyIndex) >= found->files.size())
        return;
    // The model's tidy state is copied, changed and written back only through setTidy.
    TidyState tidy = model()->tidy();
    recordKeepChoice(tidy, *found, found->files[static_cast<std::size_t>(copyIndex)].path);
    model()->setTidy(std::move(tidy));
}

void DuplicatesScreenModel::moveSection(const QString& kind)
{
    // Every section whose kind name matches is asked about its copies to remove.
    for (const DuplicateSection& section : sections_) {
        if (kindName(section.kind) == kind)
            ask(section.toRemove);
    }
}

std::vector<FileRecord> DuplicatesScreenModel::offeredFiles() const
{
    // Every section's copies to remove are concatenated in section order.
    std::vector<FileRecord> files;
    for (const DuplicateSection& section : sections_)
        files.insert(files.end(), section.toRemove.begin(), section.toRemove.end());
    return files;
}

} // namespace ambrel
