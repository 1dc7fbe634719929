/*
 * Backs the LibraryContent QML singleton. Each method converts QML values to the model's types,
 * calls a model function, and turns the result back into QVariantMaps or lists for QML. The object
 * holds no state of its own.
 */
#include "app/views/LibraryTypes.h"

#include "app/model/library/FileBrowserContent.h"
#include "app/model/library/FileContextMenuContent.h"
#include "app/model/library/FileGrid.h"
#include "core/FileRecord.h"

#include <QUrl>

namespace ambrel {

QVariantList QmlLibraryContent::menuEntries(int count) const
{
    QVariantList entries;
    // A negative count is treated as 0 instead of wrapping to a huge size_t.
    for (const FileMenuEntry& entry : fileContextMenuEntries(count > 0 ? std::size_t(count) : 0))
        entries.append(QVariantMap {{QStringLiteral("id"), entry.id},
            {QStringLiteral("title"), entry.title}, {QStringLiteral("enabled"), entry.enabled},
            {QStringLiteral("destructive"), entry.destructive},
            {QStringLiteral("separatorBefore"), entry.separatorBefore}});
    return entries;
}

QString QmlLibraryContent::previewPath(
    const QStringList& paths, const QString& cursor, const QString& clicked) const
{
    // Duplicate paths collapse, and the set is ordered by byte comparison rather than by the order
    // QML passed.
    std::set<std::string> set;
    for (const QString& path : paths)
        set.insert(path.toStdString());
    // An empty string stands for no cursor or no clicked file.
    const auto optional = [](const QString& path) {
        return path.isEmpty() ? std::nullopt : std::optional<std::string>(path.toStdString());
    };
    const auto chosen = menuPreviewPath(set, optional(cursor), optional(clicked));
    return chosen ? QString::fromStdString(*chosen) : QString();
}

QUrl QmlLibraryContent::fileUrl(const QString& path) const
{
    // Only the path is filled in. url()'s text is read as already-encoded, so fromEncoded does not
    // encode it again.
    FileRecord record;
    record.path = path.toStdString();
    return QUrl::fromEncoded(QByteArray::fromStdString(record.url()));
}

} // namespace ambrel

namespace ambrel {

QString QmlLibraryContent::durationText(const QVariant& seconds) const
{
    // An undefined or null value gives empty text rather than being formatted as 0 seconds.
    if (!seconds.isValid() || seconds.isNull())
        return {};
    return cardDurationText(seconds.toDouble());
}

QList<qreal> QmlLibraryContent::columnWidths(qreal width) const
{
    QList<qreal> widths;
    // Copies each double into a qreal list that QML can read.
    for (double each : fileListColumnWidths(width))
        widths.append(each);
    return widths;
}

QVariantList QmlLibraryContent::columns() const
{
    QVariantList columns;
    for (const FileListColumn& column : fileListColumns())
        columns.append(QVariantMap {
            {QStringLiteral("id"), column.id}, {QStringLiteral("title"), column.title}});
    return columns;
}

} // namespace ambrel
