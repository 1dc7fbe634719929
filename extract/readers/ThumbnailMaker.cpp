/*
 * Turns PDFs, HEIF photos and video files into thumbnails. make sniffs the first kilobyte and
 * hands the file to pdfPage, heifImage or videoFrame; each decodes one picture and passes it to
 * fromImage, which scales it and copies it into premultiplied 32-bit pixels. The PDF and video
 * paths first silence Poppler's and FFmpeg's logging, once per process. Video and HEIF decoding is
 * bounded by maxDecodedPixels, and PDF drawing by a render deadline.
 */
#include "extract/readers/ThumbnailMaker.h"

#include "extract/readers/PdfDocument.h"

#include "extract/readers/MediaContainer.h"
#include "index/platform/QuietFile.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <libheif/heif.h>
#include <memory>
#include <mutex>
#include <poppler-qt6.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace ambrel::ThumbnailMaker {
namespace {

void silenceLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, {});
        av_log_set_level(AV_LOG_QUIET);
    });
}

bool startsLikePdf(const std::string& head)
{
    // The marker is looked for anywhere in the head, not only at byte zero.
    return head.find("%PDF-") != std::string::npos;
}

bool isHeif(const std::string& head)
{
    return head.size() >= 12
        && heif_check_filetype(reinterpret_cast<const std::uint8_t*>(head.data()), 12)
        == heif_filetype_yes_supported;
}

// The size that fits `side` with the shape of width × height, at least one pixel each way.
QSize fitted(double width, double height, int side)
{
    // The scale is taken against the longer side: 1920 × 1080 at side 256 scales by 256/1920 to
    // 256 × 144. The max with 1 keeps a very thin shape from rounding to zero.
    const double scale = side / std::max(width, height);
    return {std::max(1, int(std::lround(width * scale))),
        std::max(1, int(std::lround(height * scale)))};
}

bool renderOverdue(const QVariant& deadline)
{
    // This is Poppler's abort callback; the QVariant carries the timer's absolute deadline, which
    // is rebuilt here and checked on each call.
    return QDeadlineTimer(deadline.toLongLong(), Qt::PreciseTimer).hasExpired();
}

// Adapts FFmpeg's free functions, which take a pointer to the pointer, to unique_ptr's
// single-pointer deleter.
template<typename T, void (*Free)(T**)> struct AvDeleter {
    void operator()(T* value) const { Free(&value); }
};
using CodecContext
    = std::unique_ptr<AVCodecContext, AvDeleter<AVCodecContext, avcodec_free_context>>;
using Frame = std::unique_ptr<AVFrame, AvDeleter<AVFrame, av_frame_free>>;
using Packet = std::unique_ptr<AVPacket, AvDeleter<AVPacket, av_packet_free>>;

// The first frame decoded at or after the position, at most a few hundred packets in.
Frame decodeFrameFrom(AVFormatContext* context, AVStream* stream, AVCodecContext* codec)
{
    Packet packet(av_packet_alloc());
    Frame frame(av_frame_alloc());
    if (!packet || !frame)
        return nullptr;
    // Reading stops after 600 packets, so a stream that never yields a frame ends the search
    // instead of reading through the whole file.
    for (int packets = 0; packets < 600; ++packets) {
        const int read = av_read_frame(context, packet.get());
        if (read < 0) {
            // At end of file, a null packet puts the decoder into draining mode, so frames it
            // still buffers can be received below.
            avcodec_send_packet(codec, nullptr); // drain what the decoder holds
        } else if (packet->stream_index != stream->index) {
            av_packet_unref(packet.get());
            continue;
        } else {
            const int sent = avcodec_send_packet(codec, packet.get());
            av_packet_unref(packet.get());
            // EAGAIN means the decoder wants a frame taken out first, so the loop goes on to
            // receive; any other error skips the packet.
            if (sent < 0 && sent != AVERROR(EAGAIN))
                continue; // a damaged packet: try the next one
        }
        const int received = avcodec_receive_frame(codec, frame.get());
        if (received == 0)
            return frame;
        // EAGAIN from receive asks for more input; at end of file, or on any other error, no frame
        // will come.
        if (read < 0 || (received != AVERROR(EAGAIN)))
            return nullptr;
    }
    return nullptr;
}

