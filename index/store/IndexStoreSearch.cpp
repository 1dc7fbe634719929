// The search operations of IndexStore: searches, summaries and download-source counts.

#include "core/KnownSource.h"
#include "index/store/FileRecordRow.h"
#include "index/store/FileTally.h"
#include "index/store/IndexStore.h"
#include "index/store/SearchSQL.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ambrel {

namespace {

// How many rows beyond the limit the ranking by relevance alone reads, for rows that tie with
// the last one shown.
constexpr int rankedRowsBeyondLimit = 64;

// An id list as json_each reads it: "[3,1,2]".
std::string jsonIdList(const std::vector<std::int64_t>& ids)
{
    std::string list = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            list += ',';
        list += std::to_string(ids[i]);
    }
    list += "]";
    return list;
}

// For a search by relevance whose only condition is the text match: the ids of the matches
// that can make the first `limit` rows, as an id list, or none when every match can. The order
// is the full-text rank, then the file's date; a match ranked below the limit-th rank has
// `limit` matches before it whatever its date, so only the matches ranked at least as well as
// the limit-th can be shown. The rank is read from the full-text table alone: joining every
// match with its file row to read its date cost far more on a large index with text (a prefix
// such as "phot" matching 20,000 files: about 110 ms against 20).
std::optional<std::string> candidatesByRank(
    DatabaseConnection& db, const SearchFilter& filter, FileSort sort, int limit)
{
    if (sort != FileSort::relevance || filter.conditions.size() != 1 || limit <= 0)
        return std::nullopt;
    static const std::string sql = "SELECT rowid AS id, " + rankExpression
        + " AS rank FROM file_fts WHERE file_fts MATCH ? ORDER BY rank LIMIT ?";
    std::vector<std::pair<std::int64_t, double>> ranked;
    db.forEachRow(sql, {filter.arguments.front(), limit + rankedRowsBeyondLimit},
        [&](const SqlRow& row) { ranked.emplace_back(row.integer("id"), row.real("rank")); });
    if (static_cast<int>(ranked.size()) <= limit)
        return std::nullopt;
    const double last = ranked[static_cast<std::size_t>(limit - 1)].second;
    // Ties with the limit-th rank may run past what was read: the full statement decides.
    if (static_cast<int>(ranked.size()) == limit + rankedRowsBeyondLimit
        && ranked.back().second <= last)
        return std::nullopt;
    std::vector<std::int64_t> ids;
    for (const auto& [id, rank] : ranked) {
        if (rank <= last)
            ids.push_back(id);
    }
    return jsonIdList(ids);
}

// The raw categories of a query that asks for whole categories and nothing else (the recent
// files, a category's screen), or none for any other query.
std::optional<std::set<std::string>> wholeCategories(const SearchQuery& query)
{
    SearchQuery rest = query;
    rest.kinds.clear();
    if (query.kinds.empty() || !rest.isEmpty())
        return std::nullopt;
    std::set<std::string> categories;
    for (const auto& kind : query.kinds) {
        if (kind.which() != FileKind::Case::category)
            return std::nullopt;
        categories.emplace(kind.categoryValue().value_or(FileCategory::other).rawValue());
    }
    return categories;
}

// "?, ?, …" for the categories, each appended to `arguments`.
std::string categoryPlaceholders(const std::set<std::string>& categories, SqlArguments& arguments)
{
    std::string placeholders;
    for (const auto& category : categories) {
        placeholders += placeholders.empty() ? "?" : ", ?";
        arguments.emplace_back(category);
    }
    return placeholders;
}

// The totals of whole categories: the files and bytes from the kept totals, the durations from
// the files that have one (file_durations). Summing the rows instead read every index entry of
// the categories, most of the library for the recent files.
QuerySummary categorySummary(DatabaseConnection& db, const std::set<std::string>& categories)
{
    const LibraryStats::Bucket kept = FileTally::categoryTotals(db, categories);
    QuerySummary totals;
    totals.count = kept.count;
    totals.bytes = kept.bytes;
    SqlArguments arguments;
    const std::string placeholders = categoryPlaceholders(categories, arguments);
    const auto duration = db.fetchValue("SELECT TOTAL(duration) FROM file WHERE duration IS NOT "
                                        "NULL AND category IN ("
            + placeholders + ")",
        arguments);
    totals.duration = duration ? duration->toReal().value_or(0) : 0;
    return totals;
}

