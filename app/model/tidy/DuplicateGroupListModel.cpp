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
        return row.detail;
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

void DuplicateGroupListModel::update(const std::vector<DuplicateGroupRow>& next)
{
    updateRows(rows_, next, [](const DuplicateGroupRow& row) { return row.key(); });
    // The rows now hold next's keys in next's order.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        DuplicateGroupRow& row = rows_[i];
        if (row.keptPath == next[i].keptPath && row.detail == next[i].detail)
            continue;
        row.keptPath = next[i].keptPath;
        row.detail = next[i].detail;
        const QModelIndex at = index(static_cast<int>(i));
        emit dataChanged(at, at, {KeptPathRole, DetailRole});
    }
}

} // namespace ambrel
