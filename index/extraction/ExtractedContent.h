#pragma once
// What a file says: its normalised text (trimmed, non-empty, at most 50,000 user-perceived
// characters) and up to 8 image-classifier labels.

#include <optional>
#include <string>
#include <vector>

namespace ambrel {

struct ExtractedContent {
    std::optional<std::string> text;
    std::vector<std::string> tags;

    // True when there is neither text nor a tag.
    bool isEmpty() const { return (!text || text->empty()) && tags.empty(); }

    bool operator==(const ExtractedContent&) const = default;
};

} // namespace ambrel
