#pragma once
// The camera or device that made a searched photo or video.

#include <cstddef>
#include <string>
#include <utility>

namespace ambrel {

struct DeviceFilter {
    enum class Case {
        named, // `value` appears in the camera model or make ("iPhone", "Canon")
        anyCamera, // any camera make is recorded; `value` is empty
    };

    Case kind = Case::anyCamera;
    std::string value;

    static DeviceFilter named(std::string name) { return {Case::named, std::move(name)}; }
    static DeviceFilter anyCamera() { return {Case::anyCamera, {}}; }

    // "Shot on iPhone" or "From a camera".
    std::string label() const;

    // Case and text, the text by canonical equivalence.
    bool operator==(const DeviceFilter& other) const;
    std::size_t hash() const;
};

} // namespace ambrel

template<> struct std::hash<ambrel::DeviceFilter> {
    std::size_t operator()(const ambrel::DeviceFilter& filter) const { return filter.hash(); }
};
