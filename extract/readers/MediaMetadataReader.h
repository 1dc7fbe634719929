#pragma once
// Reads the media facts of one file: pixel size, orientation and camera of photos (Qt's image
// reader for the header, exiv2 for the tags, libheif for HEIC), duration, display size and
// recording device of videos and audio (FFmpeg), and the page count of PDFs (Poppler).
// Never throws: every failure is an absent result or an absent field. Files are opened without
// touching their access time and only their headers and properties are read.

#include "index/extraction/ExtractionTarget.h"
#include "index/extraction/MediaMetadata.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace ambrel {

struct MediaMetadataReader {
    // Dispatches on the category; nothing for cloud-only files and for kinds without media facts.
    static std::optional<MediaMetadata> read(const ExtractionTarget& file);

    // Size as displayed (orientations 5 to 8 exchange width and height), make and model.
    static std::optional<MediaMetadata> readImage(const std::string& path);
    // Duration (within MediaMetadata::isDuration, else nothing), display size of the first video
    // track when `video` is set, and make and model from the two QuickTime keys only.
    static std::optional<MediaMetadata> readAudioVisual(const std::string& path, bool video);
    // Page count of a PDF.
    static std::optional<MediaMetadata> pageCount(const std::string& path);

    // The width and height of the rectangle (0, 0, width, height) after a 3×3 display matrix in
    // FFmpeg's layout (16.16 fixed point, 2.30 for the last column), as non-negative integers
    // rounded half away from zero; nothing when not finite or beyond a 64-bit integer.
    static std::optional<std::pair<std::int64_t, std::int64_t>> displaySize(
        double width, double height, const std::array<std::int32_t, 9>* matrix);
    // A device text trimmed of white space and control characters; nothing when then empty or
    // longer than MediaMetadata::maxDeviceTextBytes.
    static std::optional<std::string> trimmedText(std::string_view text);
};

} // namespace ambrel
