#pragma once
// The Unicode operations the extractors need beyond the text toolkit (search/Text.h, which
// cleans bad UTF-8 and counts and cuts user-perceived characters): trimming by a character
// class, and telling binary bytes from text after lossy cleaning.

#include <cstddef>
#include <string_view>

namespace ambrel::UnicodeText {

struct ScalarCount {
    std::size_t scalars = 0; // Unicode scalars
    std::size_t bad = 0; // of those, U+FFFD and U+0000
};

// The scalars of valid UTF-8 text, such as text::sanitized gives: bytes that were not UTF-8
// became U+FFFD there and count as bad here.
ScalarCount countScalars(std::string_view text);

// Removes White_Space characters (spaces and line breaks) from both ends of valid UTF-8.
std::string_view trimWhitespace(std::string_view text);

// Removes white space, line breaks and control characters from both ends of valid UTF-8.
std::string_view trimWhitespaceAndControls(std::string_view text);

} // namespace ambrel::UnicodeText
