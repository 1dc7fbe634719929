// The full-text match expression of a query's terms (SQLite FTS5 syntax). Every character of
// it reaches the full-text engine unchanged, so each is chosen here on purpose.

#include <algorithm>

#include "search/SearchQuery.h"
#include "search/Text.h"

namespace ambrel {

namespace {

const std::string lStroke = "\u0142";

std::string quotedPrefix(std::string_view variant)
{
    std::string out;
    out.reserve(variant.size() + 3);
    out += '"';
    out += variant;
    out += "\"*";
    return out;
}

bool isGroup(std::string_view expression)
{
    return expression.starts_with('(');
}

} // namespace

std::optional<std::string> SearchQuery::ftsPattern() const
{
    std::string pattern;
    bool previousIsGroup = false;
    for (const std::string& term : terms) {
        const std::optional<std::string> expression = ftsTerm(term);
        if (!expression)
            continue;
        if (!pattern.empty()) {
            // FTS5 rejects a bracketed group juxtaposed with another expression, so a group
            // and its neighbour are joined by an explicit AND; a plain space means AND too.
            pattern += previousIsGroup || isGroup(*expression) ? " AND " : " ";
        }
        pattern += *expression;
        previousIsGroup = isGroup(*expression);
    }
    if (pattern.empty())
        return std::nullopt;
    return pattern;
}

std::optional<std::string> SearchQuery::ftsTerm(std::string_view term)
{
    const std::vector<text::Grapheme> chars = text::graphemes(term);
    std::string kept;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const text::Grapheme& c = chars[i];
        if (c.isLetter() || c.isNumberCharacter()) {
            kept += c.text;
        } else if ((c.text == "." || c.text == ",") && i > 0 && i + 1 < chars.size()
            && chars[i - 1].isNumberCharacter() && chars[i + 1].isNumberCharacter()) {
            // The index splits "1.5" into the words "1" and "5"; the phrase "1 5" finds it,
            // where the joined "15" would find "150" and never "1.5".
            kept += ' ';
        }
    }
    if (kept.empty())
        return std::nullopt;
    const std::string stem = ftsStem(kept);
    if (stem.find(lStroke) == std::string::npos)
        return quotedPrefix(stem);
    std::string group = "(";
    group += quotedPrefix(stem);
    group += " OR ";
    group += quotedPrefix(text::replacingAll(stem, lStroke, "l"));
    group += " OR ";
    group += quotedPrefix(text::replacingAll(stem, lStroke, "t"));
    group += ')';
    return group;
}

std::string SearchQuery::ftsStem(std::string_view word)
{
    const std::vector<text::Grapheme> chars = text::graphemes(word);
    const std::size_t count = chars.size();
    if (count < 5 || !std::all_of(chars.begin(), chars.end(), [](const text::Grapheme& c) {
            return c.isLetter();
        }))
        return std::string(word);
    const std::size_t keep = count <= 6 ? 4 : count - 2;
    std::string stem;
    for (std::size_t i = 0; i < keep; ++i)
        stem += chars[i].text;
    return stem;
}

} // namespace ambrel
