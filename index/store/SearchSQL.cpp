#include "index/store/SearchSQL.h"

#include "core/KnownSource.h"
#include "index/store/FileRecordRow.h"

#include <algorithm>
#include <limits>

namespace ambrel {

const std::string fullTextFrom = "file_fts CROSS JOIN file ON file_fts.rowid = file.id";
const std::string rankExpression = "bm25(file_fts, 10.0, 1.0, 3.0)";
const std::string snippetExpression = "snippet(file_fts, 1, char(2), char(3), '…', 12)";

namespace {

const std::string downloadCondition = "file.source IS NOT NULL";

std::string joined(const std::vector<std::string>& parts, const std::string& separator)
{
    std::string text;
    for (const auto& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

// `videoNames`: the screen recordings' category is written with a unary "+", the form of the
// condition of file_video_names, so that the planner reads that index instead of every video
// through file_category_date (see screenRecordingsByName).
std::string kindCondition(const FileKind& kind, SqlArguments& arguments, bool videoNames = false)
{
    switch (kind.which()) {
    case FileKind::Case::category:
        arguments.emplace_back(
            std::string(kind.categoryValue().value_or(FileCategory::other).rawValue()));
        return "file.category = ?";
    case FileKind::Case::screenshot:
        return "file.isScreenshot = 1";
    case FileKind::Case::screenRecording: {
        std::vector<std::string> names;
        for (const auto& prefix : FileKind::screenRecordingPrefixes()) {
            names.push_back("file.name LIKE ? ESCAPE '\\'");
            arguments.emplace_back(escapeLike(prefix) + "%");
        }
        return std::string(videoNames ? "(+" : "(") + "file.category = 'videos' AND ("
            + joined(names, " OR ") + "))";
    }
    case FileKind::Case::fileExtension:
    case FileKind::Case::installer:
    case FileKind::Case::word:
    case FileKind::Case::spreadsheet:
    case FileKind::Case::presentation:
        break;
    }
    // A std::set iterates in ascending byte order.
    const auto extensions = kind.extensions().value_or(std::set<std::string> {});
    std::vector<std::string> placeholders;
    for (const auto& extension : extensions) {
        placeholders.emplace_back("?");
        arguments.emplace_back(extension);
    }
    return "file.ext IN (" + joined(placeholders, ", ") + ")";
}

// The category of a query that matches no text and asks for one category, or none.
std::optional<FileCategory> onlyCategory(const SearchQuery& query)
{
    if (query.kinds.size() != 1 || query.kinds.front().which() != FileKind::Case::category
        || query.ftsPattern())
        return std::nullopt;
    return query.kinds.front().categoryValue();
}

bool ofLargeFiles(const SearchQuery& query)
{
    return query.minSize && *query.minSize >= largeFilesIndexFloor;
}

bool sizeBounded(const SearchQuery& query)
{
    return query.minSize || query.maxSize;
}

// Whether a query asks for the screen recordings and no other kind. Their names match on
// prefixes that no index of the file's name can narrow as one range, so every video was looked
// up in the table for its name: 0.3 s at each Videos load for the count of a library of 74,000
// videos. file_video_names holds the videos' names with the columns a count sums, 30 bytes or
// so a video, and is read whole instead. The counts take it, and the lists in date order of a
// few recordings (sortedMatchesSQL); searchSQL's list walks the videos by date and stops at
// its last row.
bool screenRecordingsByName(const SearchQuery& query)
{
    return query.kinds.size() == 1
        && query.kinds.front().which() == FileKind::Case::screenRecording;
}

SearchFilter filterOf(const SearchQuery& query, bool videoNames);

// searchFilter's filter, with the condition of file_large for a category's large files: it
// adds nothing to the match, as the least size asked for is at least as large, and lets the
// planner take that index. Without it the index stays out of every plan, so the lists sorted
// by size or date within a category keep the indexes, and the order of ties, they had.
SearchFilter narrowedFilter(const SearchQuery& query)
{
    SearchFilter filter = filterOf(query, screenRecordingsByName(query));
    if (onlyCategory(query) && ofLargeFiles(query))
        filter.conditions.emplace_back("file.size > " + std::to_string(largeFilesIndexFloor - 1));
    return filter;
}

// The count of the filter's files, counting no further than `bound` (column n).
SearchStatement countUpTo(SearchFilter filter, std::int64_t bound)
{
    filter.arguments.emplace_back(bound);
    return {"SELECT COUNT(*) AS n FROM (SELECT 1 FROM " + filter.from + filter.whereClause()
            + " LIMIT ?)",
        std::move(filter.arguments)};
}

} // namespace

std::string SearchFilter::joinedConditions() const
{
    return joined(conditions, " AND ");
}

std::string SearchFilter::whereClause() const
{
    return conditions.empty() ? std::string() : " WHERE " + joinedConditions();
}

std::string escapeLike(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        if (c == '\\' || c == '%' || c == '_')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

namespace {

SearchFilter filterOf(const SearchQuery& query, bool videoNames)
{
    SearchFilter filter;
    filter.from = "file";
    if (auto pattern = query.ftsPattern()) {
        filter.from = fullTextFrom;
        filter.conditions.emplace_back("file_fts MATCH ?");
        filter.arguments.emplace_back(std::move(*pattern));
        filter.usesFullText = true;
    }
    if (!query.kinds.empty()) {
        std::vector<std::string> kinds;
        for (const auto& kind : query.kinds)
            kinds.push_back(kindCondition(kind, filter.arguments, videoNames));
        filter.conditions.push_back("(" + joined(kinds, " OR ") + ")");
    }
    if (query.date) {
        if (query.date->start) {
            filter.conditions.emplace_back("file.effectiveDate >= ?");
            filter.arguments.emplace_back(*query.date->start);
        }
        if (query.date->end) {
            filter.conditions.emplace_back("file.effectiveDate < ?");
            filter.arguments.emplace_back(*query.date->end);
        }
    }
    if (query.minSize) {
        filter.conditions.emplace_back("file.size >= ?");
        filter.arguments.emplace_back(*query.minSize);
    }
    if (query.maxSize) {
        filter.conditions.emplace_back("file.size <= ?");
        filter.arguments.emplace_back(*query.maxSize);
    }
    if (query.source) {
        switch (query.source->kind) {
        case SourceFilter::Case::known:
            filter.conditions.emplace_back("file.source = ?");
            filter.arguments.emplace_back(query.source->value);
            break;
        case SourceFilter::Case::website:
            filter.conditions.emplace_back("file.source = ? AND file.sourceHost = ?");
            filter.arguments.emplace_back(std::string(KnownSource::webSourceID));
            filter.arguments.emplace_back(query.source->value);
            break;
        case SourceFilter::Case::anyDownload:
            filter.conditions.emplace_back(downloadCondition);
            break;
        }
    }
    if (query.minDuration) {
        filter.conditions.emplace_back("file.duration >= ?");
        filter.arguments.emplace_back(*query.minDuration);
    }
    if (query.device) {
        switch (query.device->kind) {
        case DeviceFilter::Case::anyCamera:
            filter.conditions.emplace_back("file.deviceMake IS NOT NULL");
            break;
        case DeviceFilter::Case::named: {
            // The first condition adds nothing to the match (LIKE is never true of NULL); it
            // lets the planner read the index of the files with a device, file_devices.
            filter.conditions.emplace_back(
                "(file.deviceMake IS NOT NULL OR file.deviceModel IS NOT NULL) AND "
                "(file.deviceModel LIKE ? OR file.deviceMake LIKE ?)");
            const std::string pattern = "%" + query.device->value + "%";
            filter.arguments.emplace_back(pattern);
            filter.arguments.emplace_back(pattern);
            break;
        }
        }
    }
    return filter;
}

} // namespace

SearchFilter searchFilter(const SearchQuery& query)
{
    return filterOf(query, false);
}

std::string searchOrder(FileSort sort, bool usesFullText)
{
    switch (sort) {
    case FileSort::relevance:
        return usesFullText ? rankExpression + ", file.effectiveDate DESC"
                            : "file.effectiveDate DESC";
    case FileSort::newest:
        return "file.effectiveDate DESC";
    case FileSort::oldest:
        return "file.effectiveDate ASC";
    case FileSort::name:
        return "file.name COLLATE NOCASE ASC";
    case FileSort::largest:
        return "file.size DESC";
    case FileSort::smallest:
        return "file.size ASC";
    case FileSort::kind:
        return "file.ext ASC, file.name COLLATE NOCASE ASC";
    }
    return "file.effectiveDate DESC";
}

namespace {

// Whether searchSQL's list is of a named camera's files among whole categories, narrowed by
// nothing else, in an order no index gives (by name or kind; by date across several
// categories), so that its plan sorts whatever it reads. Both the camera's index file_devices
// and the categories' indexes (file_category_date, file_category_totals) then narrow by the
// category alone, and without statistics the planner took whichever its schema listed first:
// the walk of every image by date in an index whose indexes were built at the end of its first
// scan, the camera files alone in one whose migrations built them (300,000 images at 1,000,000
// files: every image looked up for its camera against a few index entries per camera file).
// file_devices holds every file such a list can match, and no first scan defers it.
bool sortsCameraFiles(const SearchQuery& query, FileSort sort)
{
    if (!query.device || query.device->kind != DeviceFilter::Case::named || query.ftsPattern()
        || query.kinds.empty() || query.date || query.minSize || query.maxSize || query.source
        || query.minDuration)
        return false;
    if (!std::all_of(query.kinds.begin(), query.kinds.end(),
            [](const FileKind& kind) { return kind.which() == FileKind::Case::category; }))
        return false;
    if (sort == FileSort::name || sort == FileSort::kind)
        return true;
    const bool byDate
        = sort == FileSort::newest || sort == FileSort::oldest || sort == FileSort::relevance;
    return byDate && query.kinds.size() > 1;
}

// Whether summarySQL's filter narrows by nothing that an index holding the durations reads
// (no condition, or only that of a download): every covering index of `file` is then read
// whole, and without statistics the planner took whichever its schema listed first
// (file_size, file_screenshot or file_category_totals).
bool sumsEveryRow(const SearchFilter& filter)
{
    return filter.conditions.empty()
        || (filter.conditions.size() == 1 && filter.conditions.front() == downloadCondition);
}

} // namespace

SearchStatement searchSQL(const SearchQuery& query, FileSort sort, int limit)
{
    SearchFilter filter = searchFilter(query);
    std::string sql = "SELECT " + searchColumns;
    if (filter.usesFullText)
        sql += ", " + snippetExpression + " AS snippet";
    if (sortsCameraFiles(query, sort))
        filter.from += " INDEXED BY file_devices";
    sql += " FROM " + filter.from + filter.whereClause();
    sql += " ORDER BY " + searchOrder(sort, filter.usesFullText) + " LIMIT ?";
    filter.arguments.emplace_back(limit);
    return {std::move(sql), std::move(filter.arguments)};
}

SearchStatement summarySQL(const SearchQuery& query)
{
    SearchFilter filter = narrowedFilter(query);
    // A range of every size makes file_size (the narrowest of them, which begins with the
    // size) the one index that narrows the read. It is not named with INDEXED BY: a first scan
    // defers it.
    if (sumsEveryRow(filter)) {
        filter.conditions.emplace_back("file.size >= ?");
        filter.arguments.emplace_back(std::numeric_limits<std::int64_t>::min());
    }
    return {"SELECT COUNT(*) AS n, TOTAL(file.size) AS bytes, TOTAL(file.duration) AS duration "
            "FROM "
            + filter.from + filter.whereClause(),
        std::move(filter.arguments)};
}

std::optional<SearchStatement> sortedMatchesSQL(const SearchQuery& query, FileSort sort, int limit)
{
    // Without a text to rank by, relevance is the order of the newest.
    if (sort == FileSort::relevance && !query.ftsPattern())
        sort = FileSort::newest;
    if (sort != FileSort::newest && sort != FileSort::oldest)
        return std::nullopt;
    // A least duration is left out: its lists already read file_durations and sort.
    if (query.minDuration)
        return std::nullopt;
    if (!screenRecordingsByName(query) || query.ftsPattern()) {
        if (!onlyCategory(query))
            return std::nullopt;
        const bool downloads
            = query.source && query.source->kind == SourceFilter::Case::anyDownload;
        if (!query.device && !downloads && !sizeBounded(query))
            return std::nullopt;
    }
    SearchFilter filter = narrowedFilter(query);
    // The matches are found by their ids alone, which the condition's own index holds with
    // every column the condition reads, and their rows are then looked up and sorted. Asked
    // for whole rows in one step, the planner weighs that index against the category's walk
    // by date (file_category_date), both narrowing by the category, and without statistics
    // takes whichever its schema lists first: the walk, in an index whose indexes were built
    // at the end of its first scan (1.5 s for no camera photo among 300,000 images). The "+"
    // keeps it from walking file_category_date for the date order.
    const std::string direction = sort == FileSort::newest ? " DESC" : " ASC";
    std::string sql = "SELECT " + searchColumns
        + " FROM file WHERE file.id IN (SELECT file.id FROM " + filter.from + filter.whereClause()
        + ") ORDER BY +file.effectiveDate" + direction + ", file.id" + direction + " LIMIT ?";
    filter.arguments.emplace_back(limit);
    return SearchStatement {std::move(sql), std::move(filter.arguments)};
}

bool readsEveryEntryOfCategory(const SearchQuery& query)
{
    const bool downloads = query.source && query.source->kind == SourceFilter::Case::anyDownload;
    return !screenRecordingsByName(query) && !query.device && !downloads && !ofLargeFiles(query);
}

FileCategory walkedCategory(const SearchQuery& query)
{
    if (screenRecordingsByName(query))
        return FileCategory::videos;
    return onlyCategory(query).value_or(FileCategory::other);
}

std::int64_t entriesWorthReading(int limit, std::int64_t files, std::int64_t matching)
{
    constexpr double entriesPerLookup = 10;
    const double walked = matching < limit
        ? static_cast<double>(files)
        : static_cast<double>(limit) * static_cast<double>(files) / static_cast<double>(matching);
    const double spare = walked - static_cast<double>(matching);
    return spare > 0 ? static_cast<std::int64_t>(spare * entriesPerLookup) : 0;
}

SearchStatement boundedCountSQL(const SearchQuery& query, std::int64_t bound)
{
    return countUpTo(narrowedFilter(query), bound);
}

namespace {

// sourceCountsSQL's statement over `filter`, to which it adds the conditions of a download.
SearchStatement sourceCountsOf(SearchFilter filter, bool byHost)
{
    filter.conditions.emplace_back("file.source IS NOT NULL");
    if (byHost)
        filter.conditions.emplace_back("file.sourceHost IS NOT NULL");
    // Groups of equal counts and sizes in the order of their key, as the grouping gives them
    // whichever index a plan reads.
    std::string sql = std::string("SELECT file.source AS source, ")
        + (byHost ? "file.sourceHost" : "NULL")
        + " AS host, COUNT(*) AS n,\n       TOTAL(file.size) AS bytes, MAX(file.effectiveDate) "
          "AS latest\nFROM "
        + filter.from + "\nWHERE " + filter.joinedConditions() + "\nGROUP BY file.source"
        + (byHost ? ", file.sourceHost" : "") + "\nORDER BY n DESC, bytes DESC, file.source"
        + (byHost ? ", file.sourceHost" : "");
    return {std::move(sql), std::move(filter.arguments)};
}

// The query of one category narrowed by a camera, without its camera.
std::optional<SearchQuery> withoutDevice(const SearchQuery& query)
{
    if (!onlyCategory(query) || !query.device)
        return std::nullopt;
    SearchQuery rest = query;
    rest.device.reset();
    return rest;
}

} // namespace

SearchStatement sourceCountsSQL(const SearchQuery& query, bool byHost)
{
    return sourceCountsOf(searchFilter(query), byHost);
}

std::optional<SearchStatement> sourceCountsThroughDevicesSQL(const SearchQuery& query, bool byHost)
{
    const auto rest = withoutDevice(query);
    if (!rest)
        return std::nullopt;
    SearchQuery cameras;
    cameras.kinds = query.kinds;
    cameras.device = query.device;
    const SearchFilter camerasFilter = searchFilter(cameras);
    SearchFilter filter = searchFilter(*rest);
    // The "+" keeps the list of ids from driving the read: the rows it names would each be
    // looked up in the table for their source.
    filter.conditions.push_back(
        "+file.id IN (SELECT file.id FROM file WHERE " + camerasFilter.joinedConditions() + ")");
    filter.arguments.insert(
        filter.arguments.end(), camerasFilter.arguments.begin(), camerasFilter.arguments.end());
    return sourceCountsOf(std::move(filter), byHost);
}

SearchStatement downloadsCountSQL(const SearchQuery& query)
{
    SearchQuery downloads = query;
    downloads.device.reset();
    if (!downloads.source)
        downloads.source = SourceFilter::anyDownload();
    return countUpTo(searchFilter(downloads), std::numeric_limits<std::int64_t>::max());
}

SearchStatement camerasCountSQL(const SearchQuery& query, std::int64_t bound)
{
    SearchQuery category;
    category.kinds = query.kinds;
    SearchFilter cameras = searchFilter(category);
    cameras.conditions.emplace_back(
        "(file.deviceMake IS NOT NULL OR file.deviceModel IS NOT NULL)");
    return countUpTo(std::move(cameras), bound);
}

} // namespace ambrel
