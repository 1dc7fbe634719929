#include "index/platform/InterruptibleSleep.h"

#include "index/platform/BootClock.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace ambrel {

bool sleepUnlessStopped(std::chrono::nanoseconds length, std::stop_token stop)
{
    using Seconds = std::chrono::duration<double>;
    // Condition variables wait on the monotonic clock, which stands still during a suspend:
    // wait in slices of at most a second and measure what is left on the boot clock.
    constexpr std::chrono::nanoseconds slice = std::chrono::seconds(1);
    const double deadline = BootClock::now() + Seconds(length).count();
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    while (!stop.stop_requested()) {
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
            Seconds(deadline - BootClock::now()));
        if (left <= std::chrono::nanoseconds::zero())
            return true;
        wake.wait_for(lock, stop, std::min(left, slice), [] { return false; });
    }
    return false;
}

} // namespace ambrel