// A list of several whole categories in date order: through an index of the categories, every
// file of them is read and sorted to keep the first `limit`; in date order, reading stops at
// the `limit`-th file of them. Date order reads about limit × files / matching rows, the sort
// reads every matching row: the date wins when the categories hold most of the library (the
// recent files: 1,000,000 files read for a screen of 1,000). The unary "+" keeps the planner
// off the category indexes; the rows are those of searchSQL's statement, in the same order of
// dates.
std::optional<SearchStatement> byDateAcrossCategories(
    DatabaseConnection& db, const std::set<std::string>& categories, FileSort sort, int limit)
{
    if (categories.size() < 2 || (sort != FileSort::newest && sort != FileSort::oldest))
        return std::nullopt;
    const auto matching = static_cast<double>(FileTally::categoryTotals(db, categories).count);
    const auto everything = db.fetchValue("SELECT TOTAL(files) FROM fileTally WHERE name LIKE "
                                          "'category:%'");
    const double files = everything ? everything->toReal().value_or(0) : 0;
    if (matching * matching <= static_cast<double>(limit) * files)
        return std::nullopt;
    SearchStatement statement;
    const std::string placeholders = categoryPlaceholders(categories, statement.arguments);
    statement.sql = "SELECT " + searchColumns + " FROM file WHERE +file.category IN ("
        + placeholders + ") ORDER BY " + searchOrder(sort, false) + " LIMIT ?";
    statement.arguments.emplace_back(limit);
    return statement;
}

// The count of a statement's column n, or `otherwise` when it gives none.
std::int64_t countOf(
    DatabaseConnection& db, const SearchStatement& statement, std::int64_t otherwise)
{
    const auto counted = db.fetchValue(statement.sql, statement.arguments);
    return counted ? counted->toInteger().value_or(otherwise) : otherwise;
}

// A list in date order of one category narrowed by a condition with an index of its own (a
// camera, a download, a size, the screen recordings' names; see sortedMatchesSQL).
// searchSQL's statement walks the category's files by date until `limit` of them match: about
// limit × files / matching rows, every one of them looked up in the table for the condition,
// and all of the category when fewer than `limit` match (among 300,000 images, the list of a
// few hundred camera photos took 1.2 s with the pages in memory, the three newest of them 14 s
// read from disk). Through the condition's index the matching rows are read and sorted: fewer
// rows whenever matching² < limit × files. `matching`, when known, is the count of matches;
// otherwise they are counted, no further than that bound, through the same index. A camera's
// read walks every camera file of the category as well: those are counted too, no further than
// where the walk by date costs less (the three newest of 300 photos of one camera spread over
// the dates, among 100,000 of another camera: 29 ms sorted, 15 ms by date); the screen
// recordings' read walks every video's name (the three newest of 36 recordings spread over
// the dates among 74,000 videos: 30 ms sorted, 17 ms by date).
std::optional<SearchStatement> byDateThroughFilter(DatabaseConnection& db, const SearchQuery& query,
    FileSort sort, int limit, std::optional<std::int64_t> matching)
{
    auto statement = limit > 0 ? sortedMatchesSQL(query, sort, limit) : std::nullopt;
    if (!statement)
        return std::nullopt;
    const std::string category(walkedCategory(query).rawValue());
    const auto files = FileTally::categoryTotals(db, {category}).count;
    const auto bound = static_cast<std::int64_t>(
                           std::sqrt(static_cast<double>(limit) * static_cast<double>(files)))
        + 1;
    if (!matching)
        matching = countOf(db, boundedCountSQL(query, bound), bound);
    if (*matching >= bound)
        return std::nullopt;
    const auto worth = entriesWorthReading(limit, files, *matching);
    if (query.device && (worth == 0 || countOf(db, camerasCountSQL(query, worth), worth) >= worth))
        return std::nullopt;
    // Every video's entry holds a name to test; a size below the large files' is tested in
    // every entry of the category.
    if ((query.kinds.front().which() == FileKind::Case::screenRecording
            || readsEveryEntryOfCategory(query))
        && files >= worth)
        return std::nullopt;
    return statement;
}

