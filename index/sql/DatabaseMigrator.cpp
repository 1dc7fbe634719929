/*
 * Brings a database's schema up to date from migrations registered in order, and can report how
 * the recorded ones differ without writing. compare reads the applied set once. migrate reads it
 * once to skip known identifiers, then gives each missing migration its own write transaction.
 * That transaction reads the set again, creates the record table if needed, runs the migration and
 * inserts its identifier. SynchronizedFullTextTable::create assembles one script: the FTS5 table,
 * three triggers that mirror inserts, deletes and indexed updates of the content table, and a
 * rebuild that fills the index from existing rows.
 */
#include "index/sql/DatabaseMigrator.h"

#include <set>

namespace ambrel {

namespace {

const std::string migrationTable = "schemaMigrations";

bool tableExists(DatabaseConnection& connection)
{
    const auto count = connection.fetchValue(
        "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?", {migrationTable});
    // COUNT(*) yields a row even when nothing matches, so the optional guards only against no row;
    // a non-integer value counts as zero.
    return count && count->toInteger().value_or(0) > 0;
}

} // namespace

void DatabaseMigrator::registerMigration(std::string identifier, Migration migrate)
{
    migrations_.emplace_back(std::move(identifier), std::move(migrate));
}

std::set<std::string> DatabaseMigrator::appliedIdentifiers(DatabaseConnection& connection)
{
    std::set<std::string> applied;
    if (!tableExists(connection))
        return applied;
    connection.forEachRow("SELECT identifier FROM " + quoteIdentifier(migrationTable), {},
        [&](const SqlRow& row) { applied.insert(row.text("identifier")); });
    return applied;
}

DatabaseMigrator::Comparison DatabaseMigrator::compare(DatabasePool& pool) const
{
    Comparison comparison;
    // recorded is set inside the same read callback that collects the identifiers.
    const auto applied = pool.read([&comparison](DatabaseConnection& connection) {
        comparison.recorded = tableExists(connection);
        return appliedIdentifiers(connection);
    });
    std::set<std::string> registered;
    for (const auto& entry : migrations_) {
        registered.insert(entry.first);
        if (!applied.contains(entry.first))
            comparison.missing.push_back(entry.first);
    }
    for (const auto& identifier : applied) {
        if (!registered.contains(identifier))
            comparison.unknown.push_back(identifier);
    }
    return comparison;
}

std::vector<std::string> DatabaseMigrator::migrate(DatabasePool& pool) const
{
    std::vector<std::string> appliedNow;
    // This read only lets already applied migrations be skipped without taking the write lock; the
    // reread inside each write transaction decides.
    const auto applied = pool.read(appliedIdentifiers);
    for (const auto& entry : migrations_) {
        // Named references rather than a structured binding: lambdas capture them everywhere.
        const auto& identifier = entry.first;
        const auto& migration = entry.second;
        if (applied.contains(identifier))
            continue;
        const bool ran = pool.write([&](DatabaseConnection& connection) {
            // Another process may have applied it while this one waited for the lock.
            if (appliedIdentifiers(connection).contains(identifier))
                return false;
            // Created inside the transaction, so if the first migration fails the table is rolled
            // back along with it.
            connection.executeScript("CREATE TABLE IF NOT EXISTS " + quoteIdentifier(migrationTable)
                + " (identifier TEXT NOT NULL PRIMARY KEY)");
            migration(connection);
            connection.execute(
                "INSERT INTO " + quoteIdentifier(migrationTable) + " (identifier) VALUES (?)",
                {identifier});
            return true;
        });
        // ran is false when another process recorded the identifier in between, so it is not
        // reported as applied by this call.
        if (ran)
            appliedNow.push_back(identifier);
    }
    return appliedNow;
}

void SynchronizedFullTextTable::create(DatabaseConnection& connection) const
{
    const std::string table = quoteIdentifier(name);
    const std::string content = quoteIdentifier(contentTable);
    // Each column gets a leading comma and the prefix, e.g. columns a and b with "new." give ,
    // new."a", new."b".
    auto joined = [&](const std::string& prefixEach) {
        std::string text;
        for (const auto& column : columns)
            text += ", " + prefixEach + quoteIdentifier(column);
        return text;
    };
    std::string columnList;
    for (const auto& column : columns)
        columnList += (columnList.empty() ? "" : ", ") + quoteIdentifier(column);

    std::string sql = "CREATE VIRTUAL TABLE " + table + " USING fts5(" + columnList
        + ", tokenize = " + quoteString(tokenize);
    if (!prefix.empty())
        sql += ", prefix = " + quoteString(prefix);
    sql += ", content = " + quoteString(contentTable)
        + ", content_rowid = " + quoteString(contentRowID) + ");\n";

    const std::string rowid = quoteIdentifier(contentRowID);
    const std::string insertNew = "INSERT INTO " + table + " (rowid" + joined("") + ") VALUES (new."
        + rowid + joined("new.") + ");";
    // With external content, FTS5 removes an entry by inserting 'delete' into the column named
    // like the table, with the old rowid and the old values as they were indexed.
    const std::string deleteOld = "INSERT INTO " + table + " (" + table + ", rowid" + joined("")
        + ") VALUES ('delete', old." + rowid + joined("old.") + ");";
    // IS NOT compares NULLs as equal values, so a NULL that stays NULL counts as unchanged; e.g.
    // old."a" IS NOT new."a" OR old."b" IS NOT new."b".
    std::string changed;
    for (const auto& column : columns) {
        changed += (changed.empty() ? "" : " OR ") + ("old." + quoteIdentifier(column))
            + " IS NOT new." + quoteIdentifier(column);
    }

    sql += "CREATE TRIGGER " + quoteIdentifier("__" + name + "_ai") + " AFTER INSERT ON " + content
        + " BEGIN " + insertNew + " END;\n";
    sql += "CREATE TRIGGER " + quoteIdentifier("__" + name + "_ad") + " AFTER DELETE ON " + content
        + " BEGIN " + deleteOld + " END;\n";
    // Only an update that changes an indexed value touches the index; any other update (a
    // rescan of an unchanged file, sizes, media metadata, statuses) leaves it as it is, which
    // is what re-indexing the same values would produce anyway.
    sql += "CREATE TRIGGER " + quoteIdentifier("__" + name + "_au") + " AFTER UPDATE OF "
        + columnList + " ON " + content + " WHEN " + changed + " BEGIN " + deleteOld + " "
        + insertNew + " END;\n";
    // The rebuild command refills the index from the content table, so rows that existed before
    // the triggers are indexed too.
    sql += "INSERT INTO " + table + " (" + table + ") VALUES ('rebuild');";
    connection.executeScript(sql);
}

} // namespace ambrel
