/*
 * Drives two background jobs. The media job fetches pending files in batches, asks the helper for
 * metadata, stores each batch and signals a change, until no work is left, a stop arrives or the
 * helper is unavailable. Package sizing stores the allocated size of each path and signals changes
 * periodically.
 */
#include "index/MediaEnrichmentTask.h"

namespace ambrel {

void MediaEnrichmentTask::run(const Environment& environment, std::stop_token stop)
{
    while (!stop.stop_requested()) {
        const auto batch = environment.pendingMedia(batchSize);
        // An empty or failed fetch means there is nothing left to do.
        if (!batch || batch->empty())
            break;
        std::vector<Entry> results;
        bool helperAvailable = true;
        for (const auto& file : *batch) {
            // Once the helper cannot be reached, the rest of the batch is left out of the results,
            // so those files stay pending.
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
            // Empty metadata is stored as none.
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

void PackageSizingTask::run(
    const std::vector<std::string>& paths, const Environment& environment, std::stop_token stop)
{
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (stop.stop_requested())
            break;
        environment.updateSize(paths[i], environment.allocatedSize(paths[i]));
        // Signals after every eventInterval-th path, counting from one, so listeners see progress
        // on long lists.
        if (i % eventInterval == eventInterval - 1)
            environment.filesChanged();
    }
    // A final signal covers the remainder, even after a stop or for an empty list.
    environment.filesChanged();
}

} // namespace ambrel
