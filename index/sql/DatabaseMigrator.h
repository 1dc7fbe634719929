#pragma once
// Brings a database's schema up to date with migrations registered by identifier. The
// identifiers already applied are recorded in the table "schemaMigrations" of the same file;
// each missing migration runs once, in registration order, in its own write transaction, which
// also records its identifier. The applied set is read again after the transaction has taken
// the write lock, so two processes opening one new database at once never apply a migration
// twice. A failing migration is rolled back with its record: the file keeps the migrations
// before it and none after it.

#include "index/sql/DatabasePool.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace ambrel {

class DatabaseMigrator {
public:
    using Migration = std::function<void(DatabaseConnection&)>;

    void registerMigration(std::string identifier, Migration migrate);

    // Applies the missing migrations; returns the identifiers this call applied, in order.
    std::vector<std::string> migrate(DatabasePool& pool) const;
    // How the migrations recorded in a database compare with the registered ones.
    struct Comparison {
        bool recorded = false; // the database has a table of applied migrations at all
        std::vector<std::string> missing; // registered, not applied: the file is older
        std::vector<std::string> unknown; // applied, not registered: a newer program made it

        bool upToDate() const { return recorded && missing.empty() && unknown.empty(); }
    };
    // Reads the recorded migrations and compares; writes nothing.
    Comparison compare(DatabasePool& pool) const;

    static std::set<std::string> appliedIdentifiers(DatabaseConnection& connection);

private:
    std::vector<std::pair<std::string, Migration>> migrations_;
};

// An FTS5 table with external content, kept in step with its content table by three triggers
// ("__<name>_ai", "__<name>_ad", "__<name>_au") and filled from it on creation.
struct SynchronizedFullTextTable {
    std::string name;
    std::string contentTable;
    std::string contentRowID;
    std::vector<std::string> columns;
    std::string tokenize; // the tokenizer and its arguments, separated by spaces
    std::string prefix; // prefix index lengths separated by spaces; empty for none

    void create(DatabaseConnection& connection) const;
};

} // namespace ambrel
