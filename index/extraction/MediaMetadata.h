#pragma once
// Media facts that the file system does not give: pixel size as displayed, playing time,
// recording device, and the page count of PDFs (shown, not stored).

#include <cstdint>
#include <optional>
#include <string>

namespace ambrel {

struct MediaMetadata {
    std::optional<std::int64_t> pixelWidth;
    std::optional<std::int64_t> pixelHeight;
    std::optional<double> duration;
    std::optional<std::string> deviceMake;
    std::optional<std::string> deviceModel;
    std::optional<std::int64_t> pageCount;

    // True when no field is present; the enrichment task stores such a result as "nothing found".
    bool isEmpty() const;

    bool operator==(const MediaMetadata&) const = default;
};

} // namespace ambrel
