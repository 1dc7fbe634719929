#pragma once
// The helper side of the extraction protocol: announces itself ready, then answers each request
// on one socket until the indexer closes it.

#include "index/extraction/ExtractedContent.h"
#include "index/extraction/ExtractionTarget.h"
#include "index/extraction/FeaturePrint.h"
#include "index/extraction/MediaMetadata.h"
#include "index/extraction/Thumbnail.h"

#include <functional>
#include <optional>

namespace ambrel {

struct ExtractServer {
    using ContentHandler = std::function<std::optional<ExtractedContent>(const ExtractionTarget&)>;
    using MediaHandler = std::function<std::optional<MediaMetadata>(const ExtractionTarget&)>;
    using FeaturePrintHandler
        = std::function<std::optional<FeaturePrint::Data>(const ExtractionTarget&)>;

    // The file and the longest side wanted, in pixels.
    using ThumbnailHandler
        = std::function<std::optional<Thumbnail>(const ExtractionTarget&, int side)>;

    // Returns 0 when the other side closed the socket, 1 on a malformed request or a failed write.
    // Without a thumbnail handler every thumbnail request is answered with nothing found.
    static int serve(int socket, const ContentHandler& content, const MediaHandler& media,
        const FeaturePrintHandler& featurePrint, const ThumbnailHandler& thumbnail = {});
};

} // namespace ambrel
