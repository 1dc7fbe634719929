#include "index/platform/PathText.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace ambrel::PathText {

std::string lowerCased(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = std::int32_t(text.size());
    bool valid = true;
    for (std::int32_t at = 0; at < length && valid;) {
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        valid = c >= 0;
    }
    std::string lowered;
    if (!valid) {
        lowered.assign(text);
        for (char& c : lowered) {
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
        return lowered;
    }
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), length))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(lowered);
    return lowered;
}

} // namespace ambrel::PathText
