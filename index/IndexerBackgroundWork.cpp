// The bodies of the indexer's follow-on runs: package sizing, media enrichment and text
// extraction. The indexer starts each run on its worker thread and does the bookkeeping after
// the body returns (see Indexer.h).
#include "index/Indexer.h"

namespace ambrel {

void Indexer::runSizing(std::stop_token) { }

void Indexer::runEnrichment(std::stop_token) { }

void Indexer::runTextExtraction(std::stop_token) { }

} // namespace ambrel
