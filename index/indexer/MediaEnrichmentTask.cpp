/*
 * Binds the media pass to the index and the helper, then loops over waiting files in batches: each
 * file is read, the judged ones are written in one call and their paths announced, and the loop
 * goes on until a batch comes back empty or missing, a write fails, the helper is gone, or a stop
 * arrives.
 */
#include "index/indexer/MediaEnrichmentTask.h"

namespace ambrel {

MediaEnrichmentTask::Environment MediaEnrichmentTask::forStore(IndexStore& store,
    ExtractClient& client, std::function<void(std::vector<std::string>)> filesChanged,
    StoreFailureSink storeFailed)
{
    Environment e;
    // Both store calls go through attemptStoreCall with storeFailed, so a failing store call
    // reaches run() as an empty batch or false, and run() ends there.
    e.pendingMedia = [&store, storeFailed](int limit) {
        return attemptStoreCall(
            [&] { return ExtractionTarget::ofAll(store.pendingMedia(limit)); }, storeFailed);
    };
    e.updateMedia = [&store, storeFailed](const std::vector<Entry>& entries) {
        return attemptStoreCall([&] { store.updateMedia(entries); }, storeFailed);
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
            if (stop.stop_requested() || !helperAvailable)
                continue; // stays waiting in the index
            auto answer = environment.read(file, stop);
            if (!answer.answered) {
                // Cancelled, or no helper to ask: the file was not judged and stays waiting.
                helperAvailable = stop.stop_requested();
                continue;
            }
            std::optional<MediaMetadata> media = std::move(answer.value);
            // An empty answer is stored as no metadata, the same as a file the helper found
            // nothing in.
            if (media && media->isEmpty())
                media.reset();
            results.push_back({file.path, file.modifiedAt, std::move(media)});
        }
        // What was read before a stop is kept.
        if (!environment.updateMedia(results))
            break;
        std::vector<std::string> paths;
        paths.reserve(results.size());
        for (const Entry& entry : results)
            paths.push_back(entry.path);
        environment.filesChanged(std::move(paths));
        if (!helperAvailable)
            break;
    }
}

} // namespace ambrel
