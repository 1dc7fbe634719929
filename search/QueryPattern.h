#pragma once
// A phrase of the query vocabulary: a sequence of positions, each a list of alternative words
// tried in order. Written as "[screen] [shot / shots]". A word ending in "*" matches every
// word that starts with what precedes the "*"; a word starting with "#" is a slot of the
// parser ("#num", "#time", ...); any other word matches itself. Words are in vocabulary form
// (lower case, no diacritics, "ł" as "l").

#include <string>
#include <string_view>
#include <vector>

namespace ambrel {

struct QueryPattern {
    using Alternatives = std::vector<std::string>;

    std::vector<Alternatives> positions;

    // Reads the bracket notation: "[last / past] [#num] [#time]". Text outside brackets is
    // ignored; words are separated by " / ".
    static QueryPattern parse(std::string_view notation);

    // This pattern's positions followed by those of `other`.
    QueryPattern followedBy(const QueryPattern& other) const;

    bool operator==(const QueryPattern&) const = default;
};

} // namespace ambrel
