#pragma once
// DownloadsContent: what the downloads screen shows of the model — the header line, one tile
// per download source with the websites as the last tile, the empty state, and the shelf's
// "Show All" destination.

#include "app/model/library/ScreenTile.h"
#include "app/model/text/InspectorPlaceholder.h"
#include "core/LibraryStats.h"
#include "index/store/SourceCount.h"
#include "search/Calendar.h"
#include "search/SourceFilter.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace ambrel {

// "12 files · 5 sources · 3.4 MB": every downloaded file; every website host counts as a
// source of its own.
QString downloadsHeaderText(const LibraryStats::Bucket& downloads, std::int64_t sourceCount);

// The rows in their order with the website rows moved last (in their own order), so all
// websites make the last tile whatever their size.
std::vector<SourceCount> sourceTiles(const std::vector<SourceCount>& sources);

// The filter a row stands for: the website of a web row with a host, otherwise the known source
// by its id ("web" without a host included).
SourceFilter sourceTileFilter(const SourceCount& source);

// The tile of a row: the host, else the source's name ("Any website" for "web"); its count and
// size; "Latest <date>" of its newest file in the calendar's zone; the source's symbol and
// tint; a click shows the source's files.
ScreenTile sourceTile(const SourceCount& source, const Calendar& calendar);

// "No downloads yet", with its symbol and the line under it.
InspectorPlaceholder noDownloadsPlaceholder();

// Where the shelf's "Show All" leads: the list of every download, not this screen again.
Destination downloadsShelfDestination();

} // namespace ambrel
