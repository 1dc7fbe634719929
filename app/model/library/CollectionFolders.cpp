/*
 * Turns each collection summary into the folder QML draws, formatting its title, count and size
 * once and reusing them for the tooltip and accessible name, and builds the "+N" badge.
 */
#include "app/model/library/CollectionFolders.h"

#include "app/model/text/DisplayText.h"
#include "search/ByteSize.h"

#include <algorithm>

namespace ambrel {

CollectionFolder collectionFolder(const CollectionSummary& summary)
{
    const QString title = localizedTitle(summary.collection);
    const QString count = fileCountText(summary.summary.count);
    const QString size = QString::fromStdString(ByteSize::format(summary.summary.bytes));
    // The files the sample thumbnails leave out: 12 files with 3 samples gives 9, shown as "+9".
    const auto more
        = summary.summary.count - static_cast<std::int64_t>(summary.summary.samples.size());
    return {summary.collection, title, count, size, collectionTint(summary.collection),
        localizedWithText("Show the files in %@", title),
        QStringList {title, count, size}.join(QStringLiteral(", ")), summary.summary.samples,
        moreFilesBadge(more), Destination::collection(summary.collection)};
}

// Converts the stored FileRecords on each read, so the folder itself holds only the records.
QList<ThumbnailFacts> CollectionFolder::samplesForView() const
{
    QList<ThumbnailFacts> files;
    for (const FileRecord& sample : samples)
        files.append(ThumbnailFacts::of(sample));
    return files;
}

std::vector<CollectionFolder> collectionFolders(const std::vector<CollectionSummary>& summaries)
{
    std::vector<CollectionFolder> folders;
    for (const auto& summary : summaries)
        folders.push_back(collectionFolder(summary));
    return folders;
}

QString moreFilesBadge(std::int64_t more)
{
    // Zero or a negative difference gives no badge; 150 more files gives "+99".
    if (more <= 0)
        return {};
    return QStringLiteral("+") + QString::number(std::min<std::int64_t>(more, 99));
}

} // namespace ambrel
