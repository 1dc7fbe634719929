#include "app/model/LoadRequest.h"

#include "core/KnownSource.h"
#include "index/store/IndexStore.h"
#include "search/ShelfCollection.h"

#include <exception>
#include <utility>

namespace ambrel {

namespace {

// The value of a store read, or `empty` when it throws.
template<typename Read, typename Value> auto orEmpty(Read read, Value empty) -> Value
{
    try {
        return read();
    } catch (...) {
        return empty;
    }
}

SearchQuery anyDownloadQuery()
{
    SearchQuery query;
    query.source = SourceFilter::anyDownload();
    return query;
}

SearchQuery screenshotQuery()
{
    SearchQuery query;
    query.kinds = {FileKind::screenshot()};
    return query;
}

SearchQuery recentsQuery()
{
    SearchQuery query;
    for (FileCategory category : FileCategory::browsableCases()) {
        if (category != FileCategory::apps)
            query.kinds.push_back(FileKind::category(category));
    }
    return query;
}

// Website groups are listed by host: for a website, or for the "web" source as a whole.
bool groupsByHost(const std::optional<SourceFilter>& source)
{
    if (!source)
        return false;
    return source->kind == SourceFilter::Case::website
        || (source->kind == SourceFilter::Case::known && source->value == KnownSource::webSourceID);
}

} // namespace

std::optional<SearchQuery> LoadRequest::baseQuery() const
{
    if (query)
        return query->isEmpty() ? std::nullopt : query;
    switch (destination.which()) {
    case Destination::Case::saved: {
        SearchQuery parsed = parser.parse(destination.savedSearch()->text);
        return parsed.isEmpty() ? std::nullopt : std::optional(std::move(parsed));
    }
    case Destination::Case::home:
    case Destination::Case::downloads:
        return std::nullopt;
    case Destination::Case::recents:
        return recentsQuery();
    default:
        // A collection's date windows come from the request's parser, like every other window.
        return destination.query(parser);
    }
}

LoadRequest::Result LoadRequest::run(const IndexStore& store) const
{
    Result result;
    result.stats = orEmpty([&] { return store.stats(); }, LibraryStats::empty());
    if (downloadsFolder) {
        result.recentDownloads
            = orEmpty([&] { return store.recentArrivals(*downloadsFolder, recentDownloadsLimit); },
                std::vector<FileRecord>());
    }

    if (!query) {
        switch (destination.which()) {
        case Destination::Case::cleanup:
        case Destination::Case::cleanupCard:
        case Destination::Case::duplicates:
            return result;
        case Destination::Case::home: {
            HomeShelves home;
            home.recents
                = orEmpty([&] { return store.recentFiles(shelfLimit); }, std::vector<FileRecord>());
            home.downloads = orEmpty(
                [&] { return store.search(anyDownloadQuery(), FileSort::newest, shelfLimit); },
                std::vector<FileRecord>());
            home.screenshots = orEmpty(
                [&] { return store.search(screenshotQuery(), FileSort::newest, shelfLimit); },
                std::vector<FileRecord>());
            result.home = std::move(home);
            return result;
        }
        case Destination::Case::downloads: {
            const SearchQuery downloads = anyDownloadQuery();
            result.downloadSources = orEmpty(
                [&] { return store.sourceCounts(downloads, false); }, std::vector<SourceCount>());
            result.distinctSourceCount
                = orEmpty([&] { return store.distinctSourceCount(); }, std::int64_t {0});
            result.files = orEmpty(
                [&] { return store.search(downloads, FileSort::newest, downloadsScreenLimit); },
                std::vector<FileRecord>());
            return result;
        }
        default:
            break;
        }
    }

    const std::optional<SearchQuery> base = baseQuery();
    if (!base)
        return result;
    result.summary = orEmpty([&] { return store.summary(*base, 0); }, QuerySummary {});

    if (!query && destination.which() == Destination::Case::category) {
        for (ShelfCollection collection :
            ShelfCollection::collections(*destination.categoryValue())) {
            try {
                QuerySummary summary = store.summary(collection.query(parser), collectionSamples);
                if (summary.count > 0)
                    result.collections.push_back({collection, std::move(summary)});
            } catch (...) {
                // A collection that cannot be counted is left out.
            }
        }
    }

    SearchQuery filtered = listFilter.applied(*base, parser);
    result.fromChoices
        = orEmpty([&] { return store.sourceCounts(filtered, groupsByHost(filtered.source)); },
            std::vector<SourceCount>());
    if (fromFilter)
        filtered.source = fromFilter;

    const FileSort order
        = !query && sort == FileSort::relevance ? FileSort(FileSort::newest) : sort;
    const int limit
        = !query && destination.which() == Destination::Case::recents ? recentsLimit : fileLimit;
    result.files
        = orEmpty([&] { return store.search(filtered, order, limit); }, std::vector<FileRecord>());

    if (filtered == *base) {
        result.shownCount = result.summary.count;
    } else {
        result.shownCount = orEmpty([&] { return store.summary(filtered, 0).count; },
            static_cast<std::int64_t>(result.files.size()));
    }
    return result;
}

} // namespace ambrel
