#pragma once
// The background pass over the media queue: images, videos and music waiting for their pixel
// size, duration and device, in batches of 100, newest first, until none waits. Each file is
// read by the extraction helper; each batch is written in one transaction and announced.

#include "index/extraction/ExtractClient.h"
#include "index/extraction/ExtractionTarget.h"
#include "index/extraction/MediaMetadata.h"
#include "index/indexer/StoreAttempt.h"
#include "index/store/IndexStore.h"

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace ambrel {

struct MediaEnrichmentTask {
    static constexpr int batchSize = 100;

    using Entry = IndexStore::MediaUpdate;

    struct Environment {
        std::function<std::optional<std::vector<ExtractionTarget>>(int limit)> pendingMedia;
        std::function<bool(const std::vector<Entry>&)> updateMedia;
        std::function<ExtractClient::Answer<MediaMetadata>(
            const ExtractionTarget&, std::stop_token)>
            read;
        // Told the files of each batch written.
        std::function<void(std::vector<std::string> paths)> filesChanged;
    };

    // The environment over the index; store failures count as failed calls and are told to
    // `storeFailed`.
    static Environment forStore(IndexStore& store, ExtractClient& client,
        std::function<void(std::vector<std::string>)> filesChanged,
        StoreFailureSink storeFailed = {});

    // A stop cancels the file being read and skips the rest of the batch; the files read before
    // it are written and announced, the others stay waiting. Ends at an empty queue, a failed
    // store call, a helper that cannot be started, or a stop request.
    static void run(const Environment& environment, std::stop_token stop);
};

} // namespace ambrel
