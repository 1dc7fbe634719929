/*
 * Sleeps for a duration, or until a stop request arrives, whichever comes first.
 */
#include "index/InterruptibleSleep.h"

#include <condition_variable>
#include <mutex>

namespace ambrel {

// Nothing notifies this local condition variable and the predicate never holds, so only the
// timeout or the stop request ends the wait.
bool sleepUnlessStopped(std::chrono::nanoseconds duration, std::stop_token stop)
{
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    return !wake.wait_for(lock, stop, duration, [] { return false; });
}

} // namespace ambrel
