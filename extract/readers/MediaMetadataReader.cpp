/*
 * Reads media facts by category: read sends images to readImage, videos and music to
 * readAudioVisual, and PDF documents to pageCount. readImage takes the header size from Qt's
 * reader and orientation, make and model from exiv2 over the file's mapped bytes. When Qt does not
 * recognise the bytes, it falls back to libheif. readAudioVisual opens the file through
 * MediaContainer, probes only when the header lacks a duration or frame size, and turns the
 * display matrix into a shown size with displaySize. Library failures become absent results or
 * fields, and silenceLibraries runs first so exiv2 and FFmpeg log nothing.
 */
#include "extract/readers/MediaMetadataReader.h"

#include "extract/readers/MediaContainer.h"
#include "extract/readers/PdfDocument.h"
#include "extract/readers/UnicodeText.h"
#include "index/platform/QuietFile.h"
#include "search/Text.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>

#include <cmath>
#include <exiv2/exiv2.hpp>
#include <libheif/heif.h>
#include <memory>
#include <mutex>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace ambrel {
namespace {

void silenceLibraries()
{
    // call_once sets these process-wide log levels on the first read only, even when reads run
    // concurrently.
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        av_log_set_level(AV_LOG_QUIET);
    });
}

// A side in pixels, absent unless it is one the index keeps.
std::optional<std::int64_t> pixelSide(std::int64_t value)
{
    return MediaMetadata::isPixelSide(value) ? std::optional(value) : std::nullopt;
}

// Tags from one EXIF block; each stays absent when its tag is missing or of an unexpected type.
struct ExifFacts {
    std::optional<long> orientation;
    std::optional<std::string> make;
    std::optional<std::string> model;
};

std::optional<std::string> exifText(const Exiv2::ExifData& exif, const char* key)
{
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    // Only ASCII-typed tags are taken, and trimmedText can still reject one, for example when it
    // is blank.
    if (found == exif.end() || found->typeId() != Exiv2::asciiString)
        return std::nullopt;
    return MediaMetadataReader::trimmedText(found->toString());
}

ExifFacts exifFacts(const Exiv2::ExifData& exif)
{
    ExifFacts facts;
    const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    // Orientation must be an integer type with at least one value; a rational or string tag is
    // ignored. toLong reads its first value.
    if (orientation != exif.end() && orientation->count() > 0
        && (orientation->typeId() == Exiv2::unsignedShort
            || orientation->typeId() == Exiv2::unsignedLong
            || orientation->typeId() == Exiv2::signedShort
            || orientation->typeId() == Exiv2::signedLong))
        facts.orientation = orientation->toLong();
    facts.make = exifText(exif, "Exif.Image.Make");
    facts.model = exifText(exif, "Exif.Image.Model");
    return facts;
}

ExifFacts exifFactsOfImage(std::span<const std::uint8_t> bytes)
{
    try {
        // Exiv2 picks the format from the bytes and throws on corrupt data; the catch turns that
        // into no facts.
        auto image = Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size()));
        if (!image.get())
            return {};
        image->readMetadata();
        return exifFacts(image->exifData());
    } catch (...) {
        return {};
    }
}

// HEIC and its relatives: libheif reports the size after the container's rotation and mirroring,
// which is the displayed size, so no orientation tag is applied on top.
std::optional<MediaMetadata> readHeif(std::span<const std::uint8_t> bytes)
{
    // Only the first 12 bytes are checked, and a file shorter than that is rejected before libheif
    // sees it.
    if (bytes.size() < 12 || heif_check_filetype(bytes.data(), 12) != heif_filetype_yes_supported)
        return std::nullopt;
    // The memory is read without copying, so the bytes passed in must outlive the context.
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(
        heif_context_alloc(), heif_context_free);
    if (!context
        || heif_context_read_from_memory_without_copy(
               context.get(), bytes.data(), bytes.size(), nullptr)
                .code
            != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* raw = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &raw).code != heif_error_Ok)
        return std::nullopt;
    // Declared after the context, the handle is released before it.
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(
        raw, heif_image_handle_release);
    MediaMetadata result;
    result.pixelWidth = pixelSide(heif_image_handle_get_width(handle.get()));
    result.pixelHeight = pixelSide(heif_image_handle_get_height(handle.get()));
    // At most one Exif block is asked for; without one, make and model stay absent.
    heif_item_id exifId = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle.get(), "Exif", &exifId, 1) == 1) {
        const size_t size = heif_image_handle_get_metadata_size(handle.get(), exifId);
        std::vector<std::uint8_t> block(size);
        if (size > 4
            && heif_image_handle_get_metadata(handle.get(), exifId, block.data()).code
                == heif_error_Ok) {
            // The block starts with the big-endian offset of the TIFF header past these 4 bytes.
            const std::size_t skip = 4
                + ((std::size_t(block[0]) << 24) | (std::size_t(block[1]) << 16)
                    | (std::size_t(block[2]) << 8) | std::size_t(block[3]));
            // The offset comes from the block's first four bytes. A block beginning 00 00 00 06
            // skips 4 + 6 = 10 bytes, and an offset at or past the end leaves the tags unread.
            if (skip < size) {
                try {
                    Exiv2::ExifData exif;
                    // A parse error throws and is swallowed, so the sizes already found are still
                    // returned.
                    Exiv2::ExifParser::decode(
                        exif, block.data() + skip, static_cast<long>(size - skip));
                    const ExifFacts facts = exifFacts(exif);
                    result.deviceMake = facts.make;
                    result.deviceModel = facts.model;
                } catch (...) {
                }
            }
        }
    }
    return result;
}

