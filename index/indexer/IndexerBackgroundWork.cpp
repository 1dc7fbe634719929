// The bodies of the indexer's follow-on runs: package sizing, media enrichment and text
// extraction. The indexer starts each run on its worker thread and does the bookkeeping after
// the body returns (see Indexer.h). Media and text of untrusted files are read by the
// ambrel-extract helper (one per media run, several at once for text), so a file that crashes or
// hangs a decoder costs that file only.
#include "index/indexer/Indexer.h"

#include "index/extraction/ExtractClient.h"
#include "index/indexer/IndexConfiguration.h"
#include "index/indexer/MediaEnrichmentTask.h"
#include "index/indexer/PackageSizingTask.h"
#include "index/indexer/TextExtractionTask.h"
#include "index/platform/UsableCpus.h"

#include <memory>
#include <vector>

namespace ambrel {

void Indexer::runSizing(std::stop_token stop)
{
    PackageSizingTask::run(sizingPaths(),
        PackageSizingTask::forStore(store(), [this] { publish(Event::filesChanged()); }), stop);
}

void Indexer::runEnrichment(std::stop_token stop)
{
    ExtractClient::Options options;
    options.background = true;
    ExtractClient client(options);
    MediaEnrichmentTask::run(MediaEnrichmentTask::forStore(
                                 store(), client,
                                 [this](std::vector<std::string> paths) {
                                     publish(Event::mediaWritten(std::move(paths)));
                                 },
                                 storeFailureSink(enrichment_)),
        stop);
}

void Indexer::runTextExtraction(std::stop_token stop)
{
    ExtractClient::Options options;
    options.classifierFolder = IndexConfiguration::classifierFolder();
    options.background = true;
    // Each helper is started when its first file comes, so a short queue starts few of them.
    const unsigned cpus = UsableCpus::count();
    std::vector<std::unique_ptr<ExtractClient>> clients;
    std::vector<ExtractClient*> helpers;
    for (std::size_t i = 0; i < TextExtractionTask::helperCount(cpus); ++i) {
        clients.push_back(std::make_unique<ExtractClient>(options));
        helpers.push_back(clients.back().get());
    }
    TextExtractionTask::run(TextExtractionTask::forStore(
                                store(), helpers, cpus, [this] { return backgroundDecision(); },
                                [this] { publish(Event::textWritten()); },
                                [this](std::int64_t remaining, bool paused) {
                                    publish(Event::textProgress(remaining, paused));
                                },
                                storeFailureSink(text_)),
        stop);
}

} // namespace ambrel
