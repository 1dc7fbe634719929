/*
 * Serves file records to QML views, one row per record, with each role reading one field of the
 * record. update passes the new vector to the base class's identity diff, keyed by path, so a
 * reload inserts, removes and moves rows rather than resetting. The selection is a set of paths
 * kept apart from the rows. updateSelection diffs the old and new sets and reports only the
 * SelectedRole of the rows whose state flipped. select turns row numbers into paths and hands them
 * to the registered handler without touching the stored selection.
 */
#include "app/model/lists/FileListModel.h"

#include <QString>

#include <algorithm>

namespace ambrel {

namespace {

QVariant text(const std::string& value)
{
    return QString::fromStdString(value);
}

// An empty optional gives an invalid QVariant, which QML reads as undefined; strings become
// QString, and other types are wrapped as they are.
template<typename T> QVariant optional(const std::optional<T>& value)
{
    if (!value)
        return {};
    if constexpr (std::is_same_v<T, std::string>)
        return QString::fromStdString(*value);
    else
        return QVariant::fromValue(*value);
}

} // namespace

FileListModel::FileListModel(QObject* parent)
    : IdentityListModel(parent)
{
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    // Out-of-range rows give an invalid QVariant rather than reading past rows_.
    if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const FileRecord& record = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return text(record.name);
    case PathRole:
        return text(record.path);
    case UrlRole:
        return text(record.url());
    case ExtensionRole:
        return text(record.fileExtension);
    case ContentTypeRole:
        return optional(record.contentType);
    case CategoryRole:
        return text(std::string(record.category.rawValue()));
    case SizeRole:
        return QVariant::fromValue<qint64>(record.size);
    case CreatedAtRole:
        return optional(record.createdAt);
    case ModifiedAtRole:
        return record.modifiedAt;
    case AddedAtRole:
        return optional(record.addedAt);
    case EffectiveDateRole:
        return record.effectiveDate();
    case IsScreenshotRole:
        return record.isScreenshot;
    case SourceUrlRole:
        return optional(record.sourceURL);
    case SourceRole:
        return optional(record.source);
    case SourceHostRole:
        return optional(record.sourceHost);
    case PixelWidthRole:
        // Widths and heights are wrapped as qint64 here rather than through optional(), so QML
        // always gets the same type.
        return record.pixelWidth ? QVariant::fromValue<qint64>(*record.pixelWidth) : QVariant();
    case PixelHeightRole:
        return record.pixelHeight ? QVariant::fromValue<qint64>(*record.pixelHeight) : QVariant();
    case DurationRole:
        return optional(record.duration);
    case DeviceMakeRole:
        return optional(record.deviceMake);
    case DeviceModelRole:
        return optional(record.deviceModel);
    case HasTextRole:
        return record.hasText;
    case SnippetRole:
        return optional(record.snippet);
    case SelectedRole:
        // Selection is keyed by path, so it follows a row through moves made by update.
        return selection_.count(record.path) != 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> FileListModel::roleNames() const
{
    return {
        {PathRole, "path"},
        {UrlRole, "url"},
        {NameRole, "name"},
        {ExtensionRole, "fileExtension"},
        {ContentTypeRole, "contentType"},
        {CategoryRole, "category"},
        {SizeRole, "size"},
        {CreatedAtRole, "createdAt"},
        {ModifiedAtRole, "modifiedAt"},
        {AddedAtRole, "addedAt"},
        {EffectiveDateRole, "effectiveDate"},
        {IsScreenshotRole, "isScreenshot"},
        {SourceUrlRole, "sourceURL"},
        {SourceRole, "source"},
        {SourceHostRole, "sourceHost"},
        {PixelWidthRole, "pixelWidth"},
        {PixelHeightRole, "pixelHeight"},
        {DurationRole, "duration"},
        {DeviceMakeRole, "deviceMake"},
        {DeviceModelRole, "deviceModel"},
        {HasTextRole, "hasText"},
        {SnippetRole, "snippet"},
        {SelectedRole, "selected"},
    };
}

void FileListModel::update(const std::vector<FileRecord>& records)
{
    updateRows(
        rows_, records, [](const FileRecord& record) -> const std::string& { return record.path; });
}

void FileListModel::updateSelection(const std::set<std::string>& selection)
{
    // An unchanged selection emits nothing.
    if (selection == selection_)
        return;
    std::vector<std::string> flipped;
    // Both sets are sorted, so the difference comes out sorted too, which binary_search below
    // needs; for example, old {a,b} and new {b,c} give {a,c}.
    std::set_symmetric_difference(selection.begin(), selection.end(), selection_.begin(),
        selection_.end(), std::back_inserter(flipped));
    selection_ = selection;
    // Paths in the difference with no row here are ignored; each row that flipped gets one
    // dataChanged for SelectedRole only.
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (std::binary_search(flipped.begin(), flipped.end(), rows_[row].path)) {
            const QModelIndex at = index(static_cast<int>(row));
            emit dataChanged(at, at, {SelectedRole});
        }
    }
}

void FileListModel::setSelectHandler(std::function<void(std::set<std::string>)> handler)
{
    selectHandler_ = std::move(handler);
}

void FileListModel::select(const QList<int>& rows)
{
    std::set<std::string> paths;
    // Out-of-range rows are skipped, and repeated rows collapse into one path in the set.
    for (int row : rows) {
        if (row >= 0 && row < static_cast<int>(rows_.size()))
            paths.insert(rows_[static_cast<std::size_t>(row)].path);
    }
    // Without a handler, select does nothing.
    if (selectHandler_)
        selectHandler_(std::move(paths));
}

} // namespace ambrel
