#pragma once
// A single-consumer queue that keeps the newest `capacity` waiting values: putting a value in
// never blocks and never fails, from any thread; when the buffer is full the oldest waiting value
// is dropped, or the queue's own way of making room decides what goes. The consumer takes values
// in the order they were put in, blocking or polling.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

namespace ambrel {

template<typename T> class LatestQueue {
public:
    // Given the waiting values and one more than the capacity, takes at least one away; values
    // whose loss a consumer would not notice go first, or what goes lives on in one that stays.
    using MakeRoom = std::function<void(std::deque<T>&)>;

    explicit LatestQueue(std::size_t capacity, MakeRoom makeRoom = {})
        : capacity_(capacity)
        , makeRoom_(std::move(makeRoom))
    {
    }

    LatestQueue(const LatestQueue&) = delete;
    LatestQueue& operator=(const LatestQueue&) = delete;

    // Adds a value, dropping the oldest waiting one beyond the capacity, and wakes the consumer.
    void put(T value)
    {
        std::function<void()> notify;
        {
            std::lock_guard lock(mutex_);
            if (capacity_ == 0)
                return;
            values_.push_back(std::move(value));
            while (values_.size() > capacity_) {
                const std::size_t before = values_.size();
                if (makeRoom_)
                    makeRoom_(values_);
                if (values_.size() >= before)
                    values_.pop_front();
            }
            notify = notifier_;
        }
        ready_.notify_one();
        if (notify)
            notify();
    }

    // The oldest waiting value, or nothing when none waits.
    std::optional<T> tryTake()
    {
        std::lock_guard lock(mutex_);
        return popLocked();
    }

    // Waits for a value; gives nothing only when `stop` is requested first.
    std::optional<T> take(std::stop_token stop = {})
    {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, stop, [&] { return !values_.empty(); });
        return popLocked();
    }

    // Waits at most `timeout` for a value.
    template<typename Rep, typename Period>
    std::optional<T> takeFor(std::chrono::duration<Rep, Period> timeout)
    {
        std::unique_lock lock(mutex_);
        ready_.wait_for(lock, timeout, [&] { return !values_.empty(); });
        return popLocked();
    }

    // Called on the producer's thread after each put, outside the queue's lock; lets a consumer
    // on an event loop schedule a drain on its own thread instead of blocking in take().
    void setNotifier(std::function<void()> notifier)
    {
        std::lock_guard lock(mutex_);
        notifier_ = std::move(notifier);
    }

    std::size_t size() const
    {
        std::lock_guard lock(mutex_);
        return values_.size();
    }

private:
    std::optional<T> popLocked()
    {
        if (values_.empty())
            return std::nullopt;
        T value = std::move(values_.front());
        values_.pop_front();
        return value;
    }

    const std::size_t capacity_;
    const MakeRoom makeRoom_;
    mutable std::mutex mutex_;
    std::condition_variable_any ready_;
    std::deque<T> values_;
    std::function<void()> notifier_;
};

} // namespace ambrel