// The frame converted to 32-bit pixels, scaled to fit `side` with its display aspect.
QImage frameImage(const AVFrame& frame, AVRational sampleAspect, int side)
{
    // Empty frames and frames over maxDecodedPixels are refused; the product is formed in long
    // long so large sizes cannot overflow int.
    if (frame.width <= 0 || frame.height <= 0
        || (long long)frame.width * frame.height > maxDecodedPixels)
        return {};
    double displayWidth = frame.width;
    // The sample aspect stretches the stored width to the shown width: a 720 × 576 frame with
    // 16:15 samples displays 768 wide.
    if (sampleAspect.num > 0 && sampleAspect.den > 0)
        displayWidth = frame.width * av_q2d(sampleAspect);
    // Frames are scaled down, never up.
    const QSize size = fitted(displayWidth, frame.height,
        std::min<int>(side, std::lround(std::max(displayWidth, double(frame.height)))));
    // swscale converts from the decoder's pixel format straight to BGRA at the fitted size, which
    // matches Format_ARGB32's byte order on little-endian machines.
    SwsContext* scaler
        = sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
            size.width(), size.height(), AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler)
        return {};
    QImage image(size, QImage::Format_ARGB32);
    if (image.isNull()) {
        sws_freeContext(scaler);
        return {};
    }
    std::uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    const int rows
        = sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, planes, strides);
    sws_freeContext(scaler);
    return rows > 0 ? image : QImage();
}

} // namespace

std::optional<Thumbnail> fromImage(const QImage& image, int side)
{
    if (image.isNull() || side < 1 || side > Thumbnail::maxSide)
        return std::nullopt;
    QImage scaled = image;
    if (image.width() > side || image.height() > side)
        scaled = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Premultiplied ARGB32 gives every source format the same 4-byte layout that the thumbnail
    // stores.
    scaled = scaled.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Thumbnail thumbnail {scaled.width(), scaled.height(), {}};
    thumbnail.pixels.resize(std::size_t(scaled.width()) * std::size_t(scaled.height()) * 4);
    // The copy goes row by row because a QImage row may be padded past width × 4 bytes, while the
    // thumbnail's buffer is tightly packed.
    for (int row = 0; row < scaled.height(); ++row)
        std::memcpy(thumbnail.pixels.data() + std::size_t(row) * std::size_t(scaled.width()) * 4,
            scaled.constScanLine(row), std::size_t(scaled.width()) * 4);
    if (!thumbnail.isValid())
        return std::nullopt;
    return thumbnail;
}

std::optional<Thumbnail> make(const ExtractionTarget& file, int side)
{
    if (file.isCloudOnly || side < 1 || side > Thumbnail::maxSide)
        return std::nullopt;
    QuietFile probe(file.path);
    if (!probe.isOpen() || probe.size() <= 0)
        return std::nullopt;
    // A failed read leaves the head empty, which matches neither PDF nor HEIF and so falls through
    // to the video reader.
    const std::string head = probe.readPrefix(1024).value_or(std::string());
    if (startsLikePdf(head))
        return pdfPage(file.path, side);
    if (isHeif(head))
        return heifImage(file.path, side);
    return videoFrame(file.path, side);
}

std::optional<Thumbnail> pdfPage(const std::string& path, int side)
{
    silenceLibraries();
    const PdfDocument pdf(path);
    Poppler::Document* document = pdf.document();
    if (!document || document->numPages() < 1)
        return std::nullopt;
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    const std::unique_ptr<Poppler::Page> page(document->page(0));
    if (!page)
        return std::nullopt;
    const QSizeF points = page->pageSizeF();
    // Written as !(x > 0) so that a NaN size is refused along with zero and negative ones.
    if (!(points.width() > 0) || !(points.height() > 0))
        return std::nullopt;
    // Poppler renders by DPI at 72 points per inch, so 72 × scale draws the longer side at side
    // pixels: an A4 page of 595 × 842 points at side 256 renders at about 21.9 DPI to 181 × 256.
    const double scale = side / std::max(1.0, std::max(points.width(), points.height()));
    const QSize size = fitted(points.width(), points.height(), side);
    // A page that draws for ever (forms nested inside forms) is given up at the deadline.
    const QDeadlineTimer deadline(pageRenderMilliseconds, Qt::PreciseTimer);
    QImage image = page->renderToImage(72.0 * scale, 72.0 * scale, 0, 0, size.width(),
        size.height(), Poppler::Page::Rotate0, nullptr, nullptr, renderOverdue,
        QVariant::fromValue(deadline.deadline()));
    // An expired deadline means Poppler gave up mid-render, so even a non-null image may be
    // incomplete and is dropped.
    if (image.isNull() || deadline.hasExpired())
        return std::nullopt;
    return fromImage(image, side);
}

