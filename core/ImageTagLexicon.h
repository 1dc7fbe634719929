#pragma once

// ImageTagLexicon: search words for the labels the image classifier gives pictures. Labels are
// English identifiers ("dog", "sunset_sunrise"); people search in English or Polish and in
// inflected forms ("psy", "psem", "zachodu"). The lexicon turns a file's labels into one text that
// the index adds to the file's keywords, and gives the name under which a label is shown.

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel {

class ImageTagLexicon {
public:
    // Label (lower-case English, words joined by "_") to its search words, in order: Polish
    // singular, plural and common case forms, and English words that differ from the label.
    static const std::map<std::string, std::vector<std::string>, std::less<>>& table();

    // Each label as words, followed by its search words, every word once, joined by spaces.
    static std::string searchText(std::span<const std::string> labels);
    // The name under which a label is shown ("Night sky" for "night_sky").
    static std::string displayName(std::string_view label);
};

} // namespace ambrel
