#include "index/extraction/MediaMetadata.h"

namespace ambrel {

bool MediaMetadata::isEmpty() const
{
    return !pixelWidth && !pixelHeight && !duration && !deviceMake && !deviceModel && !pageCount;
}

} // namespace ambrel
