#pragma once

// ThumbnailKey: how thumbnails are asked for and remembered. A requested side (in layout points)
// is rounded up to one of four buckets, so that nearby sizes share one image; the cache key is
// the file's path, its modification time and the bucket, so a file changed in place gets a
// fresh thumbnail. A view restarts its load when its identity changes: the identity holds the
// modification time too, and the side truncated to whole points, so that a side moving within a
// point does not restart it.

#include "core/FileCategory.h"

#include <string>

namespace ambrel {

struct ThumbnailKey {
    // 64, 128, 256 or 512: the smallest bucket at least `side`; 512 above that and for a side
    // that is not a number.
    static double bucketSide(double side);

    // "<path>|<modifiedAt>|<bucket>", the numbers as the shortest text that reads back as the
    // same double, whole numbers keeping ".0": "/a/plan.png|12.5|256.0".
    static std::string cacheKey(const std::string& path, double modifiedAt, double side);

    // "<path>|<modifiedAt>|<whole side>": "/a/b.png|12.5|136" for side 136.7.
    static std::string viewIdentity(const std::string& path, double modifiedAt, double side);

    // Whether a thumbnail fills its frame when the caller does not say: photos that are not
    // screenshots and videos fill; screenshots, documents and everything else fit inside.
    static bool fillsByDefault(FileCategory category, bool isScreenshot);

    // The margins, as fractions of the side: a fitted image's and the placeholder icon's.
    static constexpr double fittedInset = 0.08;
    static constexpr double iconInset = 0.18;

    // The shortest text of a double that reads back as the same value, whole numbers with ".0".
    static std::string doubleText(double value);
};

} // namespace ambrel
