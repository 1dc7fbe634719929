/*
 * Lossy UTF-8 decoding and trimming by code point, plus cutting and counting by grapheme cluster
 * through an ICU break iterator. decodeLossy accepts any bytes; the other functions expect valid
 * UTF-8, which is what decodeLossy produces.
 */
#include "index/UnicodeText.h"

#include <memory>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>
#include <utility>

namespace ambrel::UnicodeText {
namespace {

constexpr char32_t replacement = 0xFFFD;

void append(std::string& out, char32_t c)
{
    char buffer[4];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(reinterpret_cast<uint8_t*>(buffer), length, 4, static_cast<UChar32>(c), error);
    (void)error; // four bytes always hold one scalar
    out.append(buffer, static_cast<std::size_t>(length));
}

// Drops code points matching drop from the front, then from the back. An invalid sequence stops
// the trimming on that side.
template<typename Predicate> std::string_view trim(std::string_view text, Predicate drop)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !drop(c))
            break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        // start is the lower bound, so the backward scan never crosses into the part already
        // trimmed from the front.
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !drop(c))
            break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

} // namespace

// Lead bytes 0x80–0xC1 and 0xF5–0xFF give need 0, and each becomes one U+FFFD. Example: "E2 82" at
// the end takes 82, then runs out of bytes, so both bytes become a single U+FFFD. "E0 80" fails
// the E0 lower bound of A0, so E0 gives one U+FFFD and the lone 80 gives another.
Decoded decodeLossy(std::string_view bytes)
{
    Decoded result;
    result.text.reserve(bytes.size());
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int64_t>(bytes.size());
    int64_t i = 0;
    while (i < length) {
        const uint8_t lead = data[i];
        char32_t c = replacement;
        int64_t next = i + 1;
        if (lead < 0x80) {
            c = lead;
        } else {
            // Bounds of the second byte per lead byte exclude overlongs and surrogates, so a
            // maximal subpart ends at the first byte that cannot continue the sequence.
            int need = 0;
            uint8_t low = 0x80, high = 0xBF;
            if (lead >= 0xC2 && lead <= 0xDF) {
                need = 1;
            } else if (lead >= 0xE0 && lead <= 0xEF) {
                need = 2;
                low = lead == 0xE0 ? 0xA0 : 0x80;
                high = lead == 0xED ? 0x9F : 0xBF;
            } else if (lead >= 0xF0 && lead <= 0xF4) {
                need = 3;
                low = lead == 0xF0 ? 0x90 : 0x80;
                high = lead == 0xF4 ? 0x8F : 0xBF;
            }
            if (need > 0) {
                // Keeps the lead's payload bits: mask 0x1F for two-byte sequences, 0x0F for three
                // and 0x07 for four.
                char32_t value = lead & (0x3F >> need);
                int taken = 0;
                while (taken < need && next < length) {
                    const uint8_t b = data[next];
                    const uint8_t lo = taken == 0 ? low : 0x80;
                    const uint8_t hi = taken == 0 ? high : 0xBF;
                    if (b < lo || b > hi)
                        break;
                    value = (value << 6) | (b & 0x3F);
                    ++next;
                    ++taken;
                }
                if (taken == need)
                    c = value;
            }
        }
        append(result.text, c);
        ++result.scalars;
        // NUL is counted as bad as well, although it is kept in the text.
        if (c == replacement || c == 0)
            ++result.bad;
        i = next;
    }
    return result;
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

namespace {

// Walks the grapheme boundaries of UTF-8 text; returns the byte offset after `limit` clusters
// (or the text's end) and the number of clusters passed.
std::pair<std::size_t, std::size_t> walkCharacters(std::string_view text, std::size_t limit)
{
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // If ICU cannot build the iterator, both results fall back to the byte length.
    if (U_FAILURE(status) || !breaks) {
        utext_close(utext);
        return {text.size(), text.size()};
    }
    breaks->setText(utext, status);
    std::size_t end = 0;
    std::size_t counted = 0;
    // Each next() moves to the boundary after one more cluster; DONE means the text ended before
    // the limit.
    while (counted < limit) {
        const int32_t next = breaks->next();
        if (next == icu::BreakIterator::DONE)
            break;
        end = static_cast<std::size_t>(next);
        ++counted;
    }
    // The iterator is freed before the UText it reads from is closed.
    breaks.reset();
    utext_close(utext);
    return {end, counted};
}

} // namespace

std::string_view prefixCharacters(std::string_view text, std::size_t limit)
{
    // Every grapheme holds at least one byte, so a text of at most `limit` bytes is whole.
    if (text.size() <= limit)
        return text;
    // Example: "e" followed by a combining accent, then "x", with limit 1, cuts after the accent
    // (3 bytes), keeping the cluster whole.
    return text.substr(0, walkCharacters(text, limit).first);
}

std::size_t countCharacters(std::string_view text)
{
    if (text.empty())
        return 0;
    // The byte length is enough as a limit, since no text has more clusters than bytes.
    return walkCharacters(text, text.size()).second;
}

} // namespace ambrel::UnicodeText
