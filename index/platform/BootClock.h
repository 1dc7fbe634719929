#pragma once
// Seconds on a clock that keeps counting while the machine sleeps, for durations that the user
// reads (a scan's length) and for timers that must fire after a suspend (the periodic rescans).

#include <ctime>

namespace ambrel {

struct BootClock {
    // Seconds since an arbitrary start, never going back.
    static double now()
    {
        timespec t {};
        clock_gettime(CLOCK_BOOTTIME, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    }
};

} // namespace ambrel