std::optional<std::string> quickTimeText(AVFormatContext* context, const char* key)
{
    // Matches the key exactly as written, case included, in the container's top-level metadata.
    const AVDictionaryEntry* entry
        = av_dict_get(context->metadata, key, nullptr, AV_DICT_MATCH_CASE);
    if (!entry || !entry->value)
        return std::nullopt;
    return MediaMetadataReader::trimmedText(entry->value);
}

} // namespace

std::optional<std::string> MediaMetadataReader::trimmedText(std::string_view text)
{
    const std::string decoded = text::sanitized(text);
    const auto trimmed = UnicodeText::trimWhitespaceAndControls(decoded);
    if (!MediaMetadata::isDeviceText(trimmed))
        return std::nullopt;
    return std::string(trimmed);
}

std::optional<MediaMetadata> MediaMetadataReader::read(const ExtractionTarget& file)
{
    // Cloud-only files get no facts, and nothing is opened for them.
    if (file.isCloudOnly)
        return std::nullopt;
    if (file.category == "images")
        return readImage(file.path);
    if (file.category == "videos")
        return readAudioVisual(file.path, true);
    if (file.category == "music")
        return readAudioVisual(file.path, false);
    if (file.category == "documents" && file.fileExtension == "pdf")
        return pageCount(file.path);
    return std::nullopt;
}