// Sets the excerpt of each record (whose id is at the same place in `ids`) from one more scan
// of the full-text match, computed for those rows only.
void addExcerpts(DatabaseConnection& db, const SqlValue& pattern, std::vector<FileRecord>& records,
    const std::vector<std::int64_t>& ids)
{
    static const std::string excerptsSQL = "SELECT rowid AS id, " + snippetExpression
        + " AS snippet FROM file_fts WHERE file_fts MATCH ? AND +rowid IN (SELECT value FROM "
          "json_each(?))";
    // An excerpt marks a match in the file's text: a file without text has none.
    std::vector<std::int64_t> withText;
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].snippet = std::nullopt;
        if (records[i].hasText)
            withText.push_back(ids[i]);
    }
    if (withText.empty())
        return;
    std::unordered_map<std::int64_t, std::optional<std::string>> excerpts;
    db.forEachRow(excerptsSQL, {pattern, jsonIdList(withText)},
        [&](const SqlRow& row) { excerpts[row.integer("id")] = row.optionalText("snippet"); });
    for (std::size_t i = 0; i < records.size(); ++i) {
        auto found = excerpts.find(ids[i]);
        if (found != excerpts.end())
            records[i].snippet = snippetFromColumn(found->second);
    }
}

// The rows of searchSQL's statement for a query that matches text, with the excerpts computed
// for the returned rows only. SQLite computes snippet() for every match before sorting and
// cutting to the limit, which for a common word costs far more than the rows shown. The rows are
// selected by the same FROM, WHERE, ORDER BY and LIMIT; their excerpts then come from one more
// scan of the same match, computed only for those rows, so the result equals that of the single
// statement. `candidates`, when given, is an id list holding every match that can make the first
// `limit` rows: the others are left out before their rows are read. The "+" keeps the row list
// out of the full-text table's own lookup: fed one row at a time, it would rebuild a prefix
// term's whole match list per row.
std::vector<FileRecord> fullTextRecords(DatabaseConnection& db, SearchFilter filter, FileSort sort,
    int limit, const std::optional<std::string>& candidates)
{
    const SqlValue pattern = filter.arguments.front();
    if (candidates) {
        filter.conditions.emplace_back("+file_fts.rowid IN (SELECT value FROM json_each(?))");
        filter.arguments.emplace_back(*candidates);
    }
    const std::string sql = "SELECT " + searchColumns + ", file.id AS id FROM " + filter.from
        + filter.whereClause() + " ORDER BY " + searchOrder(sort, true) + " LIMIT ?";
    filter.arguments.emplace_back(limit);

    std::vector<FileRecord> records;
    std::vector<std::int64_t> ids;
    db.forEachRowInPlace(sql, filter.arguments, [&](const SqlCursor& row) {
        records.push_back(fileRecordFromRow(row));
        ids.push_back(row.integer("id"));
    });
    addExcerpts(db, pattern, records, ids);
    return records;
}

// The rows of searchSQL's statement (see fullTextRecords for a query that matches text).
// `matching`, when known, is the count of the query's files.
std::vector<FileRecord> searchRecords(DatabaseConnection& db, const SearchQuery& query,
    FileSort sort, int limit, std::optional<std::int64_t> matching = std::nullopt)
{
    SearchFilter filter = searchFilter(query);
    if (!filter.usesFullText) {
        const auto categories = wholeCategories(query);
        auto byDate
            = categories ? byDateAcrossCategories(db, *categories, sort, limit) : std::nullopt;
        if (!byDate)
            byDate = byDateThroughFilter(db, query, sort, limit, matching);
        const auto statement = byDate ? *byDate : searchSQL(query, sort, limit);
        return fetchFileRecords(db, statement.sql, statement.arguments);
    }
    const auto candidates = candidatesByRank(db, filter, sort, limit);
    return fullTextRecords(db, std::move(filter), sort, limit, candidates);
}

