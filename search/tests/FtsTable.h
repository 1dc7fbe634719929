#pragma once
// A throw-away in-memory full-text table with the index's columns and tokenizer options, so
// tests and fuzz targets run every match pattern they build against the real engine.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ambrel::testing {

class FtsTable {
public:
    FtsTable()
    {
        sqlite3_open(":memory:", &db_);
        exec("CREATE VIRTUAL TABLE file_fts USING fts5(name, contentText, keywords, "
             "tokenize = 'unicode61 remove_diacritics 2', prefix = '2 3 4')");
    }
    ~FtsTable() { sqlite3_close(db_); }
    FtsTable(const FtsTable&) = delete;
    FtsTable& operator=(const FtsTable&) = delete;

    void insert(
        const std::string& name, const std::string& text = {}, const std::string& keywords = {})
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_,
            "INSERT INTO file_fts(name, contentText, keywords) VALUES (?, ?, ?)", -1, &statement,
            nullptr);
        sqlite3_bind_text(statement, 1, name.data(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, text.data(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 3, keywords.data(), int(keywords.size()), SQLITE_TRANSIENT);
        sqlite3_step(statement);
        sqlite3_finalize(statement);
    }

    // The names of the rows a pattern matches, in row order; none when the engine rejects the
    // pattern (its error is kept in lastError()).
    std::optional<std::vector<std::string>> match(const std::string& pattern)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, "SELECT name FROM file_fts WHERE file_fts MATCH ? ORDER BY rowid",
            -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, pattern.data(), int(pattern.size()), SQLITE_TRANSIENT);
        std::vector<std::string> names;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        lastError_ = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE)
            return std::nullopt;
        return names;
    }

    const std::string& lastError() const { return lastError_; }

private:
    void exec(const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

    sqlite3* db_ = nullptr;
    std::string lastError_;
};

} // namespace ambrel::testing
