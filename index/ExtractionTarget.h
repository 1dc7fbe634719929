#pragma once
// What the extractors need to know about one indexed file: where it is, what it is, and the
// modification time that was read with it. Results are tied to that time, so a file changed
// meanwhile keeps its work pending.

#include <string>

namespace ambrel {

struct ExtractionTarget {
    std::string path;
    std::string category; // a file category's raw value: "images", "videos", "music", ...
    std::string fileExtension; // lower case, without the dot
    bool isCloudOnly = false;
    double modifiedAt = 0;

    bool operator==(const ExtractionTarget&) const = default;
};

} // namespace ambrel
