#include "index/indexer/TextExtractionTask.h"

#include "index/platform/InterruptibleSleep.h"
#include "index/indexer/StoreAttempt.h"

#include <algorithm>

namespace ambrel {

std::chrono::nanoseconds TextExtractionTask::throttleSleep(std::chrono::nanoseconds took)
{
    return std::clamp<std::chrono::nanoseconds>(took, shortestThrottle, longestThrottle);
}

TextExtractionTask::Environment TextExtractionTask::forStore(IndexStore& store,
    ExtractClient& client, std::function<BackgroundWorkPolicy::Decision()> policy,
    std::function<void()> filesChanged, std::function<void(std::int64_t, bool)> textProgress)
{
    Environment e;
    e.pendingText = [&store](int limit) {
        return attemptStoreCall([&] { return ExtractionTarget::ofAll(store.pendingText(limit)); });
    };
    e.pendingTextCount = [&store] {
        return attemptStoreCall([&] { return std::int64_t(store.pendingTextCount()); });
    };
    e.updateText = [&store](const std::vector<Entry>& entries) {
        return attemptStoreCall([&] { store.updateText(entries); });
    };
    e.extract = [&client](const ExtractionTarget& file, std::stop_token stop) {
        return client.content(file, stop);
    };
    e.policy = std::move(policy);
    e.filesChanged = std::move(filesChanged);
    e.textProgress = std::move(textProgress);
    e.sleep = [](std::chrono::nanoseconds duration, std::stop_token stop) {
        sleepUnlessStopped(duration, stop);
    };
    e.now = [] { return std::chrono::steady_clock::now(); };
    return e;
}

void TextExtractionTask::run(const Environment& environment, std::stop_token stop)
{
    using Decision = BackgroundWorkPolicy::Decision;
    const auto waiting = [&] { return environment.pendingTextCount().value_or(0); };
    while (!stop.stop_requested()) {
        const Decision decision = environment.policy();
        if (decision == Decision::pause) {
            environment.textProgress(waiting(), true);
            environment.sleep(pauseInterval, stop);
            continue;
        }
        const auto batch = environment.pendingText(batchSize);
        if (!batch || batch->empty())
            break;
        std::vector<Entry> results;
        bool helperAvailable = true;
        for (const auto& file : *batch) {
            if (stop.stop_requested() || !helperAvailable)
                continue; // stays waiting in the index
            const auto started = environment.now();
            auto answer = environment.extract(file, stop);
            if (!answer.answered) {
                // Cancelled, or no helper to ask: the file was not judged and stays waiting.
                helperAvailable = stop.stop_requested();
                continue;
            }
            results.push_back({file.path, file.modifiedAt, std::move(answer.value)});
            if (decision == Decision::throttle)
                environment.sleep(throttleSleep(environment.now() - started), stop);
        }
        if (!environment.updateText(results))
            break;
        environment.filesChanged();
        environment.textProgress(waiting(), false);
        if (!helperAvailable)
            break;
    }
    environment.textProgress(0, false);
}

} // namespace ambrel
