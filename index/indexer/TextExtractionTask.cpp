#include "index/indexer/TextExtractionTask.h"

#include "index/indexer/StoreAttempt.h"
#include "index/platform/InterruptibleSleep.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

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

namespace {

// Writes batches and announces them, in order, on a thread of its own, so that the helper reads
// the next batch while the index stores the last one. One batch may wait while another is
// written; after a failed write the waiting batch is dropped (its files stay waiting in the
// index) and no further batch is taken.
class BatchWriter {
public:
    using Entry = TextExtractionTask::Entry;

    explicit BatchWriter(const TextExtractionTask::Environment& environment)
        : environment_(environment)
        , thread_([this] { loop(); })
    {
    }
    ~BatchWriter()
    {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    BatchWriter(const BatchWriter&) = delete;
    BatchWriter& operator=(const BatchWriter&) = delete;

    // Hands a batch over once no other waits; false, and the batch is dropped, after a failed
    // write.
    bool submit(std::vector<Entry> results)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return failed_ || batches_.size() < 2; });
        if (failed_)
            return false;
        batches_.push_back(std::move(results));
        changed_.notify_all();
        return true;
    }

    // Waits until every batch handed over is written; false when a write failed.
    bool finish()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return batches_.empty(); });
        return !failed_;
    }

    // The paths of the batches handed over and not written yet.
    std::vector<std::string> pendingPaths()
    {
        std::lock_guard lock(mutex_);
        std::vector<std::string> paths;
        for (const auto& batch : batches_) {
            for (const auto& entry : batch)
                paths.push_back(entry.path);
        }
        return paths;
    }

private:
    void loop()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return closing_ || !batches_.empty(); });
            if (batches_.empty())
                return;
            // Stays in place while it is written: a batch added behind it does not move it.
            const std::vector<Entry>& batch = batches_.front();
            lock.unlock();
            const bool written = write(batch);
            lock.lock();
            if (written) {
                batches_.pop_front();
            } else {
                failed_ = true;
                batches_.clear();
            }
            changed_.notify_all();
        }
    }

    bool write(const std::vector<Entry>& batch) const
    {
        if (!environment_.updateText(batch))
            return false; // no events: the batch stays waiting
        environment_.filesChanged();
        environment_.textProgress(environment_.pendingTextCount().value_or(0), false);
        return true;
    }

    const TextExtractionTask::Environment& environment_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<Entry>> batches_; // the one being written first
    bool failed_ = false;
    bool closing_ = false;
    std::thread thread_;
};

// The next batch of the queue without the files handed to the writer. Empty only when nothing
// else waits once those are written; absent when a read or a write failed.
std::optional<std::vector<ExtractionTarget>> nextBatch(
    const TextExtractionTask::Environment& environment, BatchWriter& writer)
{
    const auto pending = writer.pendingPaths();
    auto batch
        = environment.pendingText(TextExtractionTask::batchSize + static_cast<int>(pending.size()));
    if (!batch)
        return batch;
    std::erase_if(*batch, [&](const ExtractionTarget& file) {
        return std::find(pending.begin(), pending.end(), file.path) != pending.end();
    });
    if (batch->empty() && !pending.empty()) {
        // A file of those batches that changed meanwhile waits again: look once they are written.
        if (!writer.finish())
            return std::nullopt;
        return environment.pendingText(TextExtractionTask::batchSize);
    }
    if (batch->size() > std::size_t(TextExtractionTask::batchSize))
        batch->resize(TextExtractionTask::batchSize);
    return batch;
}

} // namespace

void TextExtractionTask::run(const Environment& environment, std::stop_token stop)
{
    using Decision = BackgroundWorkPolicy::Decision;
    BatchWriter writer(environment);
    while (!stop.stop_requested()) {
        const Decision decision = environment.policy();
        if (decision == Decision::pause) {
            if (!writer.finish())
                break;
            environment.textProgress(environment.pendingTextCount().value_or(0), true);
            environment.sleep(pauseInterval, stop);
            continue;
        }
        const auto batch = nextBatch(environment, writer);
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
        // After a failed write the run ends; this batch then stays waiting too.
        if (!writer.submit(std::move(results)))
            break;
        if (!helperAvailable)
            break;
    }
    writer.finish();
    environment.textProgress(0, false);
}

} // namespace ambrel
