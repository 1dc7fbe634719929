// Decodes arbitrary bytes as plain text files are decoded, then checks that the result is valid
// UTF-8 with the counts it claims, and that trimming and cutting keep it valid.
#include "index/UnicodeText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unicode/utf8.h>

using namespace ambrel;

namespace {

std::size_t scalarsOfValid(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    std::size_t count = 0;
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            std::abort(); // not valid UTF-8
        ++count;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto decoded
        = UnicodeText::decodeLossy(std::string_view(reinterpret_cast<const char*>(data), size));
    if (scalarsOfValid(decoded.text) != decoded.scalars || decoded.bad > decoded.scalars)
        std::abort();
    const auto trimmed = UnicodeText::trimWhitespaceAndControls(decoded.text);
    scalarsOfValid(trimmed);
    const std::size_t limit = size > 0 ? data[0] % 32 : 0;
    const auto prefix
        = UnicodeText::prefixCharacters(UnicodeText::trimWhitespace(decoded.text), limit);
    scalarsOfValid(prefix);
    if (UnicodeText::countCharacters(prefix) > limit)
        std::abort();
    return 0;
}
