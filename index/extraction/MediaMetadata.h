#pragma once
// Media facts that the file system does not give: pixel size as displayed, playing time,
// recording device, and the page count of PDFs (shown, not stored).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ambrel {

struct MediaMetadata {
    std::optional<std::int64_t> pixelWidth;
    std::optional<std::int64_t> pixelHeight;
    std::optional<double> duration;
    std::optional<std::string> deviceMake;
    std::optional<std::string> deviceModel;
    std::optional<std::int64_t> pageCount;

    // The values a field may hold. The reader gives no others (a value outside is left absent,
    // a duration outside means no result), and a helper that sends others is not believed.
    // Sides and page counts fit the decoders' 32-bit integers; no playing time reaches 30 years.
    static constexpr std::int64_t maxPixelSide = 2'147'483'647;
    static constexpr std::int64_t maxPageCount = 2'147'483'647;
    static constexpr double maxDuration = 1e9; // seconds
    static constexpr std::size_t maxDeviceTextBytes = 255;
    static bool isPixelSide(std::int64_t value);
    // Finite, above 0 and at most maxDuration.
    static bool isDuration(double seconds);
    static bool isPageCount(std::int64_t value);
    // Not empty, at most maxDeviceTextBytes, and no ASCII space or control character at either
    // end (the reader trims those and more).
    static bool isDeviceText(std::string_view text);

    // True when no field is present; the enrichment task stores such a result as "nothing found".
    bool isEmpty() const;
    // True when every present field holds one of its values.
    bool isInRange() const;

    bool operator==(const MediaMetadata&) const = default;
};

} // namespace ambrel
