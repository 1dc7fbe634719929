#pragma once
// One word of a typed query, and the tokenizer that cuts a search text into them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel {

struct Token {
    // The word, lower-cased, as the tokenizer cut it (for a split word, the piece).
    std::string original;
    // `original` with case, diacritics and width folded and "ł" written "l": the form the
    // vocabulary is matched against.
    std::string folded;
    // The value of the word when it starts with a number character and, with every ","
    // read as ".", is a number literal ("1,5" → 1.5); absent otherwise.
    std::optional<double> number;

    // Texts compare by canonical equivalence, numbers as doubles (a NaN equals nothing).
    bool operator==(const Token& other) const;

    // Cuts a search text into tokens: lower-cased; runs of letters and number characters
    // make words, keeping a "." or "," between two number characters ("1.5", "1,5"); ">",
    // "<", ">=" and "<=" are words of their own; an apostrophe ends a word and drops the
    // letters after it ("don't" → "don"); a number glued to a unit is split ("10mb").
    // Never fails; takes time linear in the length of the text.
    static std::vector<Token> tokenize(std::string_view text);

    // A word as one or two words: its number part and its unit part when it is a number
    // glued to a size word ("10mb", "2k") or to a time word of two or more letters
    // ("5days", but "3d" stays whole); otherwise the word itself.
    static std::vector<std::string> splitGluedUnit(std::string_view word);

    // The token of one word as the tokenizer makes it (original, folded form and number).
    static Token make(std::string word);
};

} // namespace ambrel