// The totals of summarySQL's statement, or of whole categories from the kept totals.
QuerySummary readSummary(DatabaseConnection& db, const SearchQuery& query)
{
    if (const auto categories = wholeCategories(query))
        return categorySummary(db, *categories);
    const auto statement = summarySQL(query);
    QuerySummary totals;
    if (auto row = db.fetchOne(statement.sql, statement.arguments)) {
        totals.count = row->optionalInteger("n").value_or(0);
        totals.bytes = static_cast<std::int64_t>(row->optionalReal("bytes").value_or(0));
        totals.duration = row->optionalReal("duration").value_or(0);
    }
    return totals;
}

// How many more index entries the read of a query's sources through its camera's index may
// walk than the downloads it spares a lookup in the table. A lookup costs about 10 entries'
// reading with the pages in memory and 50 read from disk (at 1M files, the camera's index
// walked for 99,000 photos took 0.26-0.52 s from disk where looking up 8,960 downloads took
// 1.6 s).
constexpr std::int64_t camerasPerDownload = 32;

// sourceCountsSQL's statement, or, when the query names a camera and the category has fewer
// camera files than camerasPerDownload times its downloads, the one through its index.
SearchStatement sourceCountsStatement(DatabaseConnection& db, const SearchQuery& query, bool byHost)
{
    auto throughDevices = sourceCountsThroughDevicesSQL(query, byHost);
    if (!throughDevices)
        return sourceCountsSQL(query, byHost);
    const auto downloads = countOf(db, downloadsCountSQL(query), 0);
    const auto bound = downloads * camerasPerDownload;
    if (downloads == 0 || countOf(db, camerasCountSQL(query, bound), 0) >= bound)
        return sourceCountsSQL(query, byHost);
    return std::move(*throughDevices);
}

// The source groups of several whole categories, read in the order of file_category_totals
// (category, source, host, …) one category after another, so that each category's groups come
// out of the index in turn, and added up across the categories here. Grouped over the categories
// together, the statement sorted every download of them by source in a temporary tree (1,000,000
// files, the recent files' 110,000 downloads: 40-50 ms, 29 ms this way). The sizes are whole
// numbers, so their totals are the same whatever order they are added in.
std::vector<SourceCount> sourceCountsAcrossCategories(
    DatabaseConnection& db, const std::set<std::string>& categories, bool byHost)
{
    SqlArguments arguments;
    const std::string placeholders = categoryPlaceholders(categories, arguments);
    const std::string sql = std::string("SELECT file.source AS source, ")
        + (byHost ? "file.sourceHost" : "NULL")
        + " AS host, COUNT(*) AS n, TOTAL(file.size) AS bytes, MAX(file.effectiveDate) AS latest "
          "FROM file WHERE file.category IN ("
        + placeholders + ") AND file.source IS NOT NULL"
        + (byHost ? " AND file.sourceHost IS NOT NULL" : "")
        + " GROUP BY file.category, file.source" + (byHost ? ", file.sourceHost" : "");
    struct Group {
        std::int64_t count = 0;
        double bytes = 0;
        double latest = 0;
    };
    std::map<std::pair<std::string, std::optional<std::string>>, Group> groups;
    db.forEachRowInPlace(sql, arguments, [&](const SqlCursor& row) {
        const double latest = row.real("latest");
        auto [group, added] = groups.try_emplace({row.text("source"), row.optionalText("host")});
        group->second.count += row.integer("n");
        group->second.bytes += row.real("bytes");
        group->second.latest = added ? latest : std::max(group->second.latest, latest);
    });
    std::vector<SourceCount> counts;
    counts.reserve(groups.size());
    for (const auto& [key, group] : groups) {
        counts.push_back(SourceCount {key.first, key.second, group.count,
            static_cast<std::int64_t>(group.bytes), group.latest});
    }
    // The statement's order: largest count, then size, then key; the map gave them by key.
    std::stable_sort(counts.begin(), counts.end(), [&](const SourceCount& a, const SourceCount& b) {
        return a.count > b.count || (a.count == b.count && a.bytes > b.bytes);
    });
    return counts;
}

