#pragma once
// The background pass over the text queue, screenshots first then newest. Several extraction
// helpers read files at once, each file in exactly one of them; the results are written in
// batches of ten, in the order they came in, and the files changed and progress are reported
// after each batch. Before each ten
// files are handed out the background policy says whether to run, throttle (one file at a time,
// sleeping after each as long as it took, 10 ms to 1 s) or pause (let the files in hand finish,
// write them, report the queue as paused, ask again in 30 s).

#include "index/extraction/ExtractClient.h"
#include "index/extraction/ExtractedContent.h"
#include "index/extraction/ExtractionTarget.h"
#include "index/indexer/StoreAttempt.h"
#include "index/platform/BackgroundWorkPolicy.h"
#include "index/store/IndexStore.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace ambrel {

struct TextExtractionTask {
    static constexpr int batchSize = 10;
    static constexpr std::size_t maxHelpers = 4;
    // Of those, how many may read files that need the decoders (photos, PDFs) at most; see
    // decodingHelperCount. Most of such a helper's memory is the decoders' code and data, which
    // its fellows share, so that the tree's proportional size grows far less than each one's
    // resident size; the others read the plain text queued behind its files.
    static constexpr std::size_t maxDecodingHelpers = 4;
    // Helpers beyond the first join in when a file waited this long for the started ones, or
    // spareHelperStart in all: a helper process is slow to start, and for plain text one keeps
    // up with the writer.
    static constexpr std::chrono::milliseconds spareHelperWait {20};
    static constexpr std::chrono::milliseconds spareHelperStart {2000};
    // A helper that had no file for this long is ended (its process started again with its next
    // file): after a burst, or while throttled or paused, the helpers the queue no longer needs
    // give their memory back. Files go to the lowest-numbered helper free, so the others fall
    // idle. While files wait to be handed out at full speed no helper is ended: one that reads
    // only plain text waits out a run of photos, and would be started again after it.
    static constexpr std::chrono::milliseconds idleHelperLimit {5000};
    // The most results a transaction of the index takes: ten batches cost the log about what
    // two of them cost alone, since they change mostly the same pages.
    static constexpr std::size_t storeWriteLimit = 100;
    // Unless throttled, answers wait to fill a transaction, but none waits longer than this
    // once a batch is in: text read slowly (photos, scans) lands as soon as it did before.
    static constexpr std::chrono::milliseconds longestWriteWait {200};
    // Once no file is left to hand out, the answers in hand wait at most this long for the files
    // still being read: a file that hangs its helper holds back only itself.
    static constexpr std::chrono::milliseconds stalledFileWait {2000};
    static constexpr std::chrono::seconds pauseInterval {30};
    static constexpr std::chrono::milliseconds shortestThrottle {10};
    static constexpr std::chrono::milliseconds longestThrottle {1000};

    // A result, with the modification time read with the file: a file changed since keeps
    // waiting.
    using Entry = IndexStore::TextUpdate;

    // What the task works with. Store calls return nothing (or false) when they fail. Only
    // `extract`, `prepare`, `sleep` and `now` are called from the helpers' threads, each with one
    // helper's calls at a time; everything else is called from the thread that runs the task.
    struct Environment {
        std::function<std::optional<std::vector<ExtractionTarget>>(int limit)> pendingText;
        std::function<std::optional<std::int64_t>()> pendingTextCount;
        // Writes the batches in order in one transaction; gives the files still waiting after
        // each batch.
        std::function<std::optional<std::vector<std::int64_t>>(
            const std::vector<std::vector<Entry>>&)>
            writeText;
        // The most results one transaction takes (whole batches; at least one batch). Results
        // that came in while the last transaction was written go in the next one together.
        std::size_t writeLimit = batchSize;
        // How many files may be read at once (at least one).
        std::size_t helpers = 1;
        // How many of the helpers (the first ones) read files that are not plain text
        // (ExtractionTarget::isPlainText); the others read plain text only. At least one.
        std::size_t decodingHelpers = maxHelpers;
        // Reads one file with helper number `helper` (0 ... helpers - 1).
        std::function<ExtractClient::Answer<ExtractedContent>(
            std::size_t helper, const ExtractionTarget&, std::stop_token)>
            extract;
        // Ends the processes of helper `helper` after it had no file for `idleLimit`, on its
        // thread; may be empty.
        std::function<void(std::size_t helper)> rest;
        std::chrono::milliseconds idleLimit = idleHelperLimit;
        // Works on a result before it is written, on the helper's thread; may be empty.
        std::function<void(Entry&)> prepare;
        std::function<BackgroundWorkPolicy::Decision()> policy;
        std::function<void()> filesChanged;
        std::function<void(std::int64_t remaining, bool paused)> textProgress;
        // Sleeps on the monotonic clock until the time passed or a stop request.
        std::function<void(std::chrono::nanoseconds, std::stop_token)> sleep;
        std::function<std::chrono::steady_clock::time_point()> now;
    };

    // The environment over the index with one helper per client, as many of them decoding as
    // `cores` allows (see decodingHelperCount): store failures count as failed calls, and those
    // of a read of the queue or a write are told to `storeFailed`; the helpers get the stop
    // request, so a cancelled file stays waiting.
    static Environment forStore(IndexStore& store, const std::vector<ExtractClient*>& clients,
        unsigned cores, std::function<BackgroundWorkPolicy::Decision()> policy,
        std::function<void()> filesChanged, std::function<void(std::int64_t, bool)> textProgress,
        StoreFailureSink storeFailed = {});

    // Works until the queue is empty, a store call fails, a helper cannot be started, or a stop
    // is requested. Ending early cancels the files being read (they stay waiting) and writes
    // those already read (unless a write failed). It begins with textProgress of the files
    // waiting, when any wait, and always ends with textProgress(0, false).
    static void run(const Environment& environment, std::stop_token stop);
    // How long to sleep after a file that took `took` while throttled.
    static std::chrono::nanoseconds throttleSleep(std::chrono::nanoseconds took);
    // How many helpers to read with on a machine of `cores` processors (0: unknown): one core
    // is left to the indexer's writer and the rest of the machine, and at most maxHelpers.
    static std::size_t helperCount(unsigned cores);
    // How many of those helpers read files that need the decoders: one per two cores (one on an
    // unknown or two-core machine), at most maxDecodingHelpers. One decoder on one core took the
    // text of a home of screenshots a minute to become searchable.
    static std::size_t decodingHelperCount(unsigned cores);
};

} // namespace ambrel
