#include "core/TextCase.h"

#include <cstdint>
#include <optional>

namespace ambrel {

namespace {

struct Decoded {
    char32_t codePoint;
    std::size_t length;
};

// One code point at the start of text, or nothing when the bytes there are not valid UTF-8.
std::optional<Decoded> decode(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(0);
    if (first < 0x80)
        return Decoded {first, 1};
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t minimum = 0;
    if ((first & 0xe0) == 0xc0) {
        length = 2;
        codePoint = first & 0x1f;
        minimum = 0x80;
    } else if ((first & 0xf0) == 0xe0) {
        length = 3;
        codePoint = first & 0x0f;
        minimum = 0x800;
    } else if ((first & 0xf8) == 0xf0) {
        length = 4;
        codePoint = first & 0x07;
        minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80)
            return std::nullopt;
        codePoint = (codePoint << 6) | (byte(i) & 0x3f);
    }
    if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
        return std::nullopt;
    return Decoded {codePoint, length};
}

void encode(char32_t codePoint, std::string& out)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xc0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3f));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xe0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (codePoint & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (codePoint & 0x3f));
    }
}

// Latin Extended-A pairs its letters as (capital, small); in two stretches the capital is odd.
bool capitalIsOddInLatinExtendedA(char32_t c)
{
    return (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17e);
}

bool isPairedLatinExtendedA(char32_t c)
{
    return (c >= 0x100 && c <= 0x137) || (c >= 0x139 && c <= 0x148) || (c >= 0x14a && c <= 0x177)
        || (c >= 0x179 && c <= 0x17e);
}

void appendUpper(char32_t c, std::string& out)
{
    if (c >= 'a' && c <= 'z')
        return encode(c - 0x20, out);
    if (c == 0xdf) {
        out.append("SS");
        return;
    }
    if (c == 0xb5)
        return encode(0x39c, out);
    if (c >= 0xe0 && c <= 0xfe && c != 0xf7)
        return encode(c - 0x20, out);
    if (c == 0xff)
        return encode(0x178, out);
    if (c == 0x131)
        return encode('I', out);
    if (c == 0x17f)
        return encode('S', out);
    if (c == 0x149) {
        encode(0x2bc, out);
        return encode('N', out);
    }
    if (isPairedLatinExtendedA(c)) {
        const bool isSmall = capitalIsOddInLatinExtendedA(c) ? (c % 2 == 0) : (c % 2 == 1);
        return encode(isSmall ? c - 1 : c, out);
    }
    if ((c >= 0x3b1 && c <= 0x3c1) || (c >= 0x3c3 && c <= 0x3cb))
        return encode(c - 0x20, out);
    if (c == 0x3c2)
        return encode(0x3a3, out);
    if (c == 0x3ac)
        return encode(0x386, out);
    if (c >= 0x3ad && c <= 0x3af)
        return encode(c - 0x25, out);
    if (c == 0x3cc)
        return encode(0x38c, out);
    if (c == 0x3cd || c == 0x3ce)
        return encode(c - 0x3f, out);
    if (c >= 0x430 && c <= 0x44f)
        return encode(c - 0x20, out);
    if (c >= 0x450 && c <= 0x45f)
        return encode(c - 0x50, out);
    if (c >= 0xff41 && c <= 0xff5a)
        return encode(c - 0x20, out);
    encode(c, out);
}

void appendLower(char32_t c, std::string& out)
{
    if (c >= 'A' && c <= 'Z')
        return encode(c + 0x20, out);
    if (c >= 0xc0 && c <= 0xde && c != 0xd7)
        return encode(c + 0x20, out);
    if (c == 0x178)
        return encode(0xff, out);
    if (c == 0x130) {
        encode('i', out);
        return encode(0x307, out);
    }
    if (isPairedLatinExtendedA(c)) {
        const bool isCapital = capitalIsOddInLatinExtendedA(c) ? (c % 2 == 1) : (c % 2 == 0);
        return encode(isCapital ? c + 1 : c, out);
    }
    if ((c >= 0x391 && c <= 0x3a1) || (c >= 0x3a3 && c <= 0x3ab))
        return encode(c + 0x20, out);
    if (c == 0x386)
        return encode(0x3ac, out);
    if (c >= 0x388 && c <= 0x38a)
        return encode(c + 0x25, out);
    if (c == 0x38c)
        return encode(0x3cc, out);
    if (c == 0x38e || c == 0x38f)
        return encode(c + 0x3f, out);
    if (c >= 0x410 && c <= 0x42f)
        return encode(c + 0x20, out);
    if (c >= 0x400 && c <= 0x40f)
        return encode(c + 0x50, out);
    if (c >= 0xff21 && c <= 0xff3a)
        return encode(c + 0x20, out);
    encode(c, out);
}

template<typename Append>
std::string mapped(std::string_view text, Append append, std::size_t limit = std::string_view::npos)
{
    std::string out;
    out.reserve(text.size());
    std::size_t mappedCount = 0;
    while (!text.empty()) {
        const auto decoded = decode(text);
        if (!decoded) {
            out += text.front();
            text.remove_prefix(1);
            ++mappedCount;
            continue;
        }
        if (mappedCount < limit)
            append(decoded->codePoint, out);
        else
            out.append(text.substr(0, decoded->length));
        ++mappedCount;
        text.remove_prefix(decoded->length);
    }
    return out;
}

} // namespace

std::string upperCased(std::string_view text)
{
    return mapped(text, appendUpper);
}

std::string lowerCased(std::string_view text)
{
    return mapped(text, appendLower);
}

std::string upperCasedFirst(std::string_view text)
{
    return mapped(text, appendUpper, 1);
}

} // namespace ambrel
