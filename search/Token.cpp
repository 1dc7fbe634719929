/*
 * Tokenizes search text in three passes: lower-case the whole text, cut its grapheme clusters into
 * words, then split each word that is a number glued to a unit and build every piece's folded form
 * and numeric value. Word cutting is one left-to-right scan that judges each cluster by its first
 * code point and looks one cluster ahead to decide about separators and comparison signs.
 */
#include "search/Token.h"

#include <algorithm>

#include "search/Text.h"
#include "search/UnitWords.h"

namespace ambrel {

namespace {

// The value of a number part, where a "," stands for the decimal point.
std::optional<double> numberValue(std::string_view word)
{
    std::string literal(word);
    // Replacing every comma lets "1,5" parse as 1.5; numberLiteral then applies the C-locale
    // rules.
    std::replace(literal.begin(), literal.end(), ',', '.');
    return text::numberLiteral(literal);
}

bool isApostrophe(const std::string& c)
{
    return c == "'" || c == "\u2019";
}

bool isWordCharacter(const text::Grapheme& c)
{
    return c.isLetter() || c.isNumberCharacter();
}

std::vector<std::string> words(const std::vector<text::Grapheme>& chars)
{
    std::vector<std::string> out;
    std::string current;
    bool lastIsNumber = false;
    auto endWord = [&] {
        if (!current.empty())
            out.push_back(std::move(current));
        current.clear();
        lastIsNumber = false;
    };
    const std::size_t count = chars.size();
    for (std::size_t i = 0; i < count;) {
        const text::Grapheme& c = chars[i];
        const text::Grapheme* next = i + 1 < count ? &chars[i + 1] : nullptr;
        // A cluster counts as a word character when its first code point is a letter or number
        // character, so a letter with combining marks stays whole.
        if (isWordCharacter(c)) {
            current += c.text;
            lastIsNumber = c.isNumberCharacter();
            ++i;
        } else if ((c.text == "." || c.text == ",") && !current.empty() && lastIsNumber
            && next != nullptr && next->isNumberCharacter()) {
            current += c.text;
            lastIsNumber = false;
            ++i;
        } else if (isApostrophe(c.text)) {
            endWord();
            ++i;
            // Letters after an apostrophe are skipped, not kept, so "don't" yields only "don"; a
            // digit after it starts a new word.
            while (i < count && chars[i].isLetter())
                ++i;
        } else if (c.text == ">" || c.text == "<") {
            endWord();
            // Comparison signs become words even when glued to others: "size>=10" gives "size",
            // ">=" and "10".
            if (next != nullptr && next->text == "=") {
                out.push_back(c.text + "=");
                i += 2;
            } else {
                out.push_back(c.text);
                ++i;
            }
        } else {
            endWord();
            ++i;
        }
    }
    // Flushes the last word, which no separator closed.
    endWord();
    return out;
}

} // namespace

bool Token::operator==(const Token& other) const
{
    // Two absent numbers are equal; present ones compare as doubles, so a NaN never matches.
    return text::canonicallyEqual(original, other.original)
        && text::canonicallyEqual(folded, other.folded)
        && number.has_value() == other.number.has_value() && (!number || *number == *other.number);
}

std::vector<Token> Token::tokenize(std::string_view text)
{
    std::vector<Token> tokens;
    for (std::string& word : words(text::graphemes(text::lowercased(text)))) {
        for (std::string& piece : splitGluedUnit(word))
            tokens.push_back(make(std::move(piece)));
    }
    return tokens;
}

std::vector<std::string> Token::splitGluedUnit(std::string_view word)
{
    const std::vector<std::string> whole {std::string(word)};
    const std::vector<text::Grapheme> chars = text::graphemes(word);
    // Only words that start with a number character can be split.
    if (chars.empty() || !chars.front().isNumberCharacter())
        return whole;
    const auto firstLetter = std::find_if(
        chars.begin(), chars.end(), [](const text::Grapheme& c) { return c.isLetter(); });
    if (firstLetter == chars.end())
        return whole;
    // Everything from the first letter on must be letters, so "10m2" stays whole.
    if (!std::all_of(
            firstLetter, chars.end(), [](const text::Grapheme& c) { return c.isLetter(); }))
        return whole;
    std::string number;
    for (auto c = chars.begin(); c != firstLetter; ++c)
        number += c->text;
    // The number part must parse: "1.2.3mb" stays whole because "1.2.3" is no literal.
    if (!numberValue(number))
        return whole;
    std::string unit;
    for (auto c = firstLetter; c != chars.end(); ++c)
        unit += c->text;
    const std::string foldedUnit = text::foldedForVocabulary(unit);
    // Size words split at any length, so "2k" gives "2" and "k".
    if (sizeMultiplier(foldedUnit))
        return {number, unit};
    // A one-letter unit that is no size word stays whole, so "3d" is one token although "d" names
    // a day.
    if (chars.end() - firstLetter < 2)
        return whole;
    if (timeUnit(foldedUnit))
        return {number, unit};
    return whole;
}

Token Token::make(std::string word)
{
    Token token;
    token.folded = text::foldedForVocabulary(word);
    // The value is tried only when the first code point is a number character; an unsplit "10xy"
    // starts with one but fails to parse, so its number stays absent.
    if (!word.empty() && text::isNumberCharacter(text::firstCodePoint(word)))
        token.number = numberValue(word);
    token.original = std::move(word);
    return token;
}

} // namespace ambrel
