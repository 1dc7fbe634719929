/*
 * Maps each shelf collection to a raw name, a file category and a search query. A fixed table
 * indexed by the collection's integer value supplies the name and category. fromRawValue, allCases
 * and collections scan that table in order. query builds the search from a kind or a category plus
 * at most one extra constraint, and asks the parser for date windows.
 */
#include "search/ShelfCollection.h"

#include <algorithm>
#include <array>

#include "search/ListFilter.h"
#include "search/QueryParser.h"

namespace ambrel {

namespace {

struct Row {
    ShelfCollection collection;
    std::string_view name;
    FileCategory category;
};

using C = ShelfCollection;
using F = FileCategory;

// Row i must hold the collection whose integer value is i, because row() indexes the array by the
// cast value. Rows are grouped by category, and that grouping sets the order that allCases and
// collections return.
constexpr std::array<Row, 19> rows {{
    {C::screenshots, "screenshots", F::images},
    {C::iphonePhotos, "iphonePhotos", F::images},
    {C::downloadedImages, "downloadedImages", F::images},
    {C::largeImages, "largeImages", F::images},
    {C::screenRecordings, "screenRecordings", F::videos},
    {C::iphoneVideos, "iphoneVideos", F::videos},
    {C::downloadedVideos, "downloadedVideos", F::videos},
    {C::longVideos, "longVideos", F::videos},
    {C::downloadedMusic, "downloadedMusic", F::music},
    {C::longAudio, "longAudio", F::music},
    {C::oldMusic, "oldMusic", F::music},
    {C::pdfs, "pdfs", F::documents},
    {C::presentations, "presentations", F::documents},
    {C::spreadsheets, "spreadsheets", F::documents},
    {C::downloadedDocuments, "downloadedDocuments", F::documents},
    {C::installers, "installers", F::archives},
    {C::downloadedArchives, "downloadedArchives", F::archives},
    {C::largeArchives, "largeArchives", F::archives},
    {C::oldArchives, "oldArchives", F::archives},
}};

const Row& row(ShelfCollection collection)
{
    // Relies on the collection's value being below 19, the array's size.
    return rows[static_cast<std::size_t>(collection)];
}

SearchQuery ofKind(FileKind kind)
{
    SearchQuery query;
    query.kinds = {std::move(kind)};
    return query;
}

SearchQuery ofCategory(FileCategory category)
{
    return ofKind(FileKind::category(category));
}

} // namespace

std::string_view ShelfCollection::rawValue() const
{
    return row(*this).name;
}

// A linear, case-sensitive search by exact name, so an unknown name such as "Screenshots" gives
// none.
std::optional<ShelfCollection> ShelfCollection::fromRawValue(std::string_view raw)
{
    const auto found
        = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.name == raw; });
    if (found == rows.end())
        return std::nullopt;
    return found->collection;
}

std::span<const ShelfCollection> ShelfCollection::allCases()
{
    // Built once from the table, so the span keeps table order and stays valid for the rest of the
    // program.
    static const std::vector<ShelfCollection> all = [] {
        std::vector<ShelfCollection> out;
        for (const Row& r : rows)
            out.push_back(r.collection);
        return out;
    }();
    return all;
}

std::vector<ShelfCollection> ShelfCollection::collections(FileCategory category)
{
    std::vector<ShelfCollection> out;
    for (const Row& r : rows) {
        if (r.category == category)
            out.push_back(r.collection);
    }
    return out;
}

FileCategory ShelfCollection::category() const
{
    return row(*this).category;
}

// Most cases start from a category query and add one constraint: a device, any download source, a
// minimum size or duration, or a date window. Screenshots, screen recordings, pdfs, presentations,
// spreadsheets and installers use a single narrower kind instead of a category.
SearchQuery ShelfCollection::query(const QueryParser& parser) const
{
    SearchQuery query;
    switch (value_) {
    case screenshots:
        return ofKind(FileKind::screenshot());
    case iphonePhotos:
        query = ofCategory(F::images);
        query.device = DeviceFilter::named("iPhone");
        return query;
    case downloadedImages:
        query = ofCategory(F::images);
        query.source = SourceFilter::anyDownload();
        return query;
    case largeImages:
        query = ofCategory(F::images);
        query.minSize = largeImageSize;
        return query;
    case screenRecordings:
        return ofKind(FileKind::screenRecording());
    case iphoneVideos:
        query = ofCategory(F::videos);
        query.device = DeviceFilter::named("iPhone");
        return query;
    case downloadedVideos:
        query = ofCategory(F::videos);
        query.source = SourceFilter::anyDownload();
        return query;
    case longVideos:
        query = ofCategory(F::videos);
        query.minDuration = longVideoDuration;
        return query;
    case downloadedMusic:
        query = ofCategory(F::music);
        query.source = SourceFilter::anyDownload();
        return query;
    case longAudio:
        query = ofCategory(F::music);
        query.minDuration = longAudioDuration;
        return query;
    case oldMusic:
        query = ofCategory(F::music);
        // The window is the one the parser gives for the list filter's older-than-a-year range, so
        // this shelf and that filter share one date rule.
        query.date = parser.dateFilter(ListFilter::DateRange::olderThanAYear);
        return query;
    case pdfs:
        return ofKind(FileKind::fileExtension("pdf"));
    case presentations:
        return ofKind(FileKind::presentation());
    case spreadsheets:
        return ofKind(FileKind::spreadsheet());
    case downloadedDocuments:
        query = ofCategory(F::documents);
        query.source = SourceFilter::anyDownload();
        return query;
    case installers:
        return ofKind(FileKind::installer());
    case downloadedArchives:
        query = ofCategory(F::archives);
        query.source = SourceFilter::anyDownload();
        return query;
    case largeArchives:
        query = ofCategory(F::archives);
        query.minSize = largeArchiveSize;
        return query;
    case oldArchives:
        query = ofCategory(F::archives);
        query.date = parser.dateFilter(ListFilter::DateRange::olderThanAYear);
        return query;
    }
    // Reached only for a value outside the listed cases, and then returns an empty query with no
    // constraint.
    return query;
}

} // namespace ambrel
