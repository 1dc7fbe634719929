/*
 * Provides helpers that build FileRecord values from a path and that read or write the file table
 * directly through the store's pool. Reads go through pool().read and writes through pool().write,
 * each with a callback given a DatabaseConnection. migrateAsOlder registers only a leading run of
 * the store's migrations on a fresh DatabaseMigrator, so a test can start from an earlier schema.
 * TemporaryStore ties an IndexStore's lifetime to a temporary directory.
 */
#pragma once
// Test helpers for store tests: records with sensible defaults and raw access to a row's
// columns, on a real database file in a temporary folder.

#include "index/sql/DatabaseMigrator.h"
#include "index/store/IndexStore.h"

#include <QTemporaryDir>

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

namespace ambrel::test {

inline FileRecord makeRecord(const std::string& path,
    FileCategory category = FileCategory::documents, double modifiedAt = 1'700'000'000,
    std::int64_t size = 1000)
{
    FileRecord record;
    record.path = path;
    const auto slash = path.rfind('/');
    // The name is the part after the last '/', or the whole path when there is none.
    record.name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = record.name.rfind('.');
    // The extension is whatever follows the last dot. A dot in first place does not count, so
    // ".bashrc" has no extension, and "a.tar.gz" gets "gz".
    if (dot != std::string::npos && dot > 0)
        record.fileExtension = record.name.substr(dot + 1);
    record.category = category;
    record.size = size;
    record.modifiedAt = modifiedAt;
    return record;
}

// Brings the pool to the layout an older Ambrel left: the store's first `count` migrations.
inline void migrateAsOlder(DatabasePool& pool, std::size_t count)
{
    using Step = std::pair<const char*, void (*)(DatabaseConnection&)>;
    // The steps are listed in migration order; a count past the fifteen entries is clamped.
    static const Step steps[]
        = {{"v1", &IndexStore::migrateV1}, {"v2-media", &IndexStore::migrateV2Media},
            {"v3-text", &IndexStore::migrateV3Text}, {"v4-tidy", &IndexStore::migrateV4Tidy},
            {"v5-typescript", &IndexStore::migrateV5TypeScript},
            {"v6-content-hash-status-time", &IndexStore::migrateV6ContentHashStatusTime},
            {"v7-queue-indexes", &IndexStore::migrateV7QueueIndexes},
            {"v8-tallies", &IndexStore::migrateV8Tallies},
            {"v9-category-totals", &IndexStore::migrateV9CategoryTotals},
            {"v10-duplicate-candidates", &IndexStore::migrateV10DuplicateCandidates},
            {"v11-trash-log-pending", &IndexStore::migrateV11TrashLogPending},
            {"v12-deferred-indexes", &IndexStore::migrateV12DeferredIndexes},
            {"v13-load-indexes", &IndexStore::migrateV13LoadIndexes},
            {"v14-scan-indexes", &IndexStore::migrateV14ScanIndexes},
            {"v15-large-files", &IndexStore::migrateV15LargeFiles}};
    // A separate migrator holds only the first `count` steps and applies them to the pool.
    DatabaseMigrator old;
    for (std::size_t i = 0; i < count && i < std::size(steps); ++i)
        old.registerMigration(steps[i].first, steps[i].second);
    old.migrate(pool);
}

inline std::vector<std::string> paths(const std::vector<FileRecord>& records)
{
    std::vector<std::string> result;
    for (const auto& record : records)
        result.push_back(record.path);
    return result;
}

// One column of the row with this path, NULL when there is no such row.
inline SqlValue column(IndexStore& store, const std::string& path, const std::string& column)
{
    return store.pool().read([&](DatabaseConnection& db) {
        // The column name is spliced into the SQL text while the path is bound, so `column` must
        // be a valid SQL expression.
        auto row = db.fetchOne("SELECT " + column + " FROM file WHERE path = ?", {path});
        return row ? row->value(0) : SqlValue();
    });
}

inline void setColumns(IndexStore& store, const std::string& path, const std::string& assignments,
    const SqlArguments& arguments = {})
{
    // The path is appended as the last argument for "WHERE path = ?". Any placeholders in
    // `assignments` must therefore match `arguments` in order.
    SqlArguments all = arguments;
    all.push_back(path);
    store.pool().write([&](DatabaseConnection& db) {
        db.execute("UPDATE file SET " + assignments + " WHERE path = ?", all);
    });
}

// Row ids that a full-text pattern matches, in rowid order, joined with ",".
inline std::string fullTextMatches(IndexStore& store, const std::string& pattern)
{
    return store.pool().read([&](DatabaseConnection& db) {
        // The inner query sorts by file.path, so paths come out in path order.
        auto value = db.fetchValue(
            "SELECT group_concat(path, ',') FROM (SELECT file.path FROM file_fts JOIN file ON "
            "file.id = file_fts.rowid WHERE file_fts MATCH ? ORDER BY file.path)",
            {pattern});
        // With no match, group_concat yields NULL, and the result is an empty string.
        return value ? value->toText().value_or("") : std::string();
    });
}

struct TemporaryStore {
    // Declaration order matters. The directory exists before `path` is built from it and before
    // the store opens there. On destruction the store goes first, before the directory is removed.
    QTemporaryDir directory;
    std::string path = directory.filePath("index.sqlite").toStdString();
    std::unique_ptr<IndexStore> store = std::make_unique<IndexStore>(path);

    IndexStore* operator->() { return store.get(); }
    IndexStore& operator*() { return *store; }
};

} // namespace ambrel::test
