#pragma once
// A sleep on the monotonic clock that a stop request ends at once.

#include <chrono>
#include <stop_token>

namespace ambrel {

// Returns false when the sleep was cut short by a stop request.
bool sleepUnlessStopped(std::chrono::nanoseconds duration, std::stop_token stop);

} // namespace ambrel