std::optional<MediaMetadata> MediaMetadataReader::readImage(const std::string& path)
{
    silenceLibraries();
    QuietFile file(path);
    if (!file.isOpen())
        return std::nullopt;
    QFile device;
    // QFile reads the QuietFile's descriptor without owning it (DontCloseHandle), so the path is
    // not opened again and QuietFile still closes the descriptor.
    if (!device.open(file.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return std::nullopt;
    QImageReader reader(&device);
    // The format is chosen from the content, not from the path's extension.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return readHeif(file.map());

    MediaMetadata result;
    // The size comes from the header without decoding pixels; a side the index does not keep
    // becomes absent through pixelSide.
    const QSize size = reader.size();
    std::optional<std::int64_t> width = pixelSide(size.width());
    std::optional<std::int64_t> height = pixelSide(size.height());
    const ExifFacts facts = exifFactsOfImage(file.map());
    // Orientations 5 to 8 turn the picture a quarter turn, so a 4000×3000 image tagged 6 is
    // recorded as 3000×4000.
    if (facts.orientation && *facts.orientation >= 5 && *facts.orientation <= 8)
        std::swap(width, height);
    result.pixelWidth = width;
    result.pixelHeight = height;
    result.deviceMake = facts.make;
    result.deviceModel = facts.model;
    return result;
}

std::optional<MediaMetadata> MediaMetadataReader::readAudioVisual(
    const std::string& path, bool video)
{
    silenceLibraries();
    MediaContainer container(path);
    AVFormatContext* context = container.context();
    if (!context)
        return std::nullopt;
    // Music gets no stream, so no display size is worked out for it.
    AVStream* stream = video ? firstVideoStream(context) : nullptr;
    // Containers without a header duration (raw streams) or without a track size need a short
    // probe.
    if (context->duration == AV_NOPTS_VALUE || (stream && stream->codecpar->width <= 0)) {
        // 5 * AV_TIME_BASE is five seconds in FFmpeg's microsecond time base, which bounds how
        // much the probe analyses.
        context->max_analyze_duration = 5 * AV_TIME_BASE;
        if (avformat_find_stream_info(context, nullptr) < 0)
            return std::nullopt;
        // Probing can add or fill in streams, so the video stream is looked up again.
        stream = video ? firstVideoStream(context) : nullptr;
    }
    if (context->duration == AV_NOPTS_VALUE)
        return std::nullopt;
    // A duration of 90500000 in the microsecond time base gives 90.5 seconds.
    const double seconds = double(context->duration) / AV_TIME_BASE;
    if (!MediaMetadata::isDuration(seconds))
        return std::nullopt;

    MediaMetadata result;
    result.duration = seconds;
    if (stream && stream->codecpar->width > 0 && stream->codecpar->height > 0) {
        size_t sideSize = 0;
        const uint8_t* side = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &sideSize);
        std::array<std::int32_t, 9> matrix {};
        // A side-data block shorter than nine 32-bit values is ignored, and the coded size is then
        // used as it stands.
        const bool hasMatrix = side && sideSize >= sizeof(matrix);
        // memcpy copies into aligned storage instead of reading int32 values through the byte
        // pointer.
        if (hasMatrix)
            std::memcpy(matrix.data(), side, sizeof(matrix));
        if (const auto shown = displaySize(
                stream->codecpar->width, stream->codecpar->height, hasMatrix ? &matrix : nullptr)) {
            result.pixelWidth = pixelSide(shown->first);
            result.pixelHeight = pixelSide(shown->second);
        }
    }
    // Only these QuickTime keys are read; other containers' device tags are not looked at.
    result.deviceMake = quickTimeText(context, "com.apple.quicktime.make");
    result.deviceModel = quickTimeText(context, "com.apple.quicktime.model");
    return result;
}

std::optional<std::pair<std::int64_t, std::int64_t>> MediaMetadataReader::displaySize(
    double width, double height, const std::array<std::int32_t, 9>* matrix)
{
    // Without a matrix, the identity leaves the coded size unchanged.
    double a = 1, b = 0, c = 0, d = 1;
    if (matrix) {
        // These entries are 16.16 fixed point, so 65536 is 1.0; a quarter turn has a = d = 0 and
        // b, c of ±65536.
        a = (*matrix)[0] / 65536.0;
        b = (*matrix)[1] / 65536.0;
        c = (*matrix)[3] / 65536.0;
        d = (*matrix)[4] / 65536.0;
    }
    // The corners (0,0), (w,0), (0,h), (w,h) map to x' = a·x + c·y and y' = b·x + d·y; the
    // translation does not change the bounding box's size.
    const double xs[] = {0, a * width, c * height, a * width + c * height};
    const double ys[] = {0, b * width, d * height, b * width + d * height};
    // With b = 1 and c = −1 and a 1920×1080 frame, xs is {0, 0, −1080, −1080} and ys is {0, 1920,
    // 0, 1920}, giving 1080×1920.
    const auto [xMin, xMax] = std::minmax({xs[0], xs[1], xs[2], xs[3]});
    const auto [yMin, yMax] = std::minmax({ys[0], ys[1], ys[2], ys[3]});
    const double shownWidth = std::abs(xMax - xMin);
    const double shownHeight = std::abs(yMax - yMin);
    // Kept below the int64 maximum of about 9.22e18 so that llround cannot overflow.
    constexpr double limit = 9.2e18;
    if (!std::isfinite(shownWidth) || !std::isfinite(shownHeight) || shownWidth > limit
        || shownHeight > limit)
        return std::nullopt;
    // llround rounds half away from zero, so 1919.5 becomes 1920.
    return std::pair {static_cast<std::int64_t>(std::llround(shownWidth)),
        static_cast<std::int64_t>(std::llround(shownHeight))};
}

std::optional<MediaMetadata> MediaMetadataReader::pageCount(const std::string& path)
{
    const PdfDocument pdf(path);
    if (!pdf.document())
        return std::nullopt;
    MediaMetadata result;
    // A page count outside isPageCount leaves the field absent but still returns a result.
    if (MediaMetadata::isPageCount(pdf.document()->numPages()))
        result.pageCount = pdf.document()->numPages();
    return result;
}

} // namespace ambrel
