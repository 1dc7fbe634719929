#pragma once
// One load of the model's lists: an immutable snapshot of what to show (destination, parsed
// search, sort, filters, Downloads folder, parser) and everything the store gives for it. `run`
// is the only code that reads the index for the lists; it runs off the main thread, touches no
// model state and never fails: a store call that throws gives its empty value.

#include "app/model/CollectionSummary.h"
#include "app/model/Destination.h"
#include "app/model/HomeShelves.h"
#include "core/FileRecord.h"
#include "core/FileSort.h"
#include "core/LibraryStats.h"
#include "index/store/QuerySummary.h"
#include "index/store/SourceCount.h"
#include "search/ListFilter.h"
#include "search/QueryParser.h"
#include "search/SearchQuery.h"
#include "search/SourceFilter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ambrel {

class IndexStore;

struct LoadRequest {
    // Lists are capped: a list of files, the recents list without a search, the downloads
    // screen, a home shelf, the latest downloads and the samples of a collection.
    static constexpr int fileLimit = 2000;
    static constexpr int recentsLimit = 1000;
    static constexpr int downloadsScreenLimit = 24;
    static constexpr int shelfLimit = 16;
    static constexpr int recentDownloadsLimit = 10;
    static constexpr int collectionSamples = 3;

    struct Result {
        LibraryStats stats;
        std::optional<HomeShelves> home; // only for the home screen
        std::vector<FileRecord> files;
        QuerySummary summary; // totals of the list before the list filters
        std::int64_t shownCount = 0; // files that match after the list filters
        std::vector<CollectionSummary> collections; // non-empty collections of a category
        std::vector<SourceCount> fromChoices;
        std::optional<std::vector<SourceCount>> downloadSources; // only for the downloads screen
        std::int64_t distinctSourceCount = 0;
        std::vector<FileRecord> recentDownloads;
    };

    Destination destination; // home
    std::optional<SearchQuery> query; // present only while searching
    FileSort sort = FileSort::newest;
    std::optional<SourceFilter> fromFilter;
    ListFilter listFilter;
    std::optional<std::string> downloadsFolder;
    QueryParser parser;

    // The query whose files the request lists, before the list filters: the search (absent when
    // it is empty), else the destination's; absent for screens that list no files this way.
    std::optional<SearchQuery> baseQuery() const;

    // Every store read of the load, in order.
    Result run(const IndexStore& store) const;
};

} // namespace ambrel
