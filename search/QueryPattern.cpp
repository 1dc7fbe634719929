/*
 * Reads the bracket notation into positions: each "[...]" becomes one position, and its text is
 * split on " / " into words trimmed of spaces. followedBy appends the positions of another pattern
 * after this pattern's own.
 */
#include "search/QueryPattern.h"

namespace ambrel {

namespace {

// Trims only the space character; tabs and other whitespace stay in the word.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

QueryPattern QueryPattern::parse(std::string_view notation)
{
    QueryPattern pattern;
    while (true) {
        const size_t open = notation.find('[');
        if (open == std::string_view::npos)
            break;
        // An unclosed "[" ends the reading; positions already read are kept, so "[a] [b" gives one
        // position.
        const size_t close = notation.find(']', open + 1);
        if (close == std::string_view::npos)
            break;
        std::string_view inside = notation.substr(open + 1, close - open - 1);
        Alternatives alternatives;
        while (!inside.empty()) {
            // The separator needs a space on both sides, so "a/b" stays one word.
            const size_t slash = inside.find(" / ");
            const std::string_view word = trimmed(inside.substr(0, slash));
            // Empty words are skipped, but "[]" still adds a position with no alternatives, and a
            // position with no alternatives can match no token.
            if (!word.empty())
                alternatives.emplace_back(word);
            if (slash == std::string_view::npos)
                break;
            inside.remove_prefix(slash + 3);
        }
        pattern.positions.push_back(std::move(alternatives));
        notation.remove_prefix(close + 1);
    }
    return pattern;
}

QueryPattern QueryPattern::followedBy(const QueryPattern& other) const
{
    QueryPattern joined = *this;
    joined.positions.insert(joined.positions.end(), other.positions.begin(), other.positions.end());
    return joined;
}

} // namespace ambrel
