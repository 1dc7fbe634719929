/*
 * Builds the downloads screen's texts and tiles from the model's download bucket and per-source
 * rows. The header joins the file count, source count and size. Each row becomes a tile whose
 * filter sets its symbol, tint and destination, after the website rows are moved to the end.
 */
#include "app/model/library/DownloadsContent.h"

#include "app/model/text/DisplayText.h"
#include "app/model/text/FileDisplay.h"
#include "app/model/text/SourceLook.h"
#include "core/KnownSource.h"
#include "search/ByteSize.h"

#include <algorithm>

namespace ambrel {

QString downloadsHeaderText(const LibraryStats::Bucket& downloads, std::int64_t sourceCount)
{
    return QStringList {fileCountText(downloads.count), sourceCountText(sourceCount),
        QString::fromStdString(ByteSize::format(downloads.bytes))}
        .join(QStringLiteral(" · "));
}

std::vector<SourceCount> sourceTiles(const std::vector<SourceCount>& sources)
{
    std::vector<SourceCount> tiles = sources;
    // stable_partition keeps the order inside both halves: rows web-a, b, web-c, d become b, d,
    // web-a, web-c.
    std::stable_partition(tiles.begin(), tiles.end(),
        [](const SourceCount& row) { return row.source != KnownSource::webSourceID; });
    return tiles;
}

SourceFilter sourceTileFilter(const SourceCount& source)
{
    // The row's key becomes the filter, so the tile's symbol, tint and destination all come from
    // the same value.
    return source.key();
}

ScreenTile sourceTile(const SourceCount& source, const Calendar& calendar)
{
    const SourceFilter filter = sourceTileFilter(source);
    // A host takes precedence over the source's name, so a website row is titled by its host.
    const QString title
        = source.host ? QString::fromStdString(*source.host) : sourceDisplayName(source.source);
    return {title, sourceSymbol(filter), sourceTint(filter),
        fileCountText(source.count) + QStringLiteral(" · ")
            + QString::fromStdString(ByteSize::format(source.bytes)),
        localizedWithText("Latest %@", abbreviatedDateText(source.latest, calendar)),
        Destination::source(filter)};
}

InspectorPlaceholder noDownloadsPlaceholder()
{
    return {localized("No downloads yet"), QStringLiteral("arrow.down.circle"),
        localized("Files saved from a browser, Mail or chat apps show up here, grouped by where "
                  "they came from.")};
}

Destination downloadsShelfDestination()
{
    // Any download rather than one source, so "Show All" leads to the full list of downloads.
    return Destination::source(SourceFilter::anyDownload());
}

} // namespace ambrel
