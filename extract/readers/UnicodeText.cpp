/*
 * Trims UTF-8 text by a character predicate and counts the scalars that look non-textual. Both
 * walk the bytes with ICU's UTF-8 macros and work on offsets into the view.
 */
#include "extract/readers/UnicodeText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace ambrel::UnicodeText {
namespace {

template<typename Predicate> std::string_view trim(std::string_view text, Predicate drop)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        // A malformed sequence yields c < 0 and stops the trim there.
        if (c < 0 || !drop(c))
            break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        // Walking back stops at start, so text made entirely of dropped characters ends up empty.
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !drop(c))
            break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

} // namespace

ScalarCount countScalars(std::string_view text)
{
    ScalarCount count;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        ++count.scalars;
        // Malformed sequences, U+FFFD left by lossy cleaning, and NUL all count as bad.
        if (c < 0 || c == 0xFFFD || c == 0)
            ++count.bad;
    }
    return count;
}

std::string_view trimWhitespace(std::string_view text)
{
    return trim(text, [](UChar32 c) { return u_isUWhiteSpace(c) != 0; });
}

std::string_view trimWhitespaceAndControls(std::string_view text)
{
    return trim(
        text, [](UChar32 c) { return u_isUWhiteSpace(c) || u_charType(c) == U_CONTROL_CHAR; });
}

} // namespace ambrel::UnicodeText
