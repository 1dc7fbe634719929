#include "index/indexer/TextExtractionTask.h"

#include "index/platform/InterruptibleSleep.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>

namespace ambrel {

namespace {

using Decision = BackgroundWorkPolicy::Decision;
using Environment = TextExtractionTask::Environment;
using Entry = TextExtractionTask::Entry;

// The helpers' threads and what they share with the task's thread: the files handed out and not
// yet taken, how many are being read, and the answers not yet written, in the order they came.
class HelperCrew {
public:
    HelperCrew(const Environment& environment, std::stop_token stop)
        : environment_(environment)
        , helpers_(std::max<std::size_t>(1, environment.helpers))
        , decodingHelpers_(std::clamp<std::size_t>(environment.decodingHelpers, 1, helpers_))
        , free_(helpers_, false)
        , forward_(stop, [this] {
            std::lock_guard lock(mutex_);
            reading_.request_stop();
            changed_.notify_all();
        })
    {
    }

    ~HelperCrew() { finish(); }

    // Cancels the files being read (they stay waiting) and waits for the helpers' threads.
    // Called without the lock.
    void finish()
    {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
            reading_.request_stop();
            changed_.notify_all();
        }
        for (auto& thread : threads_)
            thread.join();
        threads_.clear();
    }

    HelperCrew(const HelperCrew&) = delete;
    HelperCrew& operator=(const HelperCrew&) = delete;

    std::mutex& mutex() { return mutex_; }
    std::size_t helpers() const { return helpers_; }

    // The rest must be called with the lock held.

    // Throttled files are read one at a time, with a sleep after each as long as it took.
    void hand(const std::vector<ExtractionTarget>& files, bool throttled)
    {
        for (const auto& file : files)
            queued_.push_back({file, throttled, std::chrono::steady_clock::now()});
        while (threads_.size() < helpers_)
            threads_.emplace_back([this, helper = threads_.size()] { work(helper); });
        changed_.notify_all();
    }

    template<typename Predicate>
    void waitUntil(std::unique_lock<std::mutex>& lock, Predicate predicate)
    {
        changed_.wait(lock, predicate);
    }

    // Waits for `predicate`, waking also at `deadline()` (asked anew after each wake; the
    // clock's maximum for none).
    template<typename Deadline, typename Predicate>
    void waitUntil(std::unique_lock<std::mutex>& lock, Deadline deadline, Predicate predicate)
    {
        while (!predicate()) {
            const auto until = deadline();
            if (until == std::chrono::steady_clock::time_point::max())
                changed_.wait(lock);
            else
                changed_.wait_until(lock, until);
        }
    }

    // While set, a helper left without a file for the idle limit keeps its processes: more
    // files wait for the helpers, and a helper ended now would be started again for them.
    void keepIdleHelpers(bool keep) { keepIdle_ = keep; }

    std::size_t queued() const { return queued_.size(); }
    bool idle() const { return queued_.empty() && busy_ == 0; }
    // A helper could not be started: nothing more is read.
    bool helperMissing() const { return helperMissing_; }
    std::size_t answerCount() const { return answers_.size(); }
    // When the oldest answer not yet taken came in; only with answers.
    std::chrono::steady_clock::time_point oldestAnswerAt() const { return answeredAt_.front(); }

    // The oldest `count` answers.
    std::vector<Entry> takeAnswers(std::size_t count)
    {
        count = std::min(count, answers_.size());
        std::vector<Entry> taken(std::make_move_iterator(answers_.begin()),
            std::make_move_iterator(answers_.begin() + std::ptrdiff_t(count)));
        answers_.erase(answers_.begin(), answers_.begin() + std::ptrdiff_t(count));
        answeredAt_.erase(answeredAt_.begin(), answeredAt_.begin() + std::ptrdiff_t(count));
        return taken;
    }

private:
    struct Job {
        ExtractionTarget file;
        bool throttled = false;
        std::chrono::steady_clock::time_point queuedAt {};
    };

