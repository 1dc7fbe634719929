#pragma once
// The few Unicode operations the extractors need on UTF-8 text: lossy decoding of outside bytes,
// trimming by a character class, and cutting to a number of user-perceived characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace ambrel::UnicodeText {

struct Decoded {
    std::string text; // valid UTF-8; each invalid sequence became one U+FFFD
    std::size_t scalars = 0; // Unicode scalars in text
    std::size_t bad = 0; // of those, U+FFFD and U+0000
};

// Decodes bytes as UTF-8, replacing each maximal invalid subpart by U+FFFD (so a character cut
// at the end of the bytes becomes a single U+FFFD).
Decoded decodeLossy(std::string_view bytes);

// Removes White_Space characters (spaces and line breaks) from both ends of valid UTF-8.
std::string_view trimWhitespace(std::string_view text);

// Removes white space, line breaks and control characters from both ends of valid UTF-8.
std::string_view trimWhitespaceAndControls(std::string_view text);

// The first `limit` extended grapheme clusters of valid UTF-8 text (all of it when shorter).
std::string_view prefixCharacters(std::string_view text, std::size_t limit);

// The number of extended grapheme clusters of valid UTF-8 text.
std::size_t countCharacters(std::string_view text);

} // namespace ambrel::UnicodeText
