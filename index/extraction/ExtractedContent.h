#pragma once
// What a file says: its normalised text (trimmed, non-empty, at most maxCharacters user-perceived
// characters) and up to maxTags image-classifier labels.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel {

struct ExtractedContent {
    // What the index keeps of a file: the readers cut their text there, and the indexer takes no
    // more from a helper.
    static constexpr std::size_t maxCharacters = 50'000; // user-perceived characters
    static constexpr std::size_t maxTags = 8;
    static constexpr std::size_t maxTagBytes = 255;

    std::optional<std::string> text;
    std::vector<std::string> tags;

    // True when there is neither text nor a tag.
    bool isEmpty() const { return (!text || text->empty()) && tags.empty(); }

    // A label as the classifier makes it: lower-case ASCII letters, digits, "_" and bytes beyond
    // ASCII, at most maxTagBytes. The index joins a file's tags with "," and splits them there.
    static bool isTag(std::string_view tag);

    bool operator==(const ExtractedContent&) const = default;
};

} // namespace ambrel