    // Helpers below `active_` take files as they come. The next one joins them when the front
    // file waited spareHelperWait while each of them had started and read a file (a helper's
    // start is slow, but says nothing of how fast it reads), or waited spareHelperStart. Files
    // that need the decoders go to the first decodingHelpers only; the others take the first
    // plain-text file queued. The position in the queue of the file the helper takes;
    // queued_.size() for none.
    std::size_t nextFor(std::size_t helper) const
    {
        const std::size_t none = queued_.size();
        if (queued_.empty() || (queued_.front().throttled && busy_ > 0))
            return none;
        for (std::size_t lower = 0; lower < std::min(helper, active_); ++lower) {
            if (free_[lower])
                return none; // it takes the file
        }
        if (helper > active_)
            return none;
        if (helper == active_) {
            const auto now = std::chrono::steady_clock::now();
            const auto queuedAt = queued_.front().queuedAt;
            if (now - queuedAt < TextExtractionTask::spareHelperStart
                && (settled_ < active_
                    || now - std::max(queuedAt, settledAt_) < TextExtractionTask::spareHelperWait))
                return none;
        }
        if (helper < decodingHelpers_)
            return 0;
        const auto plain = std::find_if(
            queued_.begin(), queued_.end(), [](const Job& job) { return job.file.isPlainText(); });
        return std::size_t(plain - queued_.begin());
    }

    bool mayTake(std::size_t helper) const { return nextFor(helper) < queued_.size(); }

    bool finished() const { return closing_ || helperMissing_ || reading_.stop_requested(); }

    void work(std::size_t helper)
    {
        std::unique_lock lock(mutex_);
        bool settledHere = false;
        // When the helper last had a file, and whether its processes may still run since.
        std::chrono::steady_clock::time_point lastFile {};
        bool running = false;
        for (;;) {
            const auto ready = [this, helper] { return finished() || mayTake(helper); };
            free_[helper] = true;
            if (running && !ready()) {
                const auto idleUntil = lastFile + environment_.idleLimit;
                if (!changed_.wait_until(lock, idleUntil, ready)) {
                    if (keepIdle_) {
                        lastFile = std::chrono::steady_clock::now();
                        continue;
                    }
                    running = false;
                    if (environment_.rest) {
                        lock.unlock();
                        environment_.rest(helper);
                        lock.lock();
                    }
                }
                continue;
            }
            if (helper < active_)
                changed_.wait(lock, ready);
            else if (queued_.empty())
                changed_.wait(lock, [this] { return finished() || !queued_.empty(); });
            else
                changed_.wait_for(lock, TextExtractionTask::spareHelperWait / 4, ready);
            if (finished())
                return;
            if (!mayTake(helper))
                continue;
            if (helper >= active_) {
                active_ = helper + 1;
                changed_.notify_all();
            }
            free_[helper] = false;
            const auto next = queued_.begin() + std::ptrdiff_t(nextFor(helper));
            Job job = std::move(*next);
            queued_.erase(next);
            ++busy_;
            lock.unlock();
            const auto started = environment_.now();
            auto answer = environment_.extract(helper, job.file, reading_.get_token());
            if (answer.answered && job.throttled) {
                environment_.sleep(TextExtractionTask::throttleSleep(environment_.now() - started),
                    reading_.get_token());
            }
            std::optional<Entry> entry;
            if (answer.answered) {
                entry = Entry {job.file.path, job.file.modifiedAt, std::move(answer.value)};
                if (environment_.prepare)
                    environment_.prepare(*entry);
            }
            lock.lock();
            if (!settledHere) {
                settledHere = true;
                ++settled_;
                settledAt_ = std::chrono::steady_clock::now();
            }
            --busy_;
            lastFile = std::chrono::steady_clock::now();
            running = true;
            if (entry) {
                answers_.push_back(std::move(*entry));
                answeredAt_.push_back(std::chrono::steady_clock::now());
            } else if (!reading_.stop_requested())
                helperMissing_ = true; // not cancelled: there was no helper to ask
            changed_.notify_all();
        }
    }

