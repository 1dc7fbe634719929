#include "extract/readers/FeaturePrintMaker.h"

#include "extract/readers/ImageSignature.h"
#include "index/platform/QuietFile.h"

#include <algorithm>
#include <libheif/heif.h>
#include <limits>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/img_hash.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <span>

namespace ambrel::FeaturePrintMaker {
namespace {

using FeaturePrint::Data;

std::optional<Data> ofImage(const cv::Mat& image)
{
    if (image.empty())
        return std::nullopt;
    cv::Mat hash;
    try {
        cv::img_hash::pHash(image, hash);
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
    if (hash.total() * hash.elemSize() != FeaturePrint::hashBytes)
        return std::nullopt;
    return FeaturePrint::fromHash(hash.data);
}

// Whether the bytes start like an HEIF container (HEIC, AVIF and their relatives), which the
// image codecs here do not read.
bool isHeif(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 12
        && heif_check_filetype(bytes.data(), 12) == heif_filetype_yes_supported;
}

// The primary image of an HEIF file, with its rotation applied, as BGR; empty when it cannot
// be decoded.
cv::Mat decodeHeif(std::span<const std::uint8_t> bytes)
{
    const std::unique_ptr<heif_context, void (*)(heif_context*)> context(
        heif_context_alloc(), heif_context_free);
    if (!context
        || heif_context_read_from_memory_without_copy(
            context.get(), bytes.data(), bytes.size(), nullptr)
               .code)
        return {};
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &handle).code)
        return {};
    const std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> ownedHandle(
        handle, heif_image_handle_release);
    heif_image* image = nullptr;
    if (heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr)
            .code)
        return {};
    const std::unique_ptr<heif_image, void (*)(const heif_image*)> ownedImage(
        image, heif_image_release);
    int stride = 0;
    const std::uint8_t* pixels
        = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image, heif_channel_interleaved);
    const int height = heif_image_get_height(image, heif_channel_interleaved);
    if (!pixels || width <= 0 || height <= 0 || stride < width * 3)
        return {};
    const cv::Mat rgb(
        height, width, CV_8UC3, const_cast<std::uint8_t*>(pixels), std::size_t(stride));
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

// An encoded image in memory decoded with the given OpenCV flags; empty when it cannot be.
cv::Mat decodedImage(std::span<const std::uint8_t> bytes, int flags)
{
    if (bytes.empty() || bytes.size() > std::size_t(std::numeric_limits<int>::max()))
        return {};
    const cv::Mat encoded(1, int(bytes.size()), CV_8U, const_cast<std::uint8_t*>(bytes.data()));
    return cv::imdecode(encoded, flags);
}

} // namespace

std::optional<Data> ofFile(const std::string& path)
{
    // Decoded from the bytes of a quiet descriptor: the codecs would open the path themselves
    // and make the photo look recently opened. The bytes are read rather than mapped: unmapping
    // each photo flushed the address translations of every thread of the decoders' pools, which
    // made a print nearly twice as slow.
    const QuietFile file(path);
    const auto size = file.size();
    if (size <= 0)
        return std::nullopt;
    // A file whose first bytes no decoder recognises gets no print whatever follows them: it is
    // turned away before the rest is read, which was most of the cost of such a file (a library
    // may hold thousands of them under photo names, asked about again on every search).
    auto contents = file.readPrefix(std::min(std::size_t(size), ImageSignature::headSize));
    if (!contents || contents->empty())
        return std::nullopt;
    if (!ImageSignature::mayBeImage(
            {reinterpret_cast<const std::uint8_t*>(contents->data()), contents->size()}))
        return FeaturePrint::notAnImage();
    if (contents->size() < std::size_t(size))
        contents = file.readPrefix(std::size_t(size));
    if (!contents || contents->empty())
        return std::nullopt;
    const std::span<const std::uint8_t> bytes(
        reinterpret_cast<const std::uint8_t*>(contents->data()), contents->size());
    try {
        // The hash works on a 32×32 reduction, so a decoder-side reduction loses nothing and
        // keeps large photos cheap; EXIF orientation is applied.
        const cv::Mat image
            = isHeif(bytes) ? decodeHeif(bytes) : decodedImage(bytes, cv::IMREAD_REDUCED_COLOR_2);
        if (image.empty())
            return FeaturePrint::notAnImage();
        return ofImage(image);
    } catch (const cv::Exception&) {
        return std::nullopt; // not known to be the file's fault
    }
}

std::optional<Data> ofEncodedImage(const std::uint8_t* bytes, std::size_t size)
{
    try {
        return ofImage(decodedImage({bytes, size}, cv::IMREAD_COLOR));
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
}

} // namespace ambrel::FeaturePrintMaker