std::vector<SourceCount> readSourceCounts(
    DatabaseConnection& db, const SearchQuery& query, bool byHost)
{
    if (const auto categories = wholeCategories(query); categories && categories->size() > 1)
        return sourceCountsAcrossCategories(db, *categories, byHost);
    const auto statement = sourceCountsStatement(db, query, byHost);
    std::vector<SourceCount> counts;
    db.forEachRow(statement.sql, statement.arguments, [&](const SqlRow& row) {
        counts.push_back(SourceCount {row.text("source"), row.optionalText("host"),
            row.integer("n"), static_cast<std::int64_t>(row.real("bytes")), row.real("latest")});
    });
    return counts;
}

// One match of a full-text search: what its totals, its From group and its place in the list
// read from its row.
struct Match {
    std::int64_t id = 0;
    double rank = 0;
    double date = 0;
    std::int64_t size = 0;
    std::optional<double> duration;
    std::optional<std::string> source;
    std::optional<std::string> host;
};

// Whether `a` comes before `b` in the sort's order, for the sorts a match's row says enough
// about; none for the others (by name, by kind).
std::optional<std::function<bool(const Match&, const Match&)>> matchOrder(FileSort sort)
{
    switch (sort) {
    case FileSort::relevance:
        return [](const Match& a, const Match& b) {
            return a.rank < b.rank || (a.rank == b.rank && a.date > b.date);
        };
    case FileSort::newest:
        return [](const Match& a, const Match& b) { return a.date > b.date; };
    case FileSort::oldest:
        return [](const Match& a, const Match& b) { return a.date < b.date; };
    case FileSort::largest:
        return [](const Match& a, const Match& b) { return a.size > b.size; };
    case FileSort::smallest:
        return [](const Match& a, const Match& b) { return a.size < b.size; };
    case FileSort::name:
    case FileSort::kind:
        break;
    }
    return std::nullopt;
}

// The summary and the From choices of full-text matches, as summarySQL's and sourceCountsSQL's
// statements compute them: the matches come in the order those statements visit them (the
// full-text table's row order), so the totals, added up as SQLite's TOTAL adds (one double,
// in row order), are the same numbers; the groups come in order of their key before the sort by
// size, which keeps the order of ties.
void addUpMatches(const std::vector<Match>& matches, bool byHost, QuerySummary& summary,
    std::vector<SourceCount>& sources)
{
    double bytes = 0;
    double duration = 0;
    struct Group {
        std::int64_t count = 0;
        double bytes = 0;
        double latest = 0;
    };
    std::map<std::pair<std::string, std::optional<std::string>>, Group> groups;
    for (const Match& match : matches) {
        bytes += static_cast<double>(match.size);
        if (match.duration)
            duration += *match.duration;
        if (!match.source || (byHost && !match.host))
            continue;
        Group& group = groups[{*match.source, byHost ? match.host : std::nullopt}];
        group.latest = group.count == 0 ? match.date : std::max(group.latest, match.date);
        ++group.count;
        group.bytes += static_cast<double>(match.size);
    }
    summary.count = static_cast<std::int64_t>(matches.size());
    summary.bytes = static_cast<std::int64_t>(bytes);
    summary.duration = duration;

    std::vector<std::pair<SourceCount, double>> counted;
    for (const auto& [key, group] : groups) {
        counted.emplace_back(SourceCount {key.first, key.second, group.count,
                                 static_cast<std::int64_t>(group.bytes), group.latest},
            group.bytes);
    }
    std::stable_sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) {
        return a.first.count > b.first.count
            || (a.first.count == b.first.count && a.second > b.second);
    });
    sources.clear();
    for (auto& entry : counted)
        sources.push_back(std::move(entry.first));
}

