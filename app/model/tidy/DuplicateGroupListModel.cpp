#include "app/model/tidy/DuplicateGroupListModel.h"

#include "app/model/tidy/DuplicatesSummary.h"
#include "app/model/tidy/TidyScreenModel.h"

namespace ambrel {

std::string DuplicateGroupRow::key() const
{
    return (group.kind == DuplicateGroup::Kind::identical ? "identical:" : "lookAlike:") + group.id;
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
    switch (role) {
    case GroupIdRole:
        return QString::fromStdString(row.group.id);
    case SectionKindRole:
        return sectionKindName(row.group.kind);
    case NameRole:
        return row.group.files.empty() ? QString()
                                       : QString::fromStdString(row.group.files.front().name);
    case CopiesRole: {
        const std::vector<QString> names = copyNamesShown(row.group);
        QList<DuplicateCopy> copies;
        copies.reserve(static_cast<qsizetype>(row.group.files.size()));
        for (std::size_t i = 0; i < row.group.files.size(); ++i) {
            const FileRecord& file = row.group.files[i];
            copies << DuplicateCopy {
                TidyFile::of(file), copyDetailsText(file), copyAccessibleLabel(file), names[i]};
        }
        return QVariant::fromValue(copies);
    }
    case KeptPathRole:
        return QString::fromStdString(row.keptPath);
    case DetailRole:
        return groupHeaderDetail(row.group, row.keptPath);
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

void DuplicateGroupListModel::update(std::vector<DuplicateGroupRow> next)
{
    if (rows_.empty()) {
        // A first report: its rows go in at once, without copying them.
        if (next.empty())
            return;
        beginInsertRows({}, 0, static_cast<int>(next.size()) - 1);
        rows_ = std::move(next);
        endInsertRows();
        emit countChanged();
        return;
    }
    updateRows(rows_, next, [](const DuplicateGroupRow& row) { return row.key(); });
    // The rows now hold next's keys in next's order.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        setKeptPath(i, std::move(next[i].keptPath));
}

void DuplicateGroupListModel::setKeptPath(std::size_t row, std::string keptPath)
{
    if (rows_[row].keptPath == keptPath)
        return;
    rows_[row].keptPath = std::move(keptPath);
    const QModelIndex at = index(static_cast<int>(row));
    emit dataChanged(at, at, {KeptPathRole, DetailRole});
}

} // namespace ambrel
