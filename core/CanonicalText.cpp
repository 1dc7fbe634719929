/*
 * Compares and hashes the file model's texts by canonical equivalence, using ICU's NFC normaliser.
 * Every public function goes through composedIfDifferent. It builds a new string only for valid,
 * non-ASCII UTF-8 that is not already in NFC; otherwise callers use the original bytes, so the
 * common case makes no copy.
 */
#include "core/CanonicalText.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/utf8.h>

namespace ambrel::CanonicalText {
namespace {

bool isAscii(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

bool isValidUtf8(std::string_view text)
{
    // ICU's UTF-8 macros take int32 lengths, so longer text is treated as invalid and keeps its
    // bytes.
    if (text.size() > std::size_t(std::numeric_limits<std::int32_t>::max()))
        return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t at = 0; at < length;) {
        UChar32 c = 0;
        // U8_NEXT advances at past one code point and sets c to a negative value on an ill-formed
        // sequence.
        U8_NEXT(bytes, at, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

// The NFC form of the text, or none when the text keeps its bytes: ASCII, already composed
// (the usual case, which costs no copy) or not valid UTF-8.
std::optional<std::string> composedIfDifferent(std::string_view text)
{
    if (isAscii(text) || !isValidUtf8(text))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return std::nullopt;
    const icu::StringPiece piece(text.data(), static_cast<std::int32_t>(text.size()));
    // The quick check returns early when the text is already composed, so no output string is
    // built.
    if (nfc->isNormalizedUTF8(piece, status) && U_SUCCESS(status))
        return std::nullopt;
    status = U_ZERO_ERROR;
    std::string out;
    // Reserves room for the input's size, since NFC output is usually about as long as its input.
    icu::StringByteSink<std::string> sink(&out, static_cast<std::int32_t>(text.size()));
    nfc->normalizeUTF8(0, piece, sink, nullptr, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return out;
}

} // namespace

std::string composed(std::string_view text)
{
    auto different = composedIfDifferent(text);
    return different ? std::move(*different) : std::string(text);
}

bool equal(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
    const auto composedA = composedIfDifferent(a);
    const auto composedB = composedIfDifferent(b);
    // Neither text changes under NFC and their bytes differ, so they cannot be equivalent.
    if (!composedA && !composedB)
        return false;
    return std::string_view(composedA ? *composedA : a)
        == std::string_view(composedB ? *composedB : b);
}

void addTo(Hasher& hasher, std::string_view text)
{
    const auto different = composedIfDifferent(text);
    // Hashes exactly the bytes that equal compares, so equal texts hash alike.
    hasher.add(different ? std::string_view(*different) : text);
}

} // namespace ambrel::CanonicalText
