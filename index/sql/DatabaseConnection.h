#pragma once
// One SQLite connection, used by one thread at a time (the pool hands it out). Statements run
// with positional arguments; prepared statements are cached by their SQL text for the life of
// the connection, so a batch that runs one text per element prepares it once.

#include "index/sql/SqlCursor.h"
#include "index/sql/SqlRow.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ambrel {

class DatabaseConnection {
public:
    // ReadOnly never writes the file, nor creates it.
    enum class Mode { ReadOnly, ReadWrite, ReadWriteCreate };

    // Opens the file; throws DatabaseError. The busy timeout makes every statement wait for a
    // lock held by another connection or process instead of failing at once. Opening reads and
    // writes nothing yet. For writing, a file this process may not write fails here (code
    // SQLITE_READONLY) rather than opening for reading only; a lock another connection holds
    // does not, it is met by the first statement.
    DatabaseConnection(const std::string& path, Mode mode, std::chrono::milliseconds busyTimeout);
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;

    // Runs one or more statements without arguments (schema changes, pragmas).
    void executeScript(const std::string& sql);
    // Runs one statement to its end, discarding any rows.
    void execute(const std::string& sql, const SqlArguments& arguments = {});
    std::vector<SqlRow> fetchAll(const std::string& sql, const SqlArguments& arguments = {});
    std::optional<SqlRow> fetchOne(const std::string& sql, const SqlArguments& arguments = {});
    // The first column of the first row; absent when there is no row (a NULL is a NULL value).
    std::optional<SqlValue> fetchValue(const std::string& sql, const SqlArguments& arguments = {});
    // Cursor over the rows: each row is handed to the callback as it is stepped, none is kept.
    void forEachRow(const std::string& sql, const SqlArguments& arguments,
        const std::function<void(const SqlRow&)>& onRow);
    // The same, with each row read in place (see SqlCursor): for many rows each decoded at once.
    void forEachRowInPlace(const std::string& sql, const SqlArguments& arguments,
        const std::function<void(const SqlCursor&)>& onRow);

    // How long a statement waits for a lock held by another connection or process, from now on.
    void setBusyTimeout(std::chrono::milliseconds busyTimeout);

    // Rows changed by the last INSERT, UPDATE or DELETE.
    std::int64_t changes() const;
    // The most arguments one statement may take.
    std::size_t argumentLimit() const;
    sqlite3* handle() const { return db_; }
    // While *stop is true, the statement running on this connection stops within a thousand
    // steps and fails as interrupted (DatabaseError::interrupted), its changes undone, as does
    // every one begun after; null ends the watch. For work that an owner who is going away may
    // cut short (a long schema change): the flag must outlive the watch.
    void stopWhen(const std::atomic<bool>* stop);

private:
    struct Statement;
    class Lease;
    Lease statement(const std::string& sql);
    static std::unique_ptr<Statement> prepare(sqlite3* db, const std::string& sql, bool persistent);

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

// The SQL text of an identifier in double quotes, inner quotes doubled.
std::string quoteIdentifier(const std::string& name);
// The SQL text of a string literal in single quotes, for schema statements only: values that
// come from outside are always bound as arguments.
std::string quoteString(const std::string& text);

} // namespace ambrel
