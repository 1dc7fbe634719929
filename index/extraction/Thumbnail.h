#pragma once
// A thumbnail image as the extraction helper makes it: `width` × `height` pixels in QImage's
// premultiplied ARGB32 layout (four bytes per pixel, rows packed without padding). The helper
// makes thumbnails of the files the application does not decode itself: PDF pages, video
// frames and HEIF photos.

#include <cstdint>
#include <string>

namespace ambrel {

struct Thumbnail {
    // The longest side a helper is asked for or answers with.
    static constexpr int maxSide = 2048; // 16 MB of pixels, within a frame

    int width = 0;
    int height = 0;
    std::string pixels; // width × height × 4 bytes

    // Sides within 1...maxSide and exactly the bytes they need.
    bool isValid() const
    {
        return width > 0 && height > 0 && width <= maxSide && height <= maxSide
            && pixels.size() == std::size_t(width) * std::size_t(height) * 4;
    }

    bool operator==(const Thumbnail&) const = default;
};

} // namespace ambrel
