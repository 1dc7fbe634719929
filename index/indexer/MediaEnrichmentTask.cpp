#include "index/indexer/MediaEnrichmentTask.h"

#include "index/indexer/StoreAttempt.h"

namespace ambrel {

MediaEnrichmentTask::Environment MediaEnrichmentTask::forStore(
    IndexStore& store, ExtractClient& client, std::function<void()> filesChanged)
{
    Environment e;
    e.pendingMedia = [&store](int limit) {
        return attemptStoreCall([&] { return ExtractionTarget::ofAll(store.pendingMedia(limit)); });
    };
    e.updateMedia = [&store](const std::vector<Entry>& entries) {
        return attemptStoreCall([&] { store.updateMedia(entries); });
    };
    e.read = [&client](const ExtractionTarget& file, std::stop_token stop) {
        return client.media(file, stop);
    };
    e.filesChanged = std::move(filesChanged);
    return e;
}

void MediaEnrichmentTask::run(const Environment& environment, std::stop_token stop)
{
    while (!stop.stop_requested()) {
        const auto batch = environment.pendingMedia(batchSize);
        if (!batch || batch->empty())
            break;
        std::vector<Entry> results;
        bool helperAvailable = true;
        for (const auto& file : *batch) {
            if (!helperAvailable)
                continue;
            // The batch is finished even when a stop arrives: only the helper call itself
            // ignores the stop, so that no file is blamed for a cancellation.
            auto answer = environment.read(file, {});
            if (!answer.answered) {
                helperAvailable = false;
                continue;
            }
            std::optional<MediaMetadata> media = std::move(answer.value);
            if (media && media->isEmpty())
                media.reset();
            results.push_back({file.path, file.modifiedAt, std::move(media)});
        }
        if (!environment.updateMedia(results))
            break;
        environment.filesChanged();
        if (!helperAvailable)
            break;
    }
}

} // namespace ambrel
