/*
 * Range checks for each media field, which isInRange combines, so a helper reply holding any
 * present value outside its range is rejected; absent fields always pass.
 */
#include "index/extraction/MediaMetadata.h"

#include <cmath>

namespace ambrel {

namespace {

bool isSpaceOrControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Bytes up to 0x20 cover the ASCII controls and space; 0x7f is DEL.
    return byte <= 0x20 || byte == 0x7f;
}

} // namespace

bool MediaMetadata::isPixelSide(std::int64_t value)
{
    return value >= 1 && value <= maxPixelSide;
}

bool MediaMetadata::isDuration(double seconds)
{
    // Zero fails here, while a page count of 0 passes.
    return std::isfinite(seconds) && seconds > 0 && seconds <= maxDuration;
}

bool MediaMetadata::isPageCount(std::int64_t value)
{
    return value >= 0 && value <= maxPageCount;
}

bool MediaMetadata::isDeviceText(std::string_view text)
{
    // Only the two end bytes are checked, so inner spaces, as in a two-word make, pass.
    return !text.empty() && text.size() <= maxDeviceTextBytes && !isSpaceOrControl(text.front())
        && !isSpaceOrControl(text.back());
}

bool MediaMetadata::isEmpty() const
{
    return !pixelWidth && !pixelHeight && !duration && !deviceMake && !deviceModel && !pageCount;
}

bool MediaMetadata::isInRange() const
{
    return (!pixelWidth || isPixelSide(*pixelWidth)) && (!pixelHeight || isPixelSide(*pixelHeight))
        && (!duration || isDuration(*duration)) && (!deviceMake || isDeviceText(*deviceMake))
        && (!deviceModel || isDeviceText(*deviceModel)) && (!pageCount || isPageCount(*pageCount));
}

} // namespace ambrel
