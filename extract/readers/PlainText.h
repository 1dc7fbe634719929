#pragma once
// The text of plain-text files: the start of the file, cleaned to UTF-8, trimmed and cut to the
// longest text the index keeps. Needs none of the decoders, so the helper that reads only plain
// text (ambrel-extract-text) is built from this and the protocol alone.

#include "index/extraction/ExtractedContent.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ambrel::PlainText {

constexpr std::size_t readBytes = 65'536;

// Trimmed of white space at both ends and cut to ExtractedContent::maxCharacters; nothing when
// empty.
std::optional<std::string> normalize(std::string_view text);

// The first readBytes of the file as text; nothing when it cannot be read, is empty, or looks
// binary (a tenth or more of it not UTF-8 or NUL).
std::optional<ExtractedContent> read(const std::string& path);

} // namespace ambrel::PlainText
