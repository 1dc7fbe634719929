/*
 * Exposes source counts to QML as a flat list, one row per group, with a role name for each field.
 * update passes rows_ and the new groups to updateRows with a key made of source and host.
 */
#include "app/model/SourceCountListModel.h"

#include <QString>

#include <string>

namespace ambrel {

SourceCountListModel::SourceCountListModel(QObject* parent)
    : IdentityListModel(parent)
{
}

int SourceCountListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: any valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SourceCountListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const SourceCount& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case SourceRole:
        return QString::fromStdString(row.source);
    case HostRole:
        // A group without a host gives an invalid QVariant.
        return row.host ? QVariant(QString::fromStdString(*row.host)) : QVariant();
    // The display and title roles share one value.
    case Qt::DisplayRole:
    case TitleRole:
        return QString::fromStdString(row.title());
    case CountRole:
        return QVariant::fromValue<qint64>(row.count);
    case BytesRole:
        return QVariant::fromValue<qint64>(row.bytes);
    case LatestRole:
        return row.latest;
    default:
        return {};
    }
}

QHash<int, QByteArray> SourceCountListModel::roleNames() const
{
    return {{SourceRole, "source"}, {HostRole, "host"}, {TitleRole, "title"}, {CountRole, "count"},
        {BytesRole, "bytes"}, {LatestRole, "latest"}};
}

void SourceCountListModel::update(const std::vector<SourceCount>& groups)
{
    // A group is one source, or one host of it; no source id holds a NUL byte.
    updateRows(rows_, groups, [](const SourceCount& group) {
        // Example: source "web" with host "a.org" keys as "web\0a.org", which no host-less source
        // id can equal.
        return group.host ? group.source + '\0' + *group.host : group.source;
    });
}

} // namespace ambrel
