/*
 * Exposes a vector of CollectionSummary rows to QML as a flat list model, one row per summary.
 * Roles give the collection's raw value, its count, bytes, duration and sample file URLs. rows_ is
 * the only state: rowCount and data read it, and update replaces it through IdentityListModel's
 * updateRows. Each row is identified there by its collection's raw value.
 */
#include "app/model/CollectionListModel.h"

#include <QStringList>

#include <string>

namespace ambrel {

CollectionListModel::CollectionListModel(QObject* parent)
    : IdentityListModel(parent)
{
}

int CollectionListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant CollectionListModel::data(const QModelIndex& index, int role) const
{
    // A negative or past-the-end row reads as an invalid QVariant, not a crash.
    if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const CollectionSummary& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    // DisplayRole shares CollectionRole, so a plain view shows the raw value.
    case Qt::DisplayRole:
    case CollectionRole:
        return QString::fromStdString(std::string(row.collection.rawValue()));
    case CountRole:
        // Count and bytes are wrapped as qint64 so QML gets a 64-bit number.
        return QVariant::fromValue<qint64>(row.summary.count);
    case BytesRole:
        return QVariant::fromValue<qint64>(row.summary.bytes);
    case DurationRole:
        return row.summary.duration;
    case SampleUrlsRole: {
        QStringList urls;
        // Each sample becomes its url() text, kept in the order the summary holds them.
        for (const auto& sample : row.summary.samples)
            urls.append(QString::fromStdString(sample.url()));
        return urls;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> CollectionListModel::roleNames() const
{
    return {{CollectionRole, "collection"}, {CountRole, "count"}, {BytesRole, "bytes"},
        {DurationRole, "duration"}, {SampleUrlsRole, "sampleUrls"}};
}

void CollectionListModel::update(const std::vector<CollectionSummary>& collections)
{
    // The key lambda gives updateRows the collection's raw value for each row, which makes the
    // collection the row's identity.
    updateRows(rows_, collections,
        [](const CollectionSummary& row) { return std::string(row.collection.rawValue()); });
}

} // namespace ambrel
