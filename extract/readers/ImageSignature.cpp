#include "extract/readers/ImageSignature.h"

#include <algorithm>
#include <string_view>

namespace ambrel::ImageSignature {
namespace {

// Leading bytes each image codec recognises, shortened where the codec looks further so that a
// prefix covers every variant it takes. A codec picks a file by these bytes alone, so a file that
// starts with none of them is one no codec reads. GIF, JPEG XL and AVIF are read by codecs that
// later OpenCV releases bring: with them here an upgrade does not quietly turn such photos away.
struct Mark {
    std::size_t offset;
    std::string_view bytes;
};

using namespace std::string_view_literals;

constexpr Mark marks[] = {
    {0, "\xFF\xD8"sv}, // JPEG
    {0, "\x89PNG"sv}, // PNG
    {0, "BM"sv}, // BMP
    {0, "II"sv}, // TIFF and BigTIFF, little-endian
    {0, "MM"sv}, // TIFF and BigTIFF, big-endian
    {0, "RIFF"sv}, // WebP in its container
    {0, "VP8"sv}, // a WebP chunk without the container
    {0, "\x2F"sv}, // a bare lossless WebP stream
    {3, "\x9D\x01\x2A"sv}, // a bare lossy WebP (VP8) key frame
    {0, "\x00\x00\x00\x0C"sv}, // JPEG 2000 (JP2) and JPEG XL containers
    {0, "\xFF\x4F"sv}, // a JPEG 2000 codestream
    {0, "\xFF\x0A"sv}, // a JPEG XL codestream
    {0, "\x76\x2F\x31\x01"sv}, // OpenEXR
    {0, "#?"sv}, // Radiance HDR
    {0, "\x59\xA6\x6A\x95"sv}, // Sun raster
    {0, "P1"sv}, // PBM as text
    {0, "P2"sv}, // PGM as text
    {0, "P3"sv}, // PPM as text
    {0, "P4"sv}, // PBM
    {0, "P5"sv}, // PGM
    {0, "P6"sv}, // PPM
    {0, "P7"sv}, // PAM
    {0, "Pf"sv}, // PFM, grey
    {0, "PF"sv}, // PFM, colour
    {128, "DICM"sv}, // DICOM, after its preamble
    {0, "NITF"sv}, // NITF, read through GDAL
    {140, "DTED"sv}, // DTED, read through GDAL
    {0, "GIF8"sv}, // GIF
    {4, "ftyp"sv}, // ISO media files: HEIC, AVIF and the rest of the HEIF family
};

bool hasMark(std::span<const std::uint8_t> head, const Mark& mark)
{
    if (head.size() < mark.offset + mark.bytes.size())
        return false;
    return std::equal(mark.bytes.begin(), mark.bytes.end(),
        head.begin() + std::ptrdiff_t(mark.offset),
        [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

} // namespace

bool mayBeImage(std::span<const std::uint8_t> head)
{
    head = head.first(std::min(head.size(), headSize));
    return std::any_of(
        std::begin(marks), std::end(marks), [&](const Mark& mark) { return hasMark(head, mark); });
}

} // namespace ambrel::ImageSignature
