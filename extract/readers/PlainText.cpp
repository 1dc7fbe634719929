#include "extract/readers/PlainText.h"

#include "extract/readers/UnicodeText.h"
#include "index/platform/QuietFile.h"
#include "search/Text.h"

namespace ambrel::PlainText {

std::optional<std::string> normalize(std::string_view text)
{
    const std::string_view trimmed = UnicodeText::trimWhitespace(text);
    if (trimmed.empty())
        return std::nullopt;
    // Every character holds at least one byte, so a text of at most maxCharacters bytes is whole.
    if (trimmed.size() <= ExtractedContent::maxCharacters)
        return std::string(trimmed);
    return text::graphemePrefix(trimmed, ExtractedContent::maxCharacters);
}

std::optional<ExtractedContent> read(const std::string& path)
{
    QuietFile file(path);
    if (!file.isOpen())
        return std::nullopt;
    const auto bytes = file.readPrefix(readBytes);
    if (!bytes || bytes->empty())
        return std::nullopt;
    const std::string decoded = text::sanitized(*bytes);
    const auto count = UnicodeText::countScalars(decoded);
    if (count.bad * 10 >= count.scalars)
        return std::nullopt; // binary, or not UTF-8
    if (auto text = normalize(decoded))
        return ExtractedContent {std::move(text), {}};
    return std::nullopt;
}

} // namespace ambrel::PlainText
