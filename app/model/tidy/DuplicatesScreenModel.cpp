/*
 * Backs the duplicates screen. It turns the tidy state into the screen's state name, progress bar,
 * summary, section texts and group list, and turns keep clicks and section moves back into the
 * model. Each update drops the cached offer, follows the progress, rebuilds the summary and
 * sections, and then brings the group list to the current report by the cheapest path that fits.
 * That path is either a look at the keep choices alone, the finder's noted change, adopting equal
 * groups, or a keyed update. followedKeep_ remembers the choices the rows last showed, so
 * followChoices touches only the groups whose choice changed.
 */
#include "app/model/tidy/DuplicatesScreenModel.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>

namespace ambrel {

namespace {

// The groups whose keep choice differs between `before` and `after`.
std::vector<std::string> changedChoices(const std::map<std::string, std::string>& before,
    const std::map<std::string, std::string>& after)
{
    std::vector<std::string> ids;
    auto b = before.begin();
    auto a = after.begin();
    while (b != before.end() || a != after.end()) {
        // A merge over two sorted maps reports each key found in only one map, or in both with
        // different paths. Example: before {a:x, b:y} and after {b:z, c:w} give a, b, c.
        if (a == after.end() || (b != before.end() && b->first < a->first)) {
            ids.push_back((b++)->first);
        } else if (b == before.end() || a->first < b->first) {
            ids.push_back((a++)->first);
        } else {
            if (a->second != b->second)
                ids.push_back(a->first);
            ++a;
            ++b;
        }
    }
    return ids;
}

// The place of `group` in `groups`, when it is one of them.
std::optional<std::size_t> placeIn(
    const std::vector<DuplicateGroup>& groups, const DuplicateGroup* group)
{
    // std::less orders any two pointers, where a plain < between pointers into different arrays is
    // not defined; the range checked is [data, data + size).
    const std::less<const DuplicateGroup*> before;
    if (before(group, groups.data()) || !before(group, groups.data() + groups.size()))
        return std::nullopt;
    return static_cast<std::size_t>(group - groups.data());
}

} // namespace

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
    // A total of 1 when there is no progress makes the bar read 0 of 1.
    if (!model() || !model()->tidy().duplicateProgress)
        return 1;
    return static_cast<double>(duplicatesProgressBar(*model()->tidy().duplicateProgress).second);
}

bool DuplicatesScreenModel::progressBusy() const
{
    return model() && model()->tidy().duplicateProgress
        && duplicatesProgressIsBusy(*model()->tidy().duplicateProgress);
}

bool DuplicatesScreenModel::showsKeepHint() const
{
    return model() && duplicatesShowKeepHint(indexReady(), model()->tidy());
}

bool DuplicatesScreenModel::reportEmpty() const
{
    // True only once a report exists and yields no section.
    return model() && model()->tidy().duplicates && sections_.empty();
}

void DuplicatesScreenModel::followProgress()
{
    std::optional<TidyState::Progress> progress;
    if (model())
        progress = model()->tidy().duplicateProgress;
    // The whole optional is compared, so progressChanged fires when the progress appears, clears
    // or changes in any value.
    if (progress == followedProgress_)
        return;
    followedProgress_ = progress;
    emit progressChanged();
}

void DuplicatesScreenModel::update()
{
    // The cached offered files follow the tidy state, so they are listed again after every update.
    offered_.reset();
    followProgress();
    if (!model()) {
        summary_.clear();
        sections_.clear();
        followedKeep_.clear();
        // With no model, every row is removed and the list drops its report.
        groups_->update(nullptr, {});
        return;
    }
    const TidyState& tidy = model()->tidy();
    summary_ = duplicatesSummary(indexReady(), tidy);
    sections_ = duplicateSections(tidy);
    DuplicateSectionsTexts sections;
    for (const DuplicateSection& section : sections_) {
        (section.kind == DuplicateGroup::Kind::identical ? sections.identical : sections.lookAlike)
            = {true, section.title, section.explanation, section.buttonTitle};
    }
    followGroups(tidy);
    // sectionsChanged fires only when a section's presence or texts differ.
    if (sections != sectionsForView_) {
        sectionsForView_ = std::move(sections);
        emit sectionsChanged();
    }
}

