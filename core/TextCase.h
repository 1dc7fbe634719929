#pragma once

// TextCase: the one case mapping of the file model's titles, host names and file extensions:
// Unicode's full default mapping (ICU, no locale), including the mappings that change length
// ("ß" to "SS", "İ" to "i̇"). Bytes that are not valid UTF-8 pass through unchanged, so any
// input is safe and two different byte strings never become one through a bad byte.

#include <string>
#include <string_view>

namespace ambrel {

std::string upperCased(std::string_view text);
std::string lowerCased(std::string_view text);
// The first character upper-cased, the rest unchanged.
std::string upperCasedFirst(std::string_view text);

} // namespace ambrel
