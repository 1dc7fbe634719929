#include "core/TextCase.h"

#include <cstdint>
#include <limits>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace ambrel {
namespace {

enum class Mapping { upper, lower };

bool isAscii(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Appends valid UTF-8 text mapped; ASCII maps the same in every script's default mapping, so
// it skips ICU.
void appendMapped(std::string_view text, Mapping mapping, std::string& out)
{
    if (isAscii(text)) {
        for (const char c : text) {
            if (mapping == Mapping::upper && c >= 'a' && c <= 'z')
                out += static_cast<char>(c - 'a' + 'A');
            else if (mapping == Mapping::lower && c >= 'A' && c <= 'Z')
                out += static_cast<char>(c - 'A' + 'a');
            else
                out += c;
        }
        return;
    }
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    if (mapping == Mapping::upper)
        unicode.toUpper(icu::Locale::getRoot());
    else
        unicode.toLower(icu::Locale::getRoot());
    unicode.toUTF8String(out);
}

// Maps the first `limit` characters of text; runs of valid UTF-8 go through the mapping (so
// context such as a final sigma is seen), every byte of an invalid sequence is copied.
std::string mapped(std::string_view text, Mapping mapping,
    std::size_t limit = std::numeric_limits<std::size_t>::max())
{
    if (text.size() > std::size_t(std::numeric_limits<std::int32_t>::max()))
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t at = 0;
    std::size_t characters = 0;
    while (at < length) {
        const std::int32_t runStart = at;
        UChar32 c = 0;
        std::int32_t next = at;
        while (at < length && characters < limit) {
            next = at;
            U8_NEXT(bytes, next, length, c);
            if (c < 0)
                break;
            at = next;
            ++characters;
        }
        appendMapped(text.substr(std::size_t(runStart), std::size_t(at - runStart)), mapping, out);
        if (characters == limit) {
            out.append(text.substr(std::size_t(at)));
            break;
        }
        if (at < length) {
            // The invalid sequence at `at`, as U8_NEXT measured it.
            out.append(text.substr(std::size_t(at), std::size_t(next - at)));
            at = next;
            ++characters;
        }
    }
    return out;
}

} // namespace

std::string upperCased(std::string_view text)
{
    return mapped(text, Mapping::upper);
}

std::string lowerCased(std::string_view text)
{
    return mapped(text, Mapping::lower);
}

std::string upperCasedFirst(std::string_view text)
{
    return mapped(text, Mapping::upper, 1);
}

} // namespace ambrel
