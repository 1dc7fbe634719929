/*
 * Serves the duplicate groups to QML views as one flat list of rows, each a pointer into the
 * shared report plus the kept path when it differs from the suggestion. Three calls keep the rows
 * current. update matches rows by their section-and-id key, follow applies a change the finder
 * noted between two reports, and adopt only repoints rows at equal groups. Each of them takes the
 * new report into report_ only after the rows point into it. setKeptPath emits only the roles that
 * follow the keep choice, so the cards on screen are kept.
 */
#include "app/model/tidy/DuplicateGroupListModel.h"

#include "app/model/text/ThumbnailKey.h"
#include "app/model/tidy/DuplicatesSummary.h"
#include "app/model/tidy/TidyScreenModel.h"

#include <algorithm>

namespace ambrel {

DuplicateGroupRow::DuplicateGroupRow(const DuplicateGroup* group, const std::string& keptPath)
    : group(group)
{
    setKeptPath(keptPath);
}

void DuplicateGroupRow::setKeptPath(const std::string& path)
{
    // Storing nothing for the suggested copy lets keptPath() fall back to group->suggestedKeep;
    // choosing the suggestion again after another copy clears chosen_.
    if (path == group->suggestedKeep)
        chosen_.clear();
    else
        chosen_ = path;
}

std::string DuplicateGroupRow::key() const
{
    // The prefix stops an identical group and a look-alike group with the same id from matching
    // each other.
    return (group->kind == DuplicateGroup::Kind::identical ? "identical:" : "lookAlike:")
        + group->id;
}

QString DuplicateGroupListModel::sectionKindName(DuplicateGroup::Kind kind)
{
    return kind == DuplicateGroup::Kind::identical ? QStringLiteral("identical")
                                                   : QStringLiteral("lookAlike");
}

int DuplicateGroupListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant DuplicateGroupListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const DuplicateGroupRow& row = rows_[static_cast<std::size_t>(index.row())];
    const DuplicateGroup& group = *row.group;
    switch (role) {
    case GroupIdRole:
        return QString::fromStdString(group.id);
    case SectionKindRole:
        return sectionKindName(group.kind);
    case NameRole:
        return group.files.empty() ? QString() : QString::fromStdString(group.files.front().name);
    case CopiesRole: {
        const std::vector<QString> names = copyNamesShown(group);
        // True only if every copy fills by default; a single copy drawn whole makes every card of
        // the group show the whole picture.
        const bool picturesFill
            = std::all_of(group.files.begin(), group.files.end(), [](const FileRecord& file) {
                  return ThumbnailKey::fillsByDefault(file.category, file.isScreenshot);
              });
        QList<DuplicateCopy> copies;
        copies.reserve(static_cast<qsizetype>(group.files.size()));
        for (std::size_t i = 0; i < group.files.size(); ++i) {
            const FileRecord& file = group.files[i];
            copies << DuplicateCopy {TidyFile::of(file), copyDetailsText(file),
                copyAccessibleLabel(file), names[i], picturesFill};
        }
        return QVariant::fromValue(copies);
    }
    case KeptPathRole:
        return QString::fromStdString(row.keptPath());
    case DetailRole:
        return groupHeaderDetail(group, row.keptPath());
    default:
        return {};
    }
}

QHash<int, QByteArray> DuplicateGroupListModel::roleNames() const
{
    return {
        {GroupIdRole, "groupId"},
        {SectionKindRole, "sectionKind"},
        {NameRole, "name"},
        {CopiesRole, "copies"},
        {KeptPathRole, "keptPath"},
        {DetailRole, "detail"},
    };
}

void DuplicateGroupListModel::update(
    std::shared_ptr<const DuplicateReport> report, std::vector<DuplicateGroupRow> next)
{
    // With no rows yet, the rows go in as one block with no matching; an empty first report only
    // records the report and emits nothing.
    if (rows_.empty()) {
        // A first report: its rows go in at once.
        report_ = std::move(report);
        if (next.empty())
            return;
        beginInsertRows({}, 0, static_cast<int>(next.size()) - 1);
        rows_ = std::move(next);
        endInsertRows();
        emit countChanged();
        return;
    }
    // The rows still read the groups of the report they showed until they have moved.
    updateRows(rows_, next, [](const DuplicateGroupRow& row) { return row.key(); });
    // The rows now hold next's keys in next's order, each an equal group where it did not change.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Pointers switch to next's groups, which belong to `report`, before report_ takes it, so
        // no row points into a report the model no longer holds.
        rows_[i].group = next[i].group;
        // Emits dataChanged only for rows whose kept path differs.
        setKeptPath(i, next[i].keptPath());
    }
    report_ = std::move(report);
}

bool DuplicateGroupListModel::follow(std::shared_ptr<const DuplicateReport> report,
    const DuplicateReportChange& change, const TidyState& tidy)
{
    // The change must cover exactly the shown rows, one place per row; otherwise nothing changes
    // and the caller compares the groups instead.
    if (!report || change.places.size() != rows_.size())
        return false;
    const std::size_t identical = report->identical.size();
    const auto groupAt = [&](std::size_t place) -> const DuplicateGroup& {
        // Places run over both sections in turn: with 3 identical groups, place 4 is
        // lookAlikes[1].
        return place < identical ? report->identical[place] : report->lookAlikes[place - identical];
    };
    // The rows read the groups of the report they showed until they have moved.
    moveRows(
        rows_, change.places, identical + report->lookAlikes.size(),
        [&](std::size_t first, std::size_t last) {
            std::vector<DuplicateGroupRow> made;
            made.reserve(last - first);
            for (std::size_t place = first; place < last; ++place)
                made.emplace_back(&groupAt(place), tidy.keptPath(groupAt(place)));
            return made;
        },
        [&](std::size_t place, DuplicateGroupRow& row) {
            const DuplicateGroup& group = groupAt(place);
            // Returns true only for a row whose group changed, after taking its kept path from
            // `tidy` again; a row made just now or marked unchanged is only repointed.
            if (row.group == &group)
                return false; // made just now
            row.group = &group;
            if (change.unchanged[place])
                return false;
            row.setKeptPath(tidy.keptPath(group));
            return true;
        });
    report_ = std::move(report);
    return true;
}

void DuplicateGroupListModel::adopt(
    std::shared_ptr<const DuplicateReport> report, const std::vector<const DuplicateGroup*>& groups)
{
    // Emits no signal: the groups equal those shown, and `groups` must hold one pointer per row.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i].group = groups[i];
    report_ = std::move(report);
}

void DuplicateGroupListModel::setKeptPath(std::size_t row, const std::string& keptPath)
{
    // Equal paths emit nothing, so calling this for every row is cheap when few choices changed.
    if (rows_[row].keptPath() == keptPath)
        return;
    rows_[row].setKeptPath(keptPath);
    const QModelIndex at = index(static_cast<int>(row));
    emit dataChanged(at, at, {KeptPathRole, DetailRole});
}

} // namespace ambrel