void DuplicatesScreenModel::followGroups(const TidyState& tidy)
{
    std::shared_ptr<const DuplicateReport> report = tidy.duplicates.shared();
    // The same shared report as shown is recognized by pointer equality, so no group is compared.
    if (report && report == groups_->report()) {
        // The rows show this very report: only a changed keep choice changes a row.
        followChoices(tidy);
        return;
    }
    // A report found while the rows showed the one before it: the finder's worker noted how
    // their groups stand, so only the groups that came, went or changed are looked at here.
    const DuplicateReportChange* change
        = report ? tidy.duplicates.changeFrom(groups_->report()) : nullptr;
    // follow refuses a change whose places do not match the row count; the groups are then
    // compared below.
    if (change && groups_->follow(report, *change, tidy)) {
        followChoices(tidy);
        return;
    }
    std::vector<const DuplicateGroup*> shown;
    for (const DuplicateSection& section : sections_) {
        for (const DuplicateGroup& group : sectionGroups(tidy, section.kind))
            shown.push_back(&group);
    }
    // A report found again, or changed elsewhere, often holds the groups shown: then they are
    // only compared, and no row changes but those whose kept path did.
    const std::vector<DuplicateGroupRow>& rows = groups_->rows();
    // Groups are compared one by one; a single difference or a different count sends all rows
    // through the keyed update.
    const bool sameGroups = rows.size() == shown.size()
        && std::equal(rows.begin(), rows.end(), shown.begin(),
            [](const DuplicateGroupRow& row, const DuplicateGroup* group) {
                return *row.group == *group;
            });
    if (sameGroups) {
        // adopt repoints the rows first, so the kept paths below are read against the new report's
        // groups.
        groups_->adopt(std::move(report), shown);
        for (std::size_t i = 0; i < shown.size(); ++i)
            groups_->setKeptPath(i, tidy.keptPath(*shown[i]));
    } else {
        std::vector<DuplicateGroupRow> next;
        next.reserve(shown.size());
        for (const DuplicateGroup* group : shown)
            next.emplace_back(group, tidy.keptPath(*group));
        groups_->update(std::move(report), std::move(next));
    }
    // The two early paths record the choices in followChoices; every other path records them here.
    followedKeep_ = tidy.keep;
}

void DuplicatesScreenModel::followChoices(const TidyState& tidy)
{
    const std::vector<std::string> changed = changedChoices(followedKeep_, tidy.keep);
    followedKeep_ = tidy.keep;
    if (changed.empty())
        return;
    const std::vector<DuplicateGroupRow>& rows = groups_->rows();
    const DuplicateReport& report = *groups_->report();
    const DuplicateReportTotals& totals = tidy.duplicates.totals();
    for (const std::string& id : changed) {
        // The rows are the report's groups in its order, so a group's place is its row.
        if (totals.idsUnique) {
            // With unique ids, the group is found through the totals' index and its row computed:
            // e.g. 3 identical groups and a group at lookAlikes[2] give row 5.
            const auto found = totals.groupsById.find(id);
            if (found == totals.groupsById.end())
                continue;
            const DuplicateGroup* group = found->second;
            const std::size_t row = placeIn(report.identical, group)
                ? *placeIn(report.identical, group)
                : report.identical.size() + placeIn(report.lookAlikes, group).value_or(rows.size());
            // The row must hold that very group; otherwise the scan by id runs.
            if (row < rows.size() && rows[row].group == group) {
                groups_->setKeptPath(row, tidy.keptPath(*group));
                continue;
            }
        }
        // The scan sets every row with the id, since ids may repeat when they are not unique.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].group->id == id)
                groups_->setKeptPath(i, tidy.keptPath(*rows[i].group));
        }
    }
}

void DuplicatesScreenModel::appeared()
{
    if (model())
        model()->findDuplicates(false);
}

void DuplicatesScreenModel::keep(const QString& groupId, int copyIndex)
{
    // Negative copy indexes, and below those past the group's copies, are ignored.
    if (!model() || copyIndex < 0)
        return;
    const std::string id = groupId.toStdString();
    for (const DuplicateGroupRow& row : groups_->rows()) {
        const DuplicateGroup& group = *row.group;
        if (group.id != id)
            continue;
        if (static_cast<std::size_t>(copyIndex) >= group.files.size())
            return;
        // Only the choices change: the reports are neither copied nor compared.
        TidyState choice;
        choice.keep = model()->tidy().keep;
        recordKeepChoice(choice, group, group.files[static_cast<std::size_t>(copyIndex)].path);
        // A click on the copy already kept changes no choice, so changeTidy is not called.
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
        // Matches the QML kind name, "identical" or "lookAlike", and asks to move that section's
        // files to remove.
        if (DuplicateGroupListModel::sectionKindName(section.kind) == kind)
            ask(sectionFilesToRemove(model()->tidy(), section.kind));
    }
}

std::vector<FileRecord> DuplicatesScreenModel::offeredFiles() const
{
    // Read for every text of an open confirmation: listed once per change of the tidy state.
    if (!model())
        return {};
    // Built on first read from every section's files to remove, in section order; update resets
    // it.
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
