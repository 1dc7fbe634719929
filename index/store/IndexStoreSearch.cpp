// The search operations of IndexStore: searches, summaries and download-source counts.

#include "core/KnownSource.h"
#include "index/store/FileRecordRow.h"
#include "index/store/FileTally.h"
#include "index/store/IndexStore.h"
#include "index/store/SearchSQL.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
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

// The rows of searchSQL's statement, with the excerpts computed for the returned rows only.
// SQLite computes snippet() for every match before sorting and cutting to the limit, which for
// a common word costs far more than the rows shown. The rows are selected by the same FROM,
// WHERE, ORDER BY and LIMIT; their excerpts then come from one more scan of the same match,
// computed only for those rows, so the result equals that of the single statement. The "+"
// keeps the row list out of the full-text table's own lookup: fed one row at a time, it would
// rebuild a prefix term's whole match list per row.
std::vector<FileRecord> searchRecords(
    DatabaseConnection& db, const SearchQuery& query, FileSort sort, int limit)
{
    SearchFilter filter = searchFilter(query);
    if (!filter.usesFullText) {
        const auto categories = wholeCategories(query);
        const auto byDate
            = categories ? byDateAcrossCategories(db, *categories, sort, limit) : std::nullopt;
        const auto statement = byDate ? *byDate : searchSQL(query, sort, limit);
        return fetchFileRecords(db, statement.sql, statement.arguments);
    }
    static const std::string excerptsSQL = "SELECT rowid AS id, " + snippetExpression
        + " AS snippet FROM file_fts WHERE file_fts MATCH ? AND +rowid IN (SELECT value FROM "
          "json_each(?))";
    const SqlValue pattern = filter.arguments.front();
    if (const auto candidates = candidatesByRank(db, filter, sort, limit)) {
        filter.conditions.emplace_back("+file_fts.rowid IN (SELECT value FROM json_each(?))");
        filter.arguments.emplace_back(*candidates);
    }
    const std::string sql = "SELECT " + searchColumns + ", file.id AS id FROM " + filter.from
        + filter.whereClause() + " ORDER BY " + searchOrder(sort, true) + " LIMIT ?";
    filter.arguments.emplace_back(limit);

    std::vector<FileRecord> records;
    std::vector<std::int64_t> ids;
    db.forEachRow(sql, filter.arguments, [&](const SqlRow& row) {
        records.push_back(fileRecordFromRow(row));
        ids.push_back(row.integer("id"));
    });
    if (records.empty())
        return records;
    const std::string idList = jsonIdList(ids);
    std::unordered_map<std::int64_t, std::optional<std::string>> excerpts;
    db.forEachRow(excerptsSQL, {pattern, idList},
        [&](const SqlRow& row) { excerpts[row.integer("id")] = row.optionalText("snippet"); });
    for (std::size_t i = 0; i < records.size(); ++i) {
        auto found = excerpts.find(ids[i]);
        records[i].snippet
            = snippetFromColumn(found != excerpts.end() ? found->second : std::nullopt);
    }
    return records;
}

} // namespace

std::vector<FileRecord> IndexStore::search(const SearchQuery& query, FileSort sort, int limit) const
{
    return pool_->read(
        [&](DatabaseConnection& db) { return searchRecords(db, query, sort, limit); });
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
    const auto statement = summarySQL(query);
    const auto categories = wholeCategories(query);
    QuerySummary summary = pool_->read([&](DatabaseConnection& db) {
        if (categories)
            return categorySummary(db, *categories);
        QuerySummary totals;
        if (auto row = db.fetchOne(statement.sql, statement.arguments)) {
            totals.count = row->optionalInteger("n").value_or(0);
            totals.bytes = static_cast<std::int64_t>(row->optionalReal("bytes").value_or(0));
            totals.duration = row->optionalReal("duration").value_or(0);
        }
        return totals;
    });
    // The samples come from a second read, as the totals' snapshot is already released.
    if (samples >= 1 && summary.count >= 1)
        summary.samples = search(query, FileSort::newest, samples);
    return summary;
}

std::vector<SourceCount> IndexStore::sourceCounts(const SearchQuery& query, bool byHost) const
{
    const auto statement = sourceCountsSQL(query, byHost);
    return pool_->read([&](DatabaseConnection& db) {
        std::vector<SourceCount> counts;
        db.forEachRow(statement.sql, statement.arguments, [&](const SqlRow& row) {
            counts.push_back(
                SourceCount {row.text("source"), row.optionalText("host"), row.integer("n"),
                    static_cast<std::int64_t>(row.real("bytes")), row.real("latest")});
        });
        return counts;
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