std::optional<Thumbnail> videoFrame(const std::string& path, int side)
{
    silenceLibraries();
    MediaContainer container(path);
    AVFormatContext* context = container.context();
    if (!context)
        return std::nullopt;
    // Caps stream probing at five seconds of media.
    context->max_analyze_duration = 5 * AV_TIME_BASE;
    if (avformat_find_stream_info(context, nullptr) < 0)
        return std::nullopt;
    AVStream* stream = firstVideoStream(context);
    if (!stream)
        return std::nullopt;
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    CodecContext codec(decoder ? avcodec_alloc_context3(decoder) : nullptr);
    if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0)
        return std::nullopt;
    codec->thread_count = 1;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return std::nullopt;

    // A frame a tenth of the way in (at most ten seconds) skips black openings and titles.
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
        // For a two-minute clip, a tenth is 12 seconds, which is capped to 10; for a 30-second
        // clip it is 3. Stream -1 seeks in AV_TIME_BASE units.
        const std::int64_t target
            = std::min<std::int64_t>(context->duration / 10, 10 * AV_TIME_BASE);
        // A backward seek lands on a keyframe at or before the target; if that fails, a seek to
        // the start is tried.
        if (av_seek_frame(context, -1, target, AVSEEK_FLAG_BACKWARD) < 0)
            av_seek_frame(context, -1, 0, AVSEEK_FLAG_BACKWARD);
        // Flushing drops what the decoder held from before the seek, so the next frame comes from
        // the new position.
        avcodec_flush_buffers(codec.get());
    }
    Frame frame = decodeFrameFrom(context, stream, codec.get());
    if (!frame)
        return std::nullopt;
    const AVRational aspect = frame->sample_aspect_ratio.num > 0
        ? frame->sample_aspect_ratio
        : stream->codecpar->sample_aspect_ratio;
    QImage image = frameImage(*frame, aspect, side);
    if (image.isNull())
        return std::nullopt;

    // Phones store portrait videos turned and say so in the display matrix.
    std::size_t sideSize = 0;
    const std::uint8_t* matrix
        = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &sideSize);
    // The display matrix is nine 32-bit integers, and shorter side data is ignored; it is copied
    // into a local array before it is read.
    if (matrix && sideSize >= 9 * sizeof(std::int32_t)) {
        std::int32_t values[9];
        std::memcpy(values, matrix, sizeof values);
        const double degrees = av_display_rotation_get(values);
        // av_display_rotation_get gives a counter-clockwise angle, so the image is turned by its
        // negative; a multiple of 360 needs no turn.
        if (std::isfinite(degrees) && std::lround(degrees) % 360 != 0)
            image = image.transformed(QTransform().rotate(-degrees));
    }
    return fromImage(image, side);
}

std::optional<Thumbnail> heifImage(const std::string& path, int side)
{
    QuietFile file(path);
    const auto bytes = file.map();
    // The type is checked again on the mapped bytes, since this function is public and can be
    // called without make.
    if (bytes.size() < 12 || heif_check_filetype(bytes.data(), 12) != heif_filetype_yes_supported)
        return std::nullopt;
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(
        heif_context_alloc(), heif_context_free);
    heif_image_handle* primary = nullptr;
    // The context reads the mapping without copying it; bytes is declared first, so it is
    // destroyed last and outlives the context.
    if (!context
        || heif_context_read_from_memory_without_copy(
               context.get(), bytes.data(), bytes.size(), nullptr)
                .code
            != heif_error_Ok
        || heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(
        primary, heif_image_handle_release);

    // A stored thumbnail at least as large as asked for saves decoding the whole photo.
    heif_item_id ids[8];
    // Up to eight stored thumbnails are examined; the first whose longer side reaches side
    // replaces the primary handle, and otherwise the full photo is decoded.
    const int count = heif_image_handle_get_list_of_thumbnail_IDs(handle.get(), ids, 8);
    for (int i = 0; i < count; ++i) {
        heif_image_handle* stored = nullptr;
        if (heif_image_handle_get_thumbnail(handle.get(), ids[i], &stored).code != heif_error_Ok)
            continue;
        std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> thumbnail(
            stored, heif_image_handle_release);
        if (std::max(heif_image_handle_get_width(stored), heif_image_handle_get_height(stored))
            >= side) {
            handle = std::move(thumbnail);
            break;
        }
    }

    // The size limit is checked on the handle before decoding, so an oversized photo costs no
    // decode.
    const long long pixels = static_cast<long long>(heif_image_handle_get_width(handle.get()))
        * heif_image_handle_get_height(handle.get());
    if (pixels <= 0 || pixels > maxDecodedPixels)
        return std::nullopt;
    heif_image* decoded = nullptr;
    if (heif_decode_image(
            handle.get(), &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr)
            .code
        != heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(decoded, heif_image_release);
    int stride = 0;
    const std::uint8_t* data
        = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    // The stride must cover four bytes for each pixel of a row before the plane is read as
    // RGBA8888.
    if (!data || width <= 0 || height <= 0 || stride < width * 4)
        return std::nullopt;
    // The QImage borrows the decoded plane; fromImage copies the pixels into the thumbnail before
    // the image is released.
    return fromImage(QImage(data, width, height, stride, QImage::Format_RGBA8888), side);
}

} // namespace ambrel::ThumbnailMaker
