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

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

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
    // Whether the file is drawn by a helper that draws one file at a time: the loader keeps
    // such files in a line of their own, so that waiting for the helper holds none of the
    // threads that decode photos. Called on the loader's threads.
    virtual bool drawsOneAtATime(const ThumbnailSource& file) const
    {
        (void)file;
        return false;
    }
    // Files drawn one at a time may be asked for soon: get what draws them going (start its
    // helper) without waiting for it. Called on the main thread.
    virtual void prepareOneAtATime() { }
};

class StandardThumbnailGenerator : public ThumbnailGenerator {
public:
    // Raster images with more pixels than this are not decoded unless the format can decode
    // them scaled down (JPEG can).
    static constexpr long long maxUnscaledPixels = 100'000'000;
    // The most Qt's image reader may allocate for one image, in megabytes.
    static constexpr int allocationLimitMegabytes = 256;

    // The generator's threads share one extraction helper: a helper holds some 40 to 80 MB,
    // and the files it draws are few beside the photos decoded here. It is started with the
    // first such file and ended once it drew nothing for `idleLimit`. The generator's own
    // thread talks to it: a helper ends with the thread that started it (it is told of its
    // parent's end by the kernel, per thread), and the loader's threads come and go.
    static constexpr std::chrono::milliseconds idleHelperLimit {5000};

    // `helper` configures the extraction helper.
    explicit StandardThumbnailGenerator(ExtractClient::Options helper = defaultHelperOptions(),
        std::chrono::milliseconds idleLimit = idleHelperLimit);
    ~StandardThumbnailGenerator() override;

    QImage generate(const ThumbnailSource& file, int pixels) override;
    // PDFs, videos and HEIF photos: the helper draws them, one at a time.
    bool drawsOneAtATime(const ThumbnailSource& file) const override;
    // Starts the helper on the generator's thread, unless it runs; it ends after the idle
    // limit as always when no file comes.
    void prepareOneAtATime() override;

    // A raster image by Qt's reader; null when it is none Qt reads or cannot be decoded.
    static QImage decodeRaster(const std::string& path, int pixels);
    // A shorter time limit than the indexer's: one page or frame, not a document's text.
    static ExtractClient::Options defaultHelperOptions();

    // How many helper processes were started so far, and how many run now.
    int helperStarts() const;
    int runningHelpers() const;

private:
    // A file for the helper and, once drawn, its picture.
    struct Drawing {
        ExtractionTarget file;
        int side = 0;
        std::optional<Thumbnail> picture;
        bool done = false;
    };

    QImage fromHelper(const ThumbnailSource& file, const std::string& mimeName, int pixels);
    // The helper's thread: draws the files asked for one at a time and ends the helper once
    // it drew nothing for the idle limit, until `stop`.
    void talkToHelper(std::stop_token stop);

    const std::chrono::milliseconds idleLimit_;
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<Drawing*> asked_; // waiting for the helper, oldest first
    bool startAsked_ = false; // the helper is wanted before any file
    ExtractClient helper_; // used on the helper's thread only
    int starts_ = 0;
    int running_ = 0;
    std::jthread helperThread_; // last: stopped and joined before the helper is taken down
};

} // namespace ambrel
