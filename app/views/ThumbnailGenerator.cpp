/*
 * Turns a file into a thumbnail image. typeOf finds the MIME type from the index's name, then the
 * extension, then the first 4096 bytes. Raster images are decoded on the calling thread, while
 * PDFs, videos and HEIF types go to one extraction helper. Callers of the helper queue a Drawing
 * from their own stack in asked_ and wait on changed_; the generator's thread takes them one at a
 * time, calls the helper without the lock and marks each done. The mutex guards asked_,
 * startAsked_ and the counters, and only that thread touches helper_.
 */
#include "app/views/ThumbnailGenerator.h"

#include "index/platform/QuietFile.h"

#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>

#include <algorithm>
#include <span>
#include <utility>

namespace ambrel {

namespace {

// What the extraction helper draws: PDF pages, video frames and HEIF photos.
bool isForHelper(const QMimeType& type)
{
    // Ancestors are checked too, so a type whose parent is PDF or a video type also goes to the
    // helper.
    QStringList names = type.allAncestors();
    names.prepend(type.name());
    for (const QString& name : names) {
        if (name == QLatin1String("application/pdf") || name.startsWith(QLatin1String("video/"))
            || name == QLatin1String("image/heif") || name == QLatin1String("image/heic")
            || name == QLatin1String("image/avif"))
            return true;
    }
    return false;
}

// A JPEG without its end marker was cut short (a download still running, a damaged copy):
// decoded, its missing part would show as grey. Coded picture data never holds the marker, so
// it is looked for in the file's tail, where a picture's trailer may follow it.
bool jpegIsComplete(std::span<const std::uint8_t> bytes)
{
    // Only the last 256 KiB is scanned; for a 100 KiB file the start index is 0 and the whole file
    // is searched.
    const std::size_t tail = std::min<std::size_t>(bytes.size(), 256 * 1024);
    for (std::size_t i = bytes.size() - tail; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xD9)
            return true;
    }
    return false;
}

QMimeType typeOf(const ThumbnailSource& file)
{
    const QMimeDatabase database;
    if (file.contentType) {
        const QMimeType named = database.mimeTypeForName(QString::fromStdString(*file.contentType));
        // A name the database does not know, or its generic default, falls through to the
        // extension.
        if (named.isValid() && !named.isDefault())
            return named;
    }
    const QMimeType byName = database.mimeTypeForFile(
        QFile::decodeName(QByteArray::fromStdString(file.path)), QMimeDatabase::MatchExtension);
    if (!byName.isDefault())
        return byName;
    QuietFile quiet(file.path);
    if (!quiet.isOpen())
        return byName;
    // Content decides only when the extension says nothing, and only the first 4096 bytes are
    // read.
    return database.mimeTypeForData(
        QByteArray::fromStdString(quiet.readPrefix(4096).value_or(std::string())));
}

} // namespace

StandardThumbnailGenerator::StandardThumbnailGenerator(
    ExtractClient::Options helper, std::chrono::milliseconds idleLimit)
    : idleLimit_(idleLimit)
    , helper_(std::move(helper))
    , helperThread_([this](std::stop_token stop) { talkToHelper(stop); })
{
    static std::once_flag once;
    // Qt's allocation limit is process-wide, so it is set once however many generators are made.
    std::call_once(once, [] { QImageReader::setAllocationLimit(allocationLimitMegabytes); });
}

StandardThumbnailGenerator::~StandardThumbnailGenerator() = default;

int StandardThumbnailGenerator::helperStarts() const
{
    const std::lock_guard lock(mutex_);
    return starts_;
}

int StandardThumbnailGenerator::runningHelpers() const
{
    const std::lock_guard lock(mutex_);
    return running_;
}

