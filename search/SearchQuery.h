#pragma once
// The one structured form of a search: every field is a constraint, and a file must satisfy
// all that are present. Built by the query parser, by shelf collections and by the list
// filter; turned into SQL by the index. A query lives in memory only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/FileKind.h"
#include "search/DateFilter.h"
#include "search/DeviceFilter.h"
#include "search/SourceFilter.h"

namespace ambrel {

struct QueryChip;
struct QueryFacet;

struct SearchQuery {
    // Free words matched through the full-text index; lower case, in typed order, no repeats.
    std::vector<std::string> terms;
    // A file matches when it matches any one of them; empty sets no constraint.
    std::vector<FileKind> kinds;
    // Window on the file's effective date.
    std::optional<DateFilter> date;
    // Size bounds in bytes, both inclusive.
    std::optional<std::int64_t> minSize;
    std::optional<std::int64_t> maxSize;
    std::optional<SourceFilter> source;
    std::optional<DeviceFilter> device;
    // Shortest media duration in seconds, inclusive.
    std::optional<double> minDuration;

    // Both lists empty and every optional field absent (a date filter without bounds counts).
    bool isEmpty() const;

    // All eight fields in order; list order matters; texts by canonical equivalence.
    bool operator==(const SearchQuery& other) const;
    std::size_t hash() const;

    // The removable chips of this query in their fixed order: kinds, date, size bounds,
    // source, device, minimum duration, then the terms.
    std::vector<QueryChip> chips() const;

    // Takes one part out of this query: every equal kind or term, or the named field.
    // A facet the query does not have changes nothing.
    void removing(const QueryFacet& facet);

    // The FTS5 match expression of the terms, or none when no term has a letter or a number
    // character. Each term is a quoted prefix of its stem; all must match.
    std::optional<std::string> ftsPattern() const;

    // The expression of one term: its letters and number characters (a "." or "," between
    // two number characters read as a space), stemmed, as a quoted prefix; a stem holding
    // "ł" is searched as "ł", "l" and "t". None when nothing is left.
    static std::optional<std::string> ftsTerm(std::string_view term);

    // A light stem: words of 5 or 6 letters keep 4, longer ones lose the last 2; shorter
    // words and words with any character that is no letter stay whole.
    static std::string ftsStem(std::string_view word);
};

} // namespace ambrel

template<> struct std::hash<ambrel::SearchQuery> {
    std::size_t operator()(const ambrel::SearchQuery& query) const { return query.hash(); }
};
