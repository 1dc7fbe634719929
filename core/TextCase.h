#pragma once

// TextCase: locale-independent upper- and lower-casing of UTF-8 text for the file model's titles,
// display names and host names. It covers the scripts those texts are written in (Latin with
// its accented letters, Greek, Cyrillic, fullwidth Latin), including the mappings that change
// length ("ß" to "SS"). Bytes that are not valid UTF-8 pass through unchanged, so any input is
// safe.

#include <string>
#include <string_view>

namespace ambrel {

std::string upperCased(std::string_view text);
std::string lowerCased(std::string_view text);
// The first character upper-cased, the rest unchanged.
std::string upperCasedFirst(std::string_view text);

} // namespace ambrel
