// Cleans arbitrary bytes as plain text files are cleaned, then checks that the result is valid
// UTF-8 with the counts it claims, and that trimming and cutting keep it valid.
#include "extract/readers/UnicodeText.h"
#include "search/Text.h"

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
    const std::string decoded
        = text::sanitized(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto count = UnicodeText::countScalars(decoded);
    if (scalarsOfValid(decoded) != count.scalars || count.bad > count.scalars)
        std::abort();
    const auto trimmed = UnicodeText::trimWhitespaceAndControls(decoded);
    scalarsOfValid(trimmed);
    const std::size_t limit = size > 0 ? data[0] % 32 : 0;
    const auto prefix = text::graphemePrefix(UnicodeText::trimWhitespace(decoded), limit);
    scalarsOfValid(prefix);
    if (text::graphemeCount(prefix) > limit)
        std::abort();
    return 0;
}