// The matches of a full-text query, in the full-text table's row order (the order in which the
// statements of the list, the summary and the From choices visit them). Only the columns the
// totals, the groups and the order need are read: the whole rows of the few shown are read
// afterwards by id (recordsByID). Taking a whole row while its match was among the first so
// far read and built about twice `limit` records for a common word, most of them dropped.
// The rank is computed only for the order by relevance: it reads each match's length in the
// full-text index, about as much again as the rest of the match's row.
std::vector<Match> readMatches(DatabaseConnection& db, const SearchFilter& filter, FileSort sort)
{
    static const std::string columns = " AS rank, file.effectiveDate AS date, file.size AS size, "
                                       "file.duration AS duration, file.source AS source, "
                                       "file.sourceHost AS sourceHost FROM ";
    static const std::string ranked = "SELECT file.id AS id, " + rankExpression + columns;
    static const std::string unranked = "SELECT file.id AS id, 0.0" + columns;
    const std::string& sql = sort == FileSort::relevance ? ranked : unranked;
    std::vector<Match> matches;
    db.forEachRowInPlace(
        sql + filter.from + filter.whereClause(), filter.arguments, [&](const SqlCursor& row) {
            matches.push_back(Match {row.integer("id"), row.real("rank"), row.real("date"),
                row.integer("size"), row.optionalReal("duration"), row.optionalText("source"),
                row.optionalText("sourceHost")});
        });
    return matches;
}

// The records of these ids, in the order given.
std::vector<FileRecord> recordsByID(DatabaseConnection& db, const std::vector<std::int64_t>& ids)
{
    static const std::string sql = "SELECT " + searchColumns
        + ", file.id AS id FROM file WHERE file.id IN (SELECT value FROM json_each(?))";
    if (ids.empty())
        return {};
    std::unordered_map<std::int64_t, FileRecord> byID;
    db.forEachRowInPlace(sql, {jsonIdList(ids)},
        [&](const SqlCursor& row) { byID.emplace(row.integer("id"), fileRecordFromRow(row)); });
    std::vector<FileRecord> records;
    records.reserve(ids.size());
    for (std::int64_t id : ids)
        records.push_back(std::move(byID.at(id)));
    return records;
}

// The ids of the first `limit` matches in the sort's order, as the list's statement gives them:
// SQLite keeps the first rows of a sort under a limit in the order of their sort keys and, for
// equal keys, in the order it met them (the matches' order). None when the order is not known.
std::optional<std::vector<std::int64_t>> firstInOrder(
    const std::vector<Match>& matches, FileSort sort, int limit)
{
    const auto before = matchOrder(sort);
    if (!before)
        return std::nullopt;
    std::vector<std::size_t> order(matches.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const std::size_t shown = std::min(order.size(), static_cast<std::size_t>(std::max(limit, 0)));
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown),
        order.end(), [&](std::size_t a, std::size_t b) {
            if ((*before)(matches[a], matches[b]))
                return true;
            return !(*before)(matches[b], matches[a]) && a < b;
        });
    std::vector<std::int64_t> ids;
    ids.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i)
        ids.push_back(matches[order[i]].id);
    return ids;
}

// One pass over a full-text match: every match's row is read once, for its rank, date, size,
// duration and source; the rows shown are read whole afterwards, in the same snapshot.
SearchResults readResults(DatabaseConnection& db, const SearchFilter& filter, FileSort sort,
    int limit, bool sourcesByHost)
{
    std::vector<Match> matches = readMatches(db, filter, sort);
    SearchResults results;
    addUpMatches(matches, sourcesByHost, results.summary, results.sources);
    const auto shown = firstInOrder(matches, sort, limit);
    matches = {};
    if (!shown) {
        results.files = fullTextRecords(db, filter, sort, limit, std::nullopt);
        return results;
    }
    results.files = recordsByID(db, *shown);
    addExcerpts(db, filter.arguments.front(), results.files, *shown);
    return results;
}

// A read that matches text passes over the same pages of the full-text index and of the
// matched rows search after search: it runs on the reader whose cache keeps them. The work
// holds copies of what it reads, so that it can run again to fill that cache after a commit.
template<typename Work>
auto readWithTextCache(DatabasePool& pool, const Work& work)
    -> std::invoke_result_t<const Work&, DatabaseConnection&>
{
    return pool.readWithLargeCache(work, [work](DatabaseConnection& db) { (void)work(db); });
}

template<typename Work>
auto readMatching(DatabasePool& pool, const SearchQuery& query, const Work& work)
    -> std::invoke_result_t<const Work&, DatabaseConnection&>
{
    if (query.ftsPattern())
        return readWithTextCache(pool, work);
    return pool.read(work);
}

} // namespace

