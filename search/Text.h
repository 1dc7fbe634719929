#pragma once
// The project's small text toolkit: Unicode folding, user-perceived characters, character
// classes and number words, all independent of the process locale.
//
// Every function takes and returns UTF-8. Input that is not valid UTF-8 (a stray byte, an
// unpaired surrogate written by a bad decoder) is read as U+FFFD, so the functions never fail
// and their output is always valid UTF-8. All functions are pure and safe on any thread; each
// costs time linear in the length of its input.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::text {

// The input re-encoded as valid UTF-8 (invalid sequences become U+FFFD).
std::string sanitized(std::string_view text);

// The Unicode default lower-case mapping (full mapping, no locale): "Ł" → "ł", "İ" → "i̇".
std::string lowercased(std::string_view text);

// The form words take for vocabulary matching: case, diacritics and character width folded
// without a locale, then every "ł" replaced by "l". "Łódź" → "lodz", full-width "ｍｂ" → "mb".
std::string foldedForVocabulary(std::string_view text);

// The form two texts are compared by when letter case and diacritics should not matter:
// case and diacritics folded without a locale, canonically equivalent texts alike. Unlike the
// vocabulary form, "ł" stays "ł" and width is kept. Two texts are the same under this rule
// exactly when their folded forms are byte-equal.
std::string foldedForComparison(std::string_view text);

// The composed canonical form (NFC): canonically equivalent texts give equal bytes, so the
// result serves as a hash key for text equality by canonical equivalence.
std::string canonicalForm(std::string_view text);

// Whether two texts are canonically equivalent (for example "é" precomposed and "e" with a
// combining acute accent).
bool canonicallyEqual(std::string_view a, std::string_view b);

// Letters are code points with the Unicode property Alphabetic.
bool isLetter(char32_t codePoint);

// Number characters are code points whose Numeric_Type is not None: decimal digits of any
// script, but also "½" or Roman numerals.
bool isNumberCharacter(char32_t codePoint);

// One user-perceived character (an extended grapheme cluster) and its first code point, by
// which the character classes above judge the whole character.
struct Grapheme {
    std::string text;
    char32_t first = 0;

    bool isLetter() const { return text::isLetter(first); }
    bool isNumberCharacter() const { return text::isNumberCharacter(first); }
};

// The first code point of a text (U+FFFD for a bad byte), or 0 for the empty text. It is also
// the first code point of the text's first user-perceived character.
char32_t firstCodePoint(std::string_view text);

// The user-perceived characters of a text, in order.
std::vector<Grapheme> graphemes(std::string_view text);

// The number of user-perceived characters of a text.
std::size_t graphemeCount(std::string_view text);

// The first `count` user-perceived characters of a text (all of it when it has fewer).
std::string graphemePrefix(std::string_view text, std::size_t count);

// The text with every occurrence of `from` (not empty) replaced by `to`, left to right.
std::string replacingAll(std::string_view text, std::string_view from, std::string_view to);

// The value of a number literal: a text the C library's strtod, in the "C" locale, accepts
// and consumes completely, not beginning with white space ("12", "1.5", "1e3", "0x1f").
// Absent for anything else ("1.5.2", "3d", "", " 1"). A literal beyond the range of double,
// such as "1e999", gives an infinite value.
std::optional<double> numberLiteral(std::string_view text);

} // namespace ambrel::text
