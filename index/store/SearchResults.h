#pragma once
// What a search screen reads for one query at once: the first files of its list, the totals of
// every match and the matches grouped by download source (the From choices).

#include "core/FileRecord.h"
#include "index/store/QuerySummary.h"
#include "index/store/SourceCount.h"

#include <vector>

namespace ambrel {

struct SearchResults {
    std::vector<FileRecord> files; // as IndexStore::search gives them
    QuerySummary summary; // as IndexStore::summary gives it, without samples
    std::vector<SourceCount> sources; // as IndexStore::sourceCounts gives them
};

} // namespace ambrel
