#pragma once
// The translation of a SearchQuery into SQL over `file` and, when there are words to match,
// the full-text table `file_fts`. Pure functions; neither touches the database, and every
// value is bound as an argument, never spliced into the text.

#include "core/FileSort.h"
#include "index/sql/SqlValue.h"
#include "search/SearchQuery.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ambrel {

struct SearchFilter {
    // The FROM clause body. With words to match it names the full-text table first and joins
    // with CROSS JOIN, so the match is the outer loop: without that, SQLite may walk a filter's
    // index and run the match once per row.
    std::string from;
    // Complete SQL conditions, for the caller to join with " AND ".
    std::vector<std::string> conditions;
    // One value per "?" in `conditions`, in placeholder order.
    SqlArguments arguments;
    bool usesFullText = false;

    // The conditions joined with " AND ".
    std::string joinedConditions() const;
    // " WHERE " and the joined conditions, or nothing when there are none.
    std::string whereClause() const;
};

struct SearchStatement {
    std::string sql;
    SqlArguments arguments;
};

extern const std::string fullTextFrom;
// The full-text rank of a match, lower first: the name weighs 10, the text 1, the keywords 3.
extern const std::string rankExpression;
// The excerpt of a match: full-text column 1 (contentText), matched words between U+0002 and
// U+0003, "…" where text is cut, at most 12 tokens.
extern const std::string snippetExpression;

SearchFilter searchFilter(const SearchQuery& query);

// The complete SELECT of the record columns (plus the excerpt column "snippet" when the query
// matches text) in the sort's order, with the limit bound as the last argument. A named
// camera's files among whole categories, in an order the read sorts anyway, are read through
// file_devices, named with INDEXED BY: the categories' indexes narrow them as much to the
// planner, which without statistics took whichever the schema listed first.
SearchStatement searchSQL(const SearchQuery& query, FileSort sort, int limit);

// The count, total size and total duration of the query's files (columns n, bytes, duration).
// A query that narrows by nothing but a download gets a range of every size, so that file_size
// is read whatever order the indexes were built in.
SearchStatement summarySQL(const SearchQuery& query);

// The least size of the files the partial index `file_large` holds. Its condition reads
// "size > 9999999", a form no query's filter takes (a least size is bound as "size >= ?"), so
// that only the statements that add it on purpose take that index.
inline constexpr std::int64_t largeFilesIndexFloor = 10'000'000;

// For a list in date order (or by relevance, without a text to match) of one category narrowed
// by a camera, by coming from a download or by a size, or of the screen recordings: the
// statement that reads the list's files through the narrowing condition's own index
// (file_video_names for the screen recordings; for a size, file_large from a least size of
// largeFilesIndexFloor on, otherwise the category's entries in file_category_totals, which hold
// the size, so that only the matches' rows are read) and sorts them, in searchSQL's order with
// ties broken by row in the direction of the dates. searchSQL's statement walks the category's
// files by date (file_category_date, which lacks the size, so each file's row is read for it)
// and, as that index keeps files of one date by row, gives them in the same order. None for any
// other query or sort.
std::optional<SearchStatement> sortedMatchesSQL(const SearchQuery& query, FileSort sort, int limit);

// Whether sortedMatchesSQL's statement walks every entry of the category to find the matches
// (a size bound below largeFilesIndexFloor), not the entries of an index of the matches' own.
bool readsEveryEntryOfCategory(const SearchQuery& query);

// The category whose files searchSQL's statement walks by date for a query that
// sortedMatchesSQL reads otherwise: the query's own, the videos for the screen recordings.
FileCategory walkedCategory(const SearchQuery& query);

// For `matching` files among a category's `files`: how many index entries sortedMatchesSQL's
// read may walk before it costs more than the walk of the category by date for the first
// `limit` of them. Where no index narrows the condition, that read walks more entries than it
// matches: a camera, matched by a part of its name, every camera file of the category in
// file_devices; the screen recordings, matched by their names' prefixes, every video in
// file_video_names. About ten entries cost what one row looked up does, where the date walk
// looks up about limit × files / matching rows when the matches are spread over the dates (all
// of the category when fewer than `limit` match). 0 when the sorted read never pays.
std::int64_t entriesWorthReading(int limit, std::int64_t files, std::int64_t matching);

// How many files sortedMatchesSQL's statement finds, counting no further than `bound`
// (column n), read through the same index.
SearchStatement boundedCountSQL(const SearchQuery& query, std::int64_t bound);

// The query's downloaded files grouped by source id, and by host as well when `byHost`
// (columns source, host, n, bytes, latest), largest groups first (by count, then size, then
// key).
SearchStatement sourceCountsSQL(const SearchQuery& query, bool byHost);

// For one category narrowed by a camera: sourceCountsSQL's statement, reading the downloads of
// the category through file_category_totals (which holds their sources, sizes and dates) and
// keeping those among the ids of the matching camera files, read through file_devices (which
// holds the cameras). sourceCountsSQL's statement looks every download of the category up in
// the table for its camera instead. None for any other query.
std::optional<SearchStatement> sourceCountsThroughDevicesSQL(const SearchQuery& query, bool byHost);

// What sourceCountsThroughDevicesSQL's two reads cost, in index entries (column n): the count
// of the downloads among the query's files without its camera, and the count of the files
// with a camera among its kinds, counting no further than `bound`.
SearchStatement downloadsCountSQL(const SearchQuery& query);
SearchStatement camerasCountSQL(const SearchQuery& query, std::int64_t bound);

// The ORDER BY text of a sort; relevance ranks by the full-text match only when there is one.
std::string searchOrder(FileSort sort, bool usesFullText);

// A LIKE pattern's literal text, with "\" as the escape character.
std::string escapeLike(const std::string& text);

} // namespace ambrel
