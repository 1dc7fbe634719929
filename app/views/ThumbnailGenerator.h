#pragma once

// ThumbnailGenerator: what makes one thumbnail for the loader. The standard generator decodes
// raster images here with Qt's image reader — scaled while decoding where the format allows,
// turned by the EXIF orientation, refused beyond a size that would need too much memory or when
// a JPEG was cut short — and
// leaves PDFs, videos and HEIF photos to the extraction helper process, where a hostile file
// costs a placeholder and never the application. Files are read without touching their access
// time (the clean-up rules read it as "last opened"). Tests give the loader fakes.

#include "index/extraction/ExtractClient.h"

#include <QImage>

#include <memory>
#include <optional>
#include <string>

namespace ambrel {

// The file a thumbnail is made of.
struct ThumbnailSource {
    std::string path;
    std::optional<std::string> contentType; // the index's MIME name; found from the name if absent
};

class ThumbnailGenerator {
public:
    virtual ~ThumbnailGenerator() = default;
    // A picture of the file whose longer side is at most `pixels`, or a null image when none
    // can be made. Called on the loader's threads, several at once.
    virtual QImage generate(const ThumbnailSource& file, int pixels) = 0;
};

class StandardThumbnailGenerator : public ThumbnailGenerator {
public:
    // Raster images with more pixels than this are not decoded unless the format can decode
    // them scaled down (JPEG can).
    static constexpr long long maxUnscaledPixels = 100'000'000;
    // The most Qt's image reader may allocate for one image, in megabytes.
    static constexpr int allocationLimitMegabytes = 256;

    // `helper` configures the extraction helpers: one per thread that needs one, ending with
    // that thread (the helper is bound to the thread that starts it).
    explicit StandardThumbnailGenerator(ExtractClient::Options helper = defaultHelperOptions());
    ~StandardThumbnailGenerator() override;

    QImage generate(const ThumbnailSource& file, int pixels) override;

    // A raster image by Qt's reader; null when it is none Qt reads or cannot be decoded.
    static QImage decodeRaster(const std::string& path, int pixels);
    // A shorter time limit than the indexer's: one page or frame, not a document's text.
    static ExtractClient::Options defaultHelperOptions();

private:
    QImage fromHelper(const ThumbnailSource& file, const std::string& mimeName, int pixels);

    ExtractClient::Options helperOptions_;
    int identity_ = 0; // tells this generator's helpers from another's on one thread
};

} // namespace ambrel
