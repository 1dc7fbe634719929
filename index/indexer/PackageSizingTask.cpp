/*
 * Measures and writes the allocated size of each given package path in order, and announces
 * progress every eventInterval paths and once more at the end.
 */
#include "index/indexer/PackageSizingTask.h"

#include "index/platform/MetadataReader.h"
#include "index/indexer/StoreAttempt.h"

namespace ambrel {

PackageSizingTask::Environment PackageSizingTask::forStore(
    IndexStore& store, std::function<void()> filesChanged)
{
    Environment e;
    e.allocatedSize = [](const std::string& path) { return MetadataReader::allocatedSize(path); };
    e.updateSize = [&store](const std::string& path, std::int64_t size) {
        // A failed write is only skipped, because run() ignores this result and goes on to the
        // next path.
        return attemptStoreCall([&] { store.updateSize(size, path); });
    };
    e.filesChanged = std::move(filesChanged);
    return e;
}

void PackageSizingTask::run(
    const std::vector<std::string>& paths, const Environment& environment, std::stop_token stop)
{
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (stop.stop_requested())
            break;
        environment.updateSize(paths[i], environment.allocatedSize(paths[i]));
        // With eventInterval 10, this fires at i = 9, 19 and so on, after the 10th and 20th
        // packages.
        if (i % eventInterval == eventInterval - 1)
            environment.filesChanged();
    }
    // This also fires after a stop or on an empty list.
    environment.filesChanged();
}

} // namespace ambrel
