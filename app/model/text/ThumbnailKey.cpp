/*
 * Turns a requested side, a path and a modification time into a cache key and a view identity, and
 * picks a category's default fill.
 */
#include "app/model/text/ThumbnailKey.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ambrel {

double ThumbnailKey::bucketSide(double side)
{
    // Buckets are tried in ascending order: 100 gives 128 and 300 passes all three to reach 512.
    // NaN fails every <= test, so it also ends at 512.
    for (double bucket : {64.0, 128.0, 256.0}) {
        if (side <= bucket)
            return bucket;
    }
    return 512.0;
}

std::string ThumbnailKey::doubleText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // to_chars writes 256.0 as "256", so ".0" is appended; the finite check keeps "inf" and "nan"
    // from becoming "inf.0".
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

std::string ThumbnailKey::cacheKey(const std::string& path, double modifiedAt, double side)
{
    return path + '|' + doubleText(modifiedAt) + '|' + doubleText(bucketSide(side));
}

std::string ThumbnailKey::viewIdentity(const std::string& path, double modifiedAt, double side)
{
    // Whole points of a finite side within the range of a 64-bit integer; anything else is 0.
    const bool whole = std::isfinite(side) && std::fabs(side) < 9.0e18;
    // trunc goes toward zero, so 136.7 gives 136 and -2.5 gives -2; the 9e18 bound keeps the cast
    // inside the range of long long.
    const long long points = whole ? static_cast<long long>(std::trunc(side)) : 0;
    return path + '|' + doubleText(modifiedAt) + '|' + std::to_string(points);
}

bool ThumbnailKey::fillsByDefault(FileCategory category, bool isScreenshot)
{
    return (category == FileCategory::images && !isScreenshot) || category == FileCategory::videos;
}

} // namespace ambrel
