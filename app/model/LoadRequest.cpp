#include "app/model/LoadRequest.h"

#include "core/KnownSource.h"
#include "index/store/IndexStore.h"
#include "search/ShelfCollection.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <utility>

namespace ambrel {

namespace {

// A store read started on the pool; its value, or `empty` when it throws. A thread that waits
// for the result runs the read itself when no worker has taken it yet, so reads started from a
// worker of the same pool cannot starve.
template<typename Read, typename Value> QFuture<Value> read(Read read, Value empty)
{
    return QtConcurrent::run(QThreadPool::globalInstance(),
        [read = std::move(read), empty = std::move(empty)]() -> Value {
            try {
                return read();
            } catch (...) {
                return empty;
            }
        });
}

// The same for a read whose failure is told apart: nothing when it throws.
template<typename Read> auto attempt(Read read) -> QFuture<std::optional<decltype(read())>>
{
    using Value = decltype(read());
    return QtConcurrent::run(
        QThreadPool::globalInstance(), [read = std::move(read)]() -> std::optional<Value> {
            try {
                return read();
            } catch (...) {
                return std::nullopt;
            }
        });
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
    // The reads of one load do not depend on each other: they run side by side on the pool, so
    // a load takes as long as its slowest read rather than their sum. Each read is its own
    // snapshot, as it would be one after the other. Every future is waited for before returning.
    Result result;
    auto stats = read([&] { return store.stats(); }, LibraryStats::empty());
    std::optional<QFuture<std::vector<FileRecord>>> recentDownloads;
    if (downloadsFolder) {
        recentDownloads
            = read([&] { return store.recentArrivals(*downloadsFolder, recentDownloadsLimit); },
                std::vector<FileRecord>());
    }
    const auto finish = [&]() -> Result& {
        result.stats = stats.takeResult();
        if (recentDownloads)
            result.recentDownloads = recentDownloads->takeResult();
        return result;
    };

    if (!query) {
        switch (destination.which()) {
        case Destination::Case::cleanup:
        case Destination::Case::cleanupCard:
        case Destination::Case::duplicates:
            return finish();
        case Destination::Case::home: {
            auto recents
                = read([&] { return store.recentFiles(shelfLimit); }, std::vector<FileRecord>());
            auto downloads = read(
                [&] { return store.search(anyDownloadQuery(), FileSort::newest, shelfLimit); },
                std::vector<FileRecord>());
            auto screenshots = read(
                [&] { return store.search(screenshotQuery(), FileSort::newest, shelfLimit); },
                std::vector<FileRecord>());
            result.home = HomeShelves {
                recents.takeResult(), downloads.takeResult(), screenshots.takeResult()};
            return finish();
        }
        case Destination::Case::downloads: {
            const SearchQuery downloads = anyDownloadQuery();
            auto sources = read(
                [&] { return store.sourceCounts(downloads, false); }, std::vector<SourceCount>());
            auto distinct = read([&] { return store.distinctSourceCount(); }, std::int64_t {0});
            auto files = read(
                [&] { return store.search(downloads, FileSort::newest, downloadsScreenLimit); },
                std::vector<FileRecord>());
            result.downloadSources = sources.takeResult();
            result.distinctSourceCount = distinct.takeResult();
            result.files = files.takeResult();
            return finish();
        }
        default:
            break;
        }
    }

    const std::optional<SearchQuery> base = baseQuery();
    if (!base)
        return finish();
    const SearchQuery filtered = listFilter.applied(*base, parser);
    if (query && !fromFilter && filtered == *base) {
        // A search without filters lists, counts and groups by source the same files: one read
        // gives all three, reading each match once.
        try {
            SearchResults found
                = store.searchWithTotals(*base, sort, fileLimit, groupsByHost(base->source));
            result.files = std::move(found.files);
            result.summary = std::move(found.summary);
            result.fromChoices = std::move(found.sources);
        } catch (...) {
            // Nothing is listed, as when each read fails on its own.
        }
        result.shownCount = result.summary.count;
        return finish();
    }
    auto summary = read([&] { return store.summary(*base, 0); }, QuerySummary {});

    // A collection whose summary fails is left out, like an empty one.
    std::vector<std::pair<ShelfCollection, QFuture<std::optional<QuerySummary>>>> collections;
    if (!query && destination.which() == Destination::Case::category) {
        for (ShelfCollection collection :
            ShelfCollection::collections(*destination.categoryValue())) {
            collections.emplace_back(collection, attempt([&store, collection, this] {
                return store.summary(collection.query(parser), collectionSamples);
            }));
        }
    }

    // The From choices count the list before the From filter; the files and their count after.
    auto fromChoices
        = read([&] { return store.sourceCounts(filtered, groupsByHost(filtered.source)); },
            std::vector<SourceCount>());
    SearchQuery listed = filtered;
    if (fromFilter)
        listed.source = fromFilter;
    const FileSort order
        = !query && sort == FileSort::relevance ? FileSort(FileSort::newest) : sort;
    const int limit
        = !query && destination.which() == Destination::Case::recents ? recentsLimit : fileLimit;
    auto files
        = read([&] { return store.search(listed, order, limit); }, std::vector<FileRecord>());
    // The count of the filtered list is read only when the filters change the query.
    const bool narrowed = !(listed == *base);
    std::optional<QFuture<std::optional<std::int64_t>>> shown;
    if (narrowed) {
        shown = attempt([&] { return store.summary(listed, 0).count; });
    }

    result.summary = summary.takeResult();
    for (auto& [collection, future] : collections) {
        std::optional<QuerySummary> counted = future.takeResult();
        if (counted && counted->count > 0)
            result.collections.push_back({collection, std::move(*counted)});
    }
    result.fromChoices = fromChoices.takeResult();
    result.files = files.takeResult();
    if (!narrowed)
        result.shownCount = result.summary.count;
    else
        result.shownCount
            = shown->takeResult().value_or(static_cast<std::int64_t>(result.files.size()));
    return finish();
}

} // namespace ambrel
