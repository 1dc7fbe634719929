// The bodies of the indexer's follow-on runs: package sizing, media enrichment and text
// extraction. The indexer starts each run on its worker thread and does the bookkeeping after
// the body returns (see Indexer.h). Media and text of untrusted files are read by the
// ambrel-extract helper, one helper per run, so a file that crashes or hangs a decoder costs
// that file only.
#include "index/indexer/Indexer.h"

#include "index/extraction/ExtractClient.h"
#include "index/indexer/IndexConfiguration.h"
#include "index/indexer/MediaEnrichmentTask.h"
#include "index/indexer/PackageSizingTask.h"
#include "index/indexer/TextExtractionTask.h"

namespace ambrel {

void Indexer::runSizing(std::stop_token stop)
{
    PackageSizingTask::run(sizingPaths(),
        PackageSizingTask::forStore(store(), [this] { publish(Event::filesChanged()); }), stop);
}

void Indexer::runEnrichment(std::stop_token stop)
{
    ExtractClient client({});
    MediaEnrichmentTask::run(
        MediaEnrichmentTask::forStore(store(), client, [this] { publish(Event::filesChanged()); }),
        stop);
}

void Indexer::runTextExtraction(std::stop_token stop)
{
    ExtractClient::Options options;
    options.classifierFolder = IndexConfiguration::classifierFolder();
    ExtractClient client(options);
    TextExtractionTask::run(TextExtractionTask::forStore(
                                store(), client, [this] { return backgroundDecision(); },
                                [this] { publish(Event::filesChanged()); },
                                [this](std::int64_t remaining, bool paused) {
                                    publish(Event::textProgress(remaining, paused));
                                }),
        stop);
}

} // namespace ambrel
