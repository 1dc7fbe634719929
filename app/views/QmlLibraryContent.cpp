/*
 * Adapts the library model's plain C++ helpers to QML. Qt strings, lists and variants are
 * converted to std::string, std::set, std::optional and size_t for the helpers, and their results
 * are copied back into Qt containers. No method keeps state, so calls can come in any order from
 * any binding.
 */
#include "app/views/QmlLibraryContent.h"

#include "app/model/library/FileGrid.h"
#include "core/FileRecord.h"

#include <QUrl>

namespace ambrel {

QList<FileMenuEntry> QmlLibraryContent::menuEntries(int count) const
{
    // A negative count from QML is clamped to zero before the conversion to an unsigned size,
    // where it would wrap to a huge value.
    const auto entries = fileContextMenuEntries(count > 0 ? std::size_t(count) : 0);
    return {entries.begin(), entries.end()};
}

QString QmlLibraryContent::previewPath(
    const QStringList& paths, const QString& cursor, const QString& clicked) const
{
    std::set<std::string> set;
    for (const QString& path : paths)
        set.insert(path.toStdString());
    const auto optional = [](const QString& path) {
        // An empty cursor or clicked path counts as none.
        return path.isEmpty() ? std::nullopt : std::optional<std::string>(path.toStdString());
    };
    const auto chosen = menuPreviewPath(set, optional(cursor), optional(clicked));
    return chosen ? QString::fromStdString(*chosen) : QString();
}

QUrl QmlLibraryContent::fileUrl(const QString& path) const
{
    FileRecord record;
    record.path = path.toStdString();
    return QUrl::fromEncoded(QByteArray::fromStdString(record.url()));
}

} // namespace ambrel

namespace ambrel {

QString QmlLibraryContent::durationText(const QVariant& seconds) const
{
    // An undefined or null role gives empty text instead of a duration of zero.
    if (!seconds.isValid() || seconds.isNull())
        return {};
    return cardDurationText(seconds.toDouble());
}

QList<qreal> QmlLibraryContent::columnWidths(qreal width) const
{
    QList<qreal> widths;
    for (double each : fileListColumnWidths(width))
        widths.append(each);
    return widths;
}

QList<FileListColumn> QmlLibraryContent::columns() const
{
    const auto& columns = fileListColumns();
    return {columns.begin(), columns.end()};
}

} // namespace ambrel