    const Environment& environment_;
    const std::size_t helpers_;
    const std::size_t decodingHelpers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::stop_source reading_; // cancels the files being read
    std::deque<Job> queued_;
    std::vector<Entry> answers_;
    std::deque<std::chrono::steady_clock::time_point> answeredAt_; // one per answer
    std::size_t busy_ = 0;
    std::vector<bool> free_; // per helper: waiting for a file
    std::size_t active_ = 1;
    std::size_t settled_ = 0; // active helpers that have read a file
    std::chrono::steady_clock::time_point settledAt_ {}; // when the last of them had
    bool helperMissing_ = false;
    bool closing_ = false;
    bool keepIdle_ = false;
    std::stop_callback<std::function<void()>> forward_; // the run's stop reaches the helpers
    std::vector<std::thread> threads_;
};

} // namespace

std::chrono::nanoseconds TextExtractionTask::throttleSleep(std::chrono::nanoseconds took)
{
    return std::clamp<std::chrono::nanoseconds>(took, shortestThrottle, longestThrottle);
}

std::size_t TextExtractionTask::helperCount(unsigned cores)
{
    return std::clamp<std::size_t>(cores > 1 ? cores - 1 : 1, 1, maxHelpers);
}

std::size_t TextExtractionTask::decodingHelperCount(unsigned cores)
{
    return std::clamp<std::size_t>(cores / 2, 1, std::min(maxDecodingHelpers, helperCount(cores)));
}