void StandardThumbnailGenerator::talkToHelper(std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    auto lastDrawn = std::chrono::steady_clock::now();
    for (;;) {
        const auto wanted = [this] { return !asked_.empty() || startAsked_; };
        if (running_ > 0) {
            // A false return without a stop means nothing was asked for within idleLimit_ of the
            // last drawing, so the helpers are ended. The loop then waits again without a
            // deadline.
            if (!changed_.wait_until(lock, stop, lastDrawn + idleLimit_, wanted)
                && !stop.stop_requested()) {
                helper_.endHelpers();
                running_ = helper_.runningCount();
                continue;
            }
        } else {
            // With no helper running there is no idle deadline: the thread sleeps until something
            // is asked or a stop is requested.
            changed_.wait(lock, stop, wanted);
        }
        if (stop.stop_requested())
            break;
        // A file on its way starts the helper itself.
        const bool startOnly = std::exchange(startAsked_, false) && asked_.empty();
        if (startOnly) {
            // The lock is released around helper calls so callers can queue files and read the
            // counters meanwhile.
            lock.unlock();
            helper_.startThumbnailHelper();
            lock.lock();
            lastDrawn = std::chrono::steady_clock::now();
            starts_ = helper_.startCount();
            running_ = helper_.runningCount();
            continue;
        }
        // The pointer refers to a Drawing on a caller's stack; that caller stays blocked until
        // done is set, so the Drawing outlives this use.
        Drawing* drawing = asked_.front();
        asked_.pop_front();
        lock.unlock();
        auto answer = helper_.thumbnail(drawing->file, drawing->side);
        lock.lock();
        lastDrawn = std::chrono::steady_clock::now();
        starts_ = helper_.startCount();
        running_ = helper_.runningCount();
        drawing->picture = std::move(answer.value);
        drawing->done = true;
        // All waiters wake; each goes back to sleep unless its own done flag is set.
        changed_.notify_all();
    }
    // Whoever still waits gets nothing.
    for (Drawing* drawing : asked_)
        drawing->done = true;
    asked_.clear();
    // Callers released here find no picture and return a null image.
    changed_.notify_all();
}

void StandardThumbnailGenerator::prepareOneAtATime()
{
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock so the helper thread's wait predicate sees it when notified.
        startAsked_ = true;
    }
    changed_.notify_all();
}

bool StandardThumbnailGenerator::drawsOneAtATime(const ThumbnailSource& file) const
{
    return isForHelper(typeOf(file));
}

ExtractClient::Options StandardThumbnailGenerator::defaultHelperOptions()
{
    ExtractClient::Options options;
    options.timeLimit = std::chrono::seconds(15);
    return options;
}

QImage StandardThumbnailGenerator::generate(const ThumbnailSource& file, int pixels)
{
    // A zero or negative size asks for nothing, so a null image is returned before any file is
    // read.
    if (pixels < 1)
        return {};
    const QMimeType type = typeOf(file);
    if (isForHelper(type))
        return fromHelper(file, type.name().toStdString(), pixels);
    // An unknown (default) type is still tried, because the reader decides the format from the
    // content.
    if (type.name().startsWith(QLatin1String("image/")) || type.isDefault())
        return decodeRaster(file.path, pixels);
    return {};
}

QImage StandardThumbnailGenerator::decodeRaster(const std::string& path, int pixels)
{
    QuietFile file(path);
    if (!file.isOpen() || file.size() <= 0)
        return {};
    QFile device;
    if (!device.open(file.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {};
    // A JPEG whose tail lacks the end marker is refused rather than shown with a grey missing
    // part.
    if (reader.format() == "jpeg" && !jpegIsComplete(file.map()))
        return {};
    const QSize size = reader.size();
    if (size.isValid()) {
        const long long count = static_cast<long long>(size.width()) * size.height();
        // For example, 12000×9000 is 108,000,000 pixels, over the limit, so it is refused unless
        // the format can decode it scaled.
        if (count > maxUnscaledPixels && !reader.supportsOption(QImageIOHandler::ScaledSize))
            return {};
        // For example, 4000×3000 with pixels 256 gives a scaled size of 256×192.
        if (std::max(size.width(), size.height()) > pixels)
            reader.setScaledSize(size.scaled(pixels, pixels, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // This catches a size the reader could not tell in advance, or a scaled size the format
    // ignored.
    if (image.width() > pixels || image.height() > pixels)
        image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage StandardThumbnailGenerator::fromHelper(
    const ThumbnailSource& file, const std::string& mimeName, int pixels)
{
    ExtractionTarget target;
    target.path = file.path;
    target.category = mimeName.starts_with("video/") ? "videos" : "documents";
    Drawing drawing;
    drawing.file = std::move(target);
    // The requested side is capped at what a Thumbnail may hold.
    drawing.side = std::min(pixels, Thumbnail::maxSide);
    {
        // The other threads decode photos meanwhile, or wait here for their turn.
        std::unique_lock lock(mutex_);
        // Once the helper thread has stopped, nothing would mark a new Drawing done, so the call
        // returns null instead of waiting forever.
        if (helperThread_.get_stop_token().stop_requested())
            return {};
        asked_.push_back(&drawing);
        changed_.notify_all();
        changed_.wait(lock, [&] { return drawing.done; });
    }
    if (!drawing.picture)
        return {};
    const Thumbnail& thumbnail = *drawing.picture;
    // A QImage built on external bytes does not own them, and drawing dies at return, so copy()
    // takes the pixels.
    return QImage(reinterpret_cast<const uchar*>(thumbnail.pixels.data()), thumbnail.width,
        thumbnail.height, QImage::Format_ARGB32_Premultiplied)
        .copy();
}

} // namespace ambrel
