#pragma once
// The background pass over the text queue: ten files at a time, screenshots first then newest,
// each read by the extraction helper, the batch written at once, progress reported after it.
// Before each batch the background policy says whether to run, throttle (sleep after each file
// as long as it took, 10 ms to 1 s) or pause (report the queue as paused, ask again in 30 s).

#include "index/platform/BackgroundWorkPolicy.h"
#include "index/extraction/ExtractClient.h"
#include "index/extraction/ExtractedContent.h"
#include "index/extraction/ExtractionTarget.h"
#include "index/store/IndexStore.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace ambrel {

struct TextExtractionTask {
    static constexpr int batchSize = 10;
    static constexpr std::chrono::seconds pauseInterval {30};
    static constexpr std::chrono::milliseconds shortestThrottle {10};
    static constexpr std::chrono::milliseconds longestThrottle {1000};

    // A result, with the modification time read with the file: a file changed since keeps
    // waiting.
    using Entry = IndexStore::TextUpdate;

    // What the task works with. Store calls return nothing (or false) when they fail.
    struct Environment {
        std::function<std::optional<std::vector<ExtractionTarget>>(int limit)> pendingText;
        std::function<std::optional<std::int64_t>()> pendingTextCount;
        std::function<bool(const std::vector<Entry>&)> updateText;
        std::function<ExtractClient::Answer<ExtractedContent>(
            const ExtractionTarget&, std::stop_token)>
            extract;
        std::function<BackgroundWorkPolicy::Decision()> policy;
        std::function<void()> filesChanged;
        std::function<void(std::int64_t remaining, bool paused)> textProgress;
        // Sleeps on the monotonic clock until the time passed or a stop request.
        std::function<void(std::chrono::nanoseconds, std::stop_token)> sleep;
        std::function<std::chrono::steady_clock::time_point()> now;
    };

    // The environment over the index: store failures count as failed calls; the helper gets
    // the stop request, so a cancelled file stays waiting.
    static Environment forStore(IndexStore& store, ExtractClient& client,
        std::function<BackgroundWorkPolicy::Decision()> policy, std::function<void()> filesChanged,
        std::function<void(std::int64_t, bool)> textProgress);

    // Works until the queue is empty, a store call fails, the helper cannot be started, or a
    // stop is requested; always ends with textProgress(0, false).
    static void run(const Environment& environment, std::stop_token stop);
    // How long to sleep after a file that took `took` while throttled.
    static std::chrono::nanoseconds throttleSleep(std::chrono::nanoseconds took);
};

} // namespace ambrel
