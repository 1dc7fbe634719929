#pragma once
// The text of a byte count, as every size in the application is shown.

#include <cstdint>
#include <string>

namespace ambrel {

struct ByteSize {
    // Decimal units (1 KB = 1,000 bytes), the unit chosen so the number stays below 1,000
    // after rounding; no fraction digits for bytes and KB, one for MB, two for GB and larger,
    // trailing fraction zeros dropped: "Zero KB", "1 byte", "999 bytes", "2 KB" (1,500),
    // "1.2 MB" (1,234,567), "10 MB", "1.23 GB", "1.5 GB". A negative count gets a "-".
    static std::string format(std::int64_t bytes);
};

} // namespace ambrel
