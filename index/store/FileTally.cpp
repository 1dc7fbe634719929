#include "index/store/FileTally.h"

#include "index/store/FileRecordRow.h"
#include "index/store/WorkQueueSQL.h"

#include <string>
#include <vector>

namespace ambrel {

namespace {

const std::string categoryPrefix = "category:";

struct Total {
    const char* name;
    std::string condition; // on the columns of one row
};

// The totals besides the categories, with the condition of a row that counts in each. `row`
// qualifies the columns ("NEW." or "OLD." in a trigger, empty in a query of the table).
std::vector<Total> totals(const std::string& row)
{
    return {{"screenshots", row + "isScreenshot = 1"},
        {"largeFiles",
            row + "size >= " + std::to_string(LibraryStats::largeFileThreshold) + " AND " + row
                + "category != 'apps'"},
        {"downloads", row + "source IS NOT NULL"}, {"textQueue", WorkQueueSQL::textCondition(row)}};
}

std::string categoryName(const std::string& row)
{
    return "'" + categoryPrefix + "' || " + row + "category";
}

// Adds (sign "+") or takes away (sign "-") one row of `file` (`row` is "NEW." or "OLD.") from
// every total it counts in. One statement per total, each a lookup by name: a single statement
// over a list of names would build a temporary table for the list on every row written.
std::string count(const std::string& row, const std::string& sign)
{
    const std::string change = "UPDATE fileTally SET files = files " + sign + " 1, bytes = bytes "
        + sign + " " + row + "size WHERE name = ";
    std::string sql = change + categoryName(row) + ";\n";
    for (const auto& total : totals(row))
        sql += change + "'" + total.name + "' AND " + total.condition + ";\n";
    return sql;
}

// A category's row is made on its first file and kept when its last file goes. Not written as
// INSERT OR IGNORE: inside a trigger, the conflict clause of the statement that fired it (the
// upsert's ON CONFLICT) would take the place of the IGNORE.
std::string ensureCategory(const std::string& row)
{
    const std::string name = categoryName(row);
    return "INSERT INTO fileTally (name, files, bytes) SELECT " + name
        + ", 0, 0 WHERE NOT EXISTS (SELECT 1 FROM fileTally WHERE name = " + name + ");\n";
}

// The columns whose values decide what a row counts in.
const char* const countedColumns[]
    = {"category", "size", "isScreenshot", "source", "textStatus", "isCloudOnly", "ext"};

std::string updateTrigger()
{
    std::string columns;
    std::string changed;
    for (const char* column : countedColumns) {
        columns += std::string(columns.empty() ? "" : ", ") + column;
        changed += std::string(changed.empty() ? "" : " OR ") + "OLD." + column + " IS NOT NEW."
            + column;
    }
    return "CREATE TRIGGER file_tally_au AFTER UPDATE OF " + columns + " ON file\nWHEN " + changed
        + " BEGIN\n" + count("OLD.", "-") + ensureCategory("NEW.") + count("NEW.", "+") + "END;\n";
}

// The totals of the rows present (COUNT and SUM of no rows give 0 and NULL).
std::string fill()
{
    std::string sql = "INSERT INTO fileTally (name, files, bytes) SELECT " + categoryName("")
        + ", COUNT(*), SUM(size) FROM file GROUP BY category;\n";
    for (const auto& total : totals(""))
        sql += "INSERT INTO fileTally (name, files, bytes) SELECT '" + std::string(total.name)
            + "', COUNT(*), COALESCE(SUM(size), 0) FROM file WHERE " + total.condition + ";\n";
    return sql;
}

} // namespace

void FileTally::create(DatabaseConnection& db)
{
    db.executeScript("CREATE TABLE fileTally (name TEXT PRIMARY KEY, files INTEGER NOT NULL, "
                     "bytes INTEGER NOT NULL) WITHOUT ROWID;\n"
        + fill() + "CREATE TRIGGER file_tally_ai AFTER INSERT ON file BEGIN\n"
        + ensureCategory("NEW.") + count("NEW.", "+")
        + "END;\nCREATE TRIGGER file_tally_ad AFTER DELETE ON file BEGIN\n" + count("OLD.", "-")
        + "END;\n" + updateTrigger());
}

LibraryStats FileTally::stats(DatabaseConnection& db)
{
    LibraryStats stats;
    db.forEachRow("SELECT name, files, bytes FROM fileTally", {}, [&](const SqlRow& row) {
        const std::string name = row.text("name");
        const LibraryStats::Bucket bucket {row.integer("files"), row.integer("bytes")};
        if (name.starts_with(categoryPrefix)) {
            // Like a category without rows, one this version does not know has no entry.
            const auto category = fileCategoryFromColumn(name.substr(categoryPrefix.size()));
            if (category && bucket.count != 0)
                stats.categories[*category] = bucket;
        } else if (name == "screenshots") {
            stats.screenshots = bucket;
        } else if (name == "largeFiles") {
            stats.largeFiles = bucket;
        } else if (name == "downloads") {
            stats.downloads = bucket;
        }
    });
    return stats;
}

std::int64_t FileTally::textQueueLength(DatabaseConnection& db)
{
    const auto value = db.fetchValue("SELECT files FROM fileTally WHERE name = 'textQueue'");
    return value ? value->toInteger().value_or(0) : 0;
}

LibraryStats::Bucket FileTally::categoryTotals(
    DatabaseConnection& db, const std::set<std::string>& categories)
{
    LibraryStats::Bucket total;
    for (const auto& category : categories) {
        if (auto row = db.fetchOne(
                "SELECT files, bytes FROM fileTally WHERE name = ?", {categoryPrefix + category})) {
            total.count += row->integer("files");
            total.bytes += row->integer("bytes");
        }
    }
    return total;
}

} // namespace ambrel
