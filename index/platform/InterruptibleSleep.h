#pragma once
// A sleep that a stop request ends at once and that counts time the machine spends suspended,
// so a 30-second pause before a suspend is over soon after the resume.

#include <chrono>
#include <stop_token>

namespace ambrel {

// Returns false when the sleep was cut short by a stop request.
bool sleepUnlessStopped(std::chrono::nanoseconds length, std::stop_token stop);

} // namespace ambrel
