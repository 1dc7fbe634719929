// The read operations and work queues of IndexStore. Each runs as one read snapshot.

#include "index/store/FileRecordRow.h"
#include "index/store/FileTally.h"
#include "index/store/IndexStore.h"
#include "index/store/WorkQueueSQL.h"

namespace ambrel {

namespace {

// A value that is absent, or that does not convert to an integer, counts as 0.
std::int64_t countOf(const std::optional<SqlValue>& value)
{
    return value ? value->toInteger().value_or(0) : 0;
}

// A TOTAL() column read as a double and cut to whole bytes.
std::int64_t bytesOf(const SqlRow& row, const char* column)
{
    // TOTAL() gives 0.0 rather than NULL over no rows, and the cast truncates toward zero, so
    // 1234.9 bytes reads as 1234.
    return static_cast<std::int64_t>(row.optionalReal(column).value_or(0));
}

} // namespace

std::unordered_map<std::string, IndexStore::Fingerprint> IndexStore::fingerprints(
    const std::string& root) const
{
    // The two bounds form a half-open text range: a path is taken when it sorts at or after the
    // first and strictly before the second.
    const auto range = subtreeRange(root);
    return pool_->read([&, &lower = range.first, &upper = range.second](DatabaseConnection& db) {
        std::unordered_map<std::string, Fingerprint> result;
        db.forEachRow("SELECT path, modifiedAt, size FROM file WHERE path >= ? AND path < ?",
            {lower, upper}, [&](const SqlRow& row) {
                // emplace keeps the first row met for a path and ignores any later one with the
                // same key.
                result.emplace(
                    row.text("path"), Fingerprint {row.real("modifiedAt"), row.integer("size")});
            });
        return result;
    });
}

std::optional<FileRecord> IndexStore::record(const std::string& path) const
{
    // Built once, on the first call, from searchColumns so the row has every column
    // fileRecordFromRow reads.
    static const std::string sql = "SELECT " + searchColumns + " FROM file WHERE path = ?";
    return pool_->read([&](DatabaseConnection& db) -> std::optional<FileRecord> {
        // No row means the path is not in the index, which gives an empty optional rather than a
        // default record.
        auto row = db.fetchOne(sql, {path});
        if (!row)
            return std::nullopt;
        return fileRecordFromRow(*row);
    });
}

std::unordered_map<std::string, std::string> IndexStore::contentText(
    const std::vector<std::string>& paths) const
{
    return pool_->read([&](DatabaseConnection& db) {
        std::unordered_map<std::string, std::string> texts;
        for (const auto& path : paths) {
            // Each path costs one lookup, all inside the same snapshot. A path that is not
            // indexed, or whose text is NULL or empty, is left out of the map.
            auto value = db.fetchValue("SELECT contentText FROM file WHERE path = ?", {path});
            auto text = value ? value->toText() : std::nullopt;
            if (text && !text->empty())
                texts[path] = std::move(*text);
        }
        return texts;
    });
}

std::vector<FileRecord> IndexStore::pendingText(int limit) const
{
    // Named, since the planner would rather take the status index and sort every waiting row.
    static const std::string sql = "SELECT " + searchColumns
        + " FROM file INDEXED BY file_text_queue\nWHERE " + WorkQueueSQL::textCondition()
        + "\nORDER BY isScreenshot DESC, effectiveDate DESC LIMIT ?";
    // The limit is bound to the LIMIT placeholder, so a limit of 0 gives no rows.
    return pool_->read([&](DatabaseConnection& db) { return fetchFileRecords(db, sql, {limit}); });
}

std::vector<ExtractionTarget> IndexStore::pendingTextTargets(int limit) const
{
    static const std::string sql
        = "SELECT path, category, ext, isCloudOnly, modifiedAt FROM file INDEXED BY "
          "file_text_queue\nWHERE "
        + WorkQueueSQL::textCondition()
        + "\nORDER BY isScreenshot DESC, effectiveDate DESC LIMIT ?";
    // The text task reads the queue's front between its writes: on the writer's connection the
    // rows are in memory, where a reader would read them all again after each write.
    return pool_->readOnWriter([&](DatabaseConnection& db) {
        std::vector<ExtractionTarget> targets;
        db.forEachRow(sql, {limit}, [&](const SqlRow& row) {
            targets.push_back({row.text("path"), row.text("category"), row.text("ext"),
                row.integer("isCloudOnly") != 0, row.real("modifiedAt")});
        });
        return targets;
    });
}

std::int64_t IndexStore::pendingTextCount() const
{
    // The length comes from FileTally's textQueueLength rather than a count over the rows.
    return pool_->read(FileTally::textQueueLength);
}

std::pair<std::int64_t, std::int64_t> IndexStore::textStatusCounts() const
{
    return pool_->read([](DatabaseConnection& db) {
        // Starts at {0, 0}, so a status with no rows reads as 0. The first value is the count of
        // status 1 and the second the count of status 2; any other positive status is ignored.
        std::pair<std::int64_t, std::int64_t> counts;
        db.forEachRow(
            "SELECT textStatus, COUNT(*) AS n FROM file WHERE textStatus > 0 GROUP BY textStatus",
            {}, [&](const SqlRow& row) {
                const auto status = row.integer("textStatus");
                const auto n = row.integer("n");
                if (status == 1)
                    counts.first = n;
                else if (status == 2)
                    counts.second = n;
            });
        return counts;
    });
}

std::vector<FileRecord> IndexStore::pendingMedia(int limit) const
{
    // Unlike the text queue, screenshots get no priority here: the order is by date alone.
    static const std::string sql = "SELECT " + searchColumns
        + " FROM file INDEXED BY file_media_queue\nWHERE " + WorkQueueSQL::mediaCondition()
        + "\nORDER BY effectiveDate DESC LIMIT ?";
    return pool_->read([&](DatabaseConnection& db) { return fetchFileRecords(db, sql, {limit}); });
}

std::int64_t IndexStore::count() const
{
    // COUNT(*) always yields one row; countOf only guards the conversion.
    return pool_->read(
        [](DatabaseConnection& db) { return countOf(db.fetchValue("SELECT COUNT(*) FROM file")); });
}

std::vector<std::string> IndexStore::unsizedPackages() const
{
    return pool_->read([](DatabaseConnection& db) {
        std::vector<std::string> paths;
        // Selects apps and documents that have an extension but a recorded size of 0.
        db.forEachRow("SELECT path FROM file WHERE size = 0 AND category IN ('apps', "
                      "'documents') AND ext != ''",
            {}, [&](const SqlRow& row) { paths.push_back(row.text("path")); });
        return paths;
    });
}

LibraryStats::Bucket IndexStore::statsBucket(
    DatabaseConnection& db, const std::string& condition, const SqlArguments& arguments)
{
    // The condition is spliced into the statement text and its placeholders are bound from
    // arguments, e.g. "size >= ?" with largeFileThreshold.
    auto row = db.fetchOne(
        "SELECT COUNT(*) AS n, TOTAL(size) AS bytes FROM file WHERE " + condition, arguments);
    LibraryStats::Bucket bucket;
    // With no row the bucket keeps its default values.
    if (row) {
        bucket.count = row->optionalInteger("n").value_or(0);
        bucket.bytes = bytesOf(*row, "bytes");
    }
    return bucket;
}

LibraryStats IndexStore::stats() const
{
    // Reads the kept totals through FileTally; scannedStats computes the same figures by scanning
    // the rows.
    return pool_->read(FileTally::stats);
}

LibraryStats IndexStore::scannedStats(DatabaseConnection& db)
{
    LibraryStats stats;
    db.forEachRow(
        "SELECT category, COUNT(*) AS n, TOTAL(size) AS bytes FROM file GROUP BY category", {},
        [&](const SqlRow& row) {
            // A category this version does not know is left out, not counted as `other`.
            if (auto category = fileCategoryFromColumn(row.text("category"))) {
                // GROUP BY yields each category once, so each assignment fills a fresh bucket.
                stats.categories[*category]
                    = LibraryStats::Bucket {row.integer("n"), bytesOf(row, "bytes")};
            }
        });
    // These three buckets overlap the per-category ones and each other. A screenshot, for example,
    // is counted both here and in its own category.
    stats.screenshots = statsBucket(db, "isScreenshot = 1", {});
    stats.largeFiles
        = statsBucket(db, "size >= ? AND category != 'apps'", {LibraryStats::largeFileThreshold});
    stats.downloads = statsBucket(db, "source IS NOT NULL", {});
    return stats;
}

} // namespace ambrel