TextExtractionTask::Environment TextExtractionTask::forStore(IndexStore& store,
    const std::vector<ExtractClient*>& clients, unsigned cores,
    std::function<BackgroundWorkPolicy::Decision()> policy, std::function<void()> filesChanged,
    std::function<void(std::int64_t, bool)> textProgress, StoreFailureSink storeFailed)
{
    Environment e;
    e.pendingText = [&store, storeFailed](int limit) {
        return attemptStoreCall([&] { return store.pendingTextTargets(limit); }, storeFailed);
    };
    e.pendingTextCount = [&store] {
        return attemptStoreCall([&] { return std::int64_t(store.pendingTextCount()); });
    };
    e.writeText = [&store, storeFailed](const std::vector<std::vector<Entry>>& batches) {
        return attemptStoreCall([&] { return store.updateTextInBatches(batches); }, storeFailed);
    };
    e.writeLimit = storeWriteLimit;
    // The keywords take a good part of a write's time: the helpers' threads work them out.
    e.prepare = [](Entry& entry) { entry.prepareKeywords(); };
    e.helpers = clients.size();
    e.decodingHelpers = decodingHelperCount(cores);
    e.extract = [clients](std::size_t helper, const ExtractionTarget& file, std::stop_token stop) {
        return clients.at(helper)->content(file, stop);
    };
    e.rest = [clients](std::size_t helper) { clients.at(helper)->endHelpers(); };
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
    const auto waiting = [&] { return environment.pendingTextCount().value_or(0); };
    const std::size_t batch = batchSize;
    const std::size_t writeLimit = std::max(batch, environment.writeLimit);
    HelperCrew crew(environment, stop);
    // Files taken from the queue and not yet written: they are still at its front, so a look
    // for more skips them. The files fetched and not yet handed out wait in `fetched`; at most
    // `handLimit` others are being read or wait to be written.
    std::set<std::string> inHand;
    std::deque<ExtractionTarget> fetched;
    const std::size_t handLimit = 2 * writeLimit + batch * crew.helpers();
    // The files waiting are told before the first of them is read, which takes a while: until
    // then the queue would look empty.
    if (const auto count = waiting(); count > 0)
        environment.textProgress(count, false);

    std::unique_lock lock(crew.mutex());
    // Writes up to `count` answers in batches of ten, in one transaction; false when it failed.
    const auto writeAnswers = [&](std::size_t count) {
        std::vector<std::vector<Entry>> batches;
        for (auto left = std::min(count, crew.answerCount()); left > 0;) {
            batches.push_back(crew.takeAnswers(std::min(left, batch)));
            left -= batches.back().size();
        }
        if (batches.empty())
            return true;
        lock.unlock();
        const auto remaining = environment.writeText(batches);
        if (remaining) {
            for (std::size_t i = 0; i < batches.size(); ++i) {
                for (const auto& entry : batches[i])
                    inHand.erase(entry.path);
                environment.filesChanged();
                environment.textProgress(
                    i < remaining->size() ? (*remaining)[i] : waiting(), false);
            }
        }
        lock.lock();
        return remaining.has_value();
    };
    const auto stopping = [&] { return crew.helperMissing() || stop.stop_requested(); };
    const auto beingRead = [&] { return inHand.size() - fetched.size(); };
    // While the task writes, the helpers read what is queued for them: unless throttled, enough
    // is queued to keep them reading through a write, so reading and writing overlap, and
    // answers wait (longestWriteWait at most) to fill a transaction, which costs far less per
    // file than one of a single batch.
    bool filling = false;
    std::size_t queueDepth = crew.helpers();
    // The last look found nothing that is not in hand: look again once all is written.
    bool exhausted = false;
    // A part batch waits for more while more may come. Once the queue is exhausted it waits for
    // the files still being read, but no longer than stalledFileWait: the answers in hand do not
    // wait for a file that hangs its helper.
    const auto writeDeadline = [&] {
        if (crew.answerCount() == 0 || (crew.answerCount() < batch && !exhausted))
            return std::chrono::steady_clock::time_point::max();
        if (crew.answerCount() < batch)
            return crew.oldestAnswerAt() + stalledFileWait;
        return filling ? crew.oldestAnswerAt() + longestWriteWait
                       : std::chrono::steady_clock::time_point::min();
    };
    const auto writeDue = [&] {
        return crew.answerCount() >= writeLimit
            || std::chrono::steady_clock::now() >= writeDeadline();
    };
    bool writeFailed = false;
    for (;;) {
        // Unless throttled or paused, the helpers are kept while files wait to be handed out:
        // a helper that cannot read the files queued now (plain text behind a run of photos)
        // reads the ones after them.
        crew.keepIdleHelpers(filling && !exhausted);
        crew.waitUntil(lock, writeDeadline, [&] {
            return writeDue() || stopping()
                || (exhausted ? crew.idle()
                              : crew.queued() < queueDepth && beingRead() < handLimit);
        });
        if (writeDue()) {
            // Whole batches only: a part batch waits for more unless nothing more comes.
            const std::size_t whole
                = exhausted ? crew.answerCount() : crew.answerCount() / batch * batch;
            if (!writeAnswers(std::min(writeLimit, whole))) {
                writeFailed = true;
                break;
            }
            exhausted = false; // files may have come meanwhile
            continue;
        }
        if (stopping())
            break;
        if (exhausted) {
            if (crew.answerCount() == 0)
                break;
            if (!writeAnswers(crew.answerCount())) {
                writeFailed = true;
                break;
            }
            exhausted = false;
            continue;
        }

        lock.unlock();
        const Decision decision = environment.policy();
        lock.lock();
        filling = decision == Decision::run;
        crew.keepIdleHelpers(filling);
        queueDepth = filling ? writeLimit : crew.helpers();
        if (decision == Decision::pause) {
            crew.waitUntil(lock, [&] { return crew.idle() || stopping(); });
            if (stopping())
                break;
            if (!writeAnswers(crew.answerCount())) {
                writeFailed = true;
                break;
            }
            lock.unlock();
            environment.textProgress(waiting(), true);
            environment.sleep(pauseInterval, stop);
            lock.lock();
            continue;
        }
        if (fetched.empty()) {
            lock.unlock();
            const auto front = environment.pendingText(int(inHand.size() + writeLimit));
            lock.lock();
            if (!front)
                break;
            for (const auto& file : *front) {
                if (fetched.size() < writeLimit && inHand.insert(file.path).second)
                    fetched.push_back(file);
            }
            if (fetched.empty()) {
                exhausted = true;
                continue;
            }
        }
        const auto count = std::min(batch, fetched.size());
        crew.hand({fetched.begin(), fetched.begin() + std::ptrdiff_t(count)},
            decision == Decision::throttle);
        fetched.erase(fetched.begin(), fetched.begin() + std::ptrdiff_t(count));
    }
    // What was answered before the end is written; the files still being read are cancelled
    // and stay waiting.
    lock.unlock();
    crew.finish();
    lock.lock();
    if (!writeFailed)
        writeAnswers(crew.answerCount());
    lock.unlock();
    environment.textProgress(0, false);
}

} // namespace ambrel