std::vector<FileRecord> IndexStore::search(const SearchQuery& query, FileSort sort, int limit) const
{
    return readMatching(*pool_, query, [query, sort, limit](DatabaseConnection& db) {
        return searchRecords(db, query, sort, limit);
    });
}

std::vector<FileRecord> IndexStore::recentFiles(int limit) const
{
    SearchQuery query;
    for (FileCategory category : FileCategory::browsableCases()) {
        if (category != FileCategory::apps)
            query.kinds.push_back(FileKind::category(category));
    }
    return search(query, FileSort::newest, limit);
}

std::vector<FileRecord> IndexStore::recentArrivals(const std::string& folder, int limit) const
{
    // A folder of a few thousand rows is read through the path index and sorted. A larger one
    // (a Downloads folder of years) would sort all its rows on every screen's load: it is read
    // in arrival order from file_arrival instead, where the newest arrivals come first and the
    // folder's own rows are met early. During a first scan that index is not built yet.
    static const std::string countSQL
        = "SELECT COUNT(*) FROM (SELECT 1 FROM file WHERE path >= ? AND path < ? LIMIT ?)";
    static const std::string byPathSQL = "SELECT " + searchColumns
        + " FROM file\nWHERE path >= ? AND path < ?\nORDER BY COALESCE(addedAt, modifiedAt) "
          "DESC LIMIT ?";
    static const std::string byArrivalSQL = "SELECT " + searchColumns
        + " FROM file INDEXED BY file_arrival\nWHERE +path >= ? AND +path < ?\nORDER BY "
          "COALESCE(addedAt, modifiedAt) DESC LIMIT ?";
    const auto range = subtreeRange(folder);
    return pool_->read([&, &lower = range.first, &upper = range.second](DatabaseConnection& db) {
        const auto rows = db.fetchValue(countSQL, {lower, upper, arrivalSortLimit});
        const bool large = rows && rows->toInteger().value_or(0) >= arrivalSortLimit
            && db.fetchValue(
                "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'file_arrival'");
        return fetchFileRecords(db, large ? byArrivalSQL : byPathSQL, {lower, upper, limit});
    });
}

QuerySummary IndexStore::summary(const SearchQuery& query, int samples) const
{
    QuerySummary summary = readMatching(
        *pool_, query, [query](DatabaseConnection& db) { return readSummary(db, query); });
    // The samples come from a second read, as the totals' snapshot is already released.
    if (samples >= 1 && summary.count >= 1) {
        summary.samples = readMatching(
            *pool_, query, [query, samples, matching = summary.count](DatabaseConnection& db) {
                return searchRecords(db, query, FileSort::newest, samples, matching);
            });
    }
    return summary;
}

std::vector<SourceCount> IndexStore::sourceCounts(const SearchQuery& query, bool byHost) const
{
    return readMatching(*pool_, query,
        [query, byHost](DatabaseConnection& db) { return readSourceCounts(db, query, byHost); });
}

SearchResults IndexStore::searchWithTotals(
    const SearchQuery& query, FileSort sort, int limit, bool sourcesByHost) const
{
    const SearchFilter filter = searchFilter(query);
    if (!filter.usesFullText) {
        return pool_->read([&](DatabaseConnection& db) {
            return SearchResults {searchRecords(db, query, sort, limit), readSummary(db, query),
                readSourceCounts(db, query, sourcesByHost)};
        });
    }
    return readWithTextCache(*pool_, [filter, sort, limit, sourcesByHost](DatabaseConnection& db) {
        return readResults(db, filter, sort, limit, sourcesByHost);
    });
}

std::int64_t IndexStore::distinctSourceCount() const
{
    return pool_->read([](DatabaseConnection& db) {
        auto value = db.fetchValue("SELECT COUNT(DISTINCT CASE WHEN source = 'web' THEN 'web:' || "
                                   "COALESCE(sourceHost, '') ELSE source END)\nFROM file WHERE "
                                   "source IS NOT NULL");
        return value ? value->toInteger().value_or(0) : 0;
    });
}

} // namespace ambrel
