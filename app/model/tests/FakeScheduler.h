#pragma once
// A scheduler and clock for tests: time stands still until the test advances it, and then every
// timer that falls due runs at its exact due time, in due order (ties in the order scheduled).
// Time is kept in whole microseconds, so 0.12 + 0.88 is exactly 1.0. The wall clock starts at a
// fixed date and moves with the continuous clock; it may be read from any thread.

#include "app/model/AppEnvironment.h"

#include <QCoreApplication>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace ambrel::test {

class FakeScheduler : public Scheduler {
public:
    explicit FakeScheduler(double wallClockStart = 1'700'000'000.0)
        : wallClockStart_(wallClockStart)
    {
    }

    TaskHandle schedule(double seconds, std::function<void()> action) override
    {
        auto task = std::make_shared<Task>();
        const std::int64_t due = now_->load() + micros(seconds);
        queue_.emplace(std::make_pair(due, sequence_++), Entry {task, std::move(action)});
        return task;
    }

    double continuousNow() const override { return static_cast<double>(now_->load()) / 1e6; }

    // The wall clock: the start date plus the time advanced so far.
    double now() const { return wallClockStart_ + continuousNow(); }
    std::function<double()> clock() const
    {
        return [start = wallClockStart_, time = now_] {
            return start + static_cast<double>(time->load()) / 1e6;
        };
    }

    // Moves time forward, running each timer that falls due at its due time. Posted events
    // (results of work done on other threads) are not delivered here.
    void advance(double seconds)
    {
        const std::int64_t end = now_->load() + micros(seconds);
        while (!queue_.empty() && queue_.begin()->first.first <= end) {
            auto node = queue_.extract(queue_.begin());
            now_->store(node.key().first);
            Entry& entry = node.mapped();
            if (entry.task->pending) {
                entry.task->pending = false;
                entry.action();
            }
        }
        now_->store(end);
    }

    // Timers neither fired nor cancelled.
    int pendingCount() const
    {
        int count = 0;
        for (const auto& item : queue_)
            count += item.second.task->pending ? 1 : 0;
        return count;
    }

private:
    struct Task : ScheduledTask {
        bool pending = true;
        void cancel() override { pending = false; }
        bool isPending() const override { return pending; }
    };
    struct Entry {
        std::shared_ptr<Task> task;
        std::function<void()> action;
    };

    static std::int64_t micros(double seconds) { return std::llround(seconds * 1e6); }

    const double wallClockStart_;
    std::shared_ptr<std::atomic<std::int64_t>> now_
        = std::make_shared<std::atomic<std::int64_t>>(0);
    std::uint64_t sequence_ = 0;
    std::map<std::pair<std::int64_t, std::uint64_t>, Entry> queue_;
};

} // namespace ambrel::test
