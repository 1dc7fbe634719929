/*
 * Wraps one SQLite connection: opening it with checks on its mode, a cache of prepared statements
 * keyed by their SQL text, and helpers that bind arguments, step, and turn rows into SqlRow values
 * or in-place cursors. Each execution takes a Lease from statement(). The lease holds the cached
 * statement or, when an outer execution of the same text is still using it, a privately prepared
 * one. The lease binds and steps, then resets and unbinds when destroyed so the cached statement
 * is ready again. A progress handler lets an atomic flag stop running statements.
 */
#include "index/sql/DatabaseConnection.h"

#include "index/sql/DatabaseError.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <utility>

namespace ambrel {

// Owns one prepared statement and finalizes it on destruction. inUse is true while a lease holds
// it.
struct DatabaseConnection::Statement {
    sqlite3_stmt* handle = nullptr;
    bool inUse = false;
    // The column names are shared with every SqlRow made from this statement, so rows do not copy
    // them one by one.
    std::shared_ptr<const std::vector<std::string>> columns;

    ~Statement() { sqlite3_finalize(handle); }
    void takeColumnNames();
};

// A statement taken from the cache for one execution: bound on creation, reset and unbound
// when released. A cached statement already in use (a callback running SQL of its own on the
// same text) is not shared: the lease prepares a private one instead.
class DatabaseConnection::Lease {
public:
    // When cached is non-null it is used and owned stays empty; otherwise the lease runs and later
    // destroys its own statement.
    Lease(sqlite3* db, Statement* cached, std::unique_ptr<Statement> owned)
        : db_(db)
        , statement_(cached != nullptr ? cached : owned.get())
        , owned_(std::move(owned))
    {
        statement_->inUse = true;
    }
    // The source is left with a null statement, so only one of the two leases resets and releases
    // it.
    Lease(Lease&& other) noexcept
        : db_(other.db_)
        , statement_(std::exchange(other.statement_, nullptr))
        , owned_(std::move(other.owned_))
    {
    }
    ~Lease()
    {
        if (statement_ == nullptr)
            return;
        // Resetting ends the execution so the statement can run again. Bindings are cleared
        // because bound bytes are SQLITE_STATIC and point into arguments that may be gone after
        // this execution.
        sqlite3_reset(statement_->handle);
        sqlite3_clear_bindings(statement_->handle);
        statement_->inUse = false;
    }

    void bind(const SqlArguments& arguments, const std::string& sql);
    // Steps once: true when a row is ready, false at the end.
    bool step(const std::string& sql);
    SqlRow row();
    SqlCursor cursor();

private:
    sqlite3* db_;
    Statement* statement_;
    std::unique_ptr<Statement> owned_;
};

namespace {

// Throws for any code other than SQLITE_OK, using the connection's extended code and naming the
// SQL.
void check(int code, sqlite3* db, const std::string& sql)
{
    if (code != SQLITE_OK)
        throw DatabaseError::fromSQLite(sqlite3_extended_errcode(db), db, sql);
}
} // namespace

namespace {

// Doubles each quote character inside the text: quoted("a'b", '\'') gives 'a''b'.
std::string quoted(const std::string& text, char quote)
{
    std::string result(1, quote);
    for (char c : text) {
        if (c == quote)
            result += quote;
        result += c;
    }
    return result + quote;
}

} // namespace

std::string quoteIdentifier(const std::string& name)
{
    return quoted(name, '"');
}

std::string quoteString(const std::string& text)
{
    return quoted(text, '\'');
}

DatabaseConnection::DatabaseConnection(
    const std::string& path, Mode mode, std::chrono::milliseconds busyTimeout)
{
    // SQLite counts every allocation it makes under a process-wide lock, for statistics this
    // program never reads; a scan's writes made millions of them. The setting must come before
    // SQLite's initialisation, which the first open does; later it is refused and changes
    // nothing.
    static std::once_flag statisticsOff;
    std::call_once(statisticsOff, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    // With SQLITE_OPEN_NOMUTEX SQLite does not serialize calls on this connection, so it must not
    // be used from two threads at once.
    int flags = (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE)
        | SQLITE_OPEN_NOMUTEX;
    if (mode == Mode::ReadWriteCreate)
        flags |= SQLITE_OPEN_CREATE;
    const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (code != SQLITE_OK) {
        // A failed open may still leave a handle, whose extended code is more precise than the
        // returned one.
        DatabaseError error = DatabaseError::fromSQLite(
            db_ != nullptr ? sqlite3_extended_errcode(db_) : code, db_, path);
        sqlite3_close_v2(db_);
        throw error;
    }
    // Error codes from here on are extended ones, which DatabaseError uses.
    sqlite3_extended_result_codes(db_, 1);
    // SQLite opens a file it may not write (its permissions, a read-only file system) for
    // reading instead, and says so only at the first write: a writer would then read the file
    // as it is and fail at every change.
    if (mode != Mode::ReadOnly && sqlite3_db_readonly(db_, "main") == 1) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw DatabaseError(DatabaseError::Kind::Other, SQLITE_READONLY,
            "the file cannot be written (" + path + ")");
    }
    setBusyTimeout(busyTimeout);
}

void DatabaseConnection::setBusyTimeout(std::chrono::milliseconds busyTimeout)
{
    // Clamped to int milliseconds: any timeout above about 24.8 days becomes INT_MAX.
    sqlite3_busy_timeout(db_,
        static_cast<int>(std::min<std::chrono::milliseconds::rep>(
            busyTimeout.count(), std::numeric_limits<int>::max())));
}

DatabaseConnection::~DatabaseConnection()
{
    // The cache is cleared first so every cached statement is finalized before the close;
    // sqlite3_close_v2 would otherwise defer the close until they were.
    cache_.clear();
    sqlite3_close_v2(db_);
}

std::unique_ptr<DatabaseConnection::Statement> DatabaseConnection::prepare(
    sqlite3* db, const std::string& sql, bool persistent)
{
    auto statement = std::make_unique<DatabaseConnection::Statement>();
    const char* tail = nullptr;
    // The length passed counts the terminating NUL, which lets SQLite use the text without a copy.
    // Only the first statement of sql is prepared, while executeScript runs text with several
    // statements.
    check(sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size() + 1),
              persistent ? SQLITE_PREPARE_PERSISTENT : 0, &statement->handle, &tail),
        db, sql);
    // The handle stays null when sql holds only whitespace or comments.
    if (statement->handle == nullptr)
        throw DatabaseError(DatabaseError::Kind::Other, SQLITE_MISUSE, "empty statement: " + sql);
    return statement;
}

// Cached statements are prepared as persistent. A nested use of the same text gets a
// non-persistent one, finalized when its lease ends.
DatabaseConnection::Lease DatabaseConnection::statement(const std::string& sql)
{
    auto found = cache_.find(sql);
    if (found == cache_.end())
        found = cache_.emplace(sql, prepare(db_, sql, true)).first;
    // inUse is set, for example, when a forEachRow callback executes the same SQL text.
    if (found->second->inUse)
        return Lease(db_, nullptr, prepare(db_, sql, false));
    return Lease(db_, found->second.get(), nullptr);
}

void DatabaseConnection::Lease::bind(const SqlArguments& arguments, const std::string& sql)
{
    sqlite3_stmt* handle = statement_->handle;
    // The count must match exactly: three parameters with two arguments throws SQLITE_RANGE before
    // anything is bound.
    if (static_cast<int>(arguments.size()) != sqlite3_bind_parameter_count(handle)) {
        throw DatabaseError(DatabaseError::Kind::Other, SQLITE_RANGE,
            "wrong number of arguments (" + std::to_string(arguments.size())
                + ") for statement: " + sql);
    }
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        // SQLite numbers parameters from 1.
        const int position = static_cast<int>(index + 1);
        // The arguments outlive the execution, so their bytes are bound without copying.
        const int code = std::visit(
            [&](const auto& value) -> int {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::monostate>)
                    return sqlite3_bind_null(handle, position);
                else if constexpr (std::is_same_v<T, std::int64_t>)
                    return sqlite3_bind_int64(handle, position, value);
                else if constexpr (std::is_same_v<T, double>)
                    return sqlite3_bind_double(handle, position, value);
                else if constexpr (std::is_same_v<T, std::string>)
                    return sqlite3_bind_text64(
                        handle, position, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
                else
                    return sqlite3_bind_blob64(
                        handle, position, value.data(), value.size(), SQLITE_STATIC);
            },
            arguments[index].storage());
        check(code, db_, sql);
    }
}

// Any code other than ROW or DONE throws; the lease's destructor still resets the statement.
bool DatabaseConnection::Lease::step(const std::string& sql)
{
    const int code = sqlite3_step(statement_->handle);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    throw DatabaseError::fromSQLite(sqlite3_extended_errcode(db_), db_, sql);
}

void DatabaseConnection::Statement::takeColumnNames()
{
    const int count = sqlite3_column_count(handle);
    // Names are taken once per statement; a re-preparation after a schema change may alter
    // them, so they are taken again when the count differs.
    if (!columns || static_cast<int>(columns->size()) != count) {
        auto names = std::make_shared<std::vector<std::string>>();
        for (int column = 0; column < count; ++column) {
            const char* name = sqlite3_column_name(handle, column);
            // A null name becomes an empty string, so the vector always has one entry per column.
            names->emplace_back(name != nullptr ? name : "");
        }
        columns = std::move(names);
    }
}

SqlCursor DatabaseConnection::Lease::cursor()
{
    statement_->takeColumnNames();
    // The cursor reads values straight from the statement handle instead of copying them into a
    // row.
    return SqlCursor(statement_->handle, *statement_->columns);
}

SqlRow DatabaseConnection::Lease::row()
{
    sqlite3_stmt* handle = statement_->handle;
    statement_->takeColumnNames();
    const int count = static_cast<int>(statement_->columns->size());
    std::vector<SqlValue> values;
    values.reserve(static_cast<std::size_t>(count));
    for (int column = 0; column < count; ++column) {
        // The type is read per value, since SQLite lets a column's type differ from row to row.
        switch (sqlite3_column_type(handle, column)) {
        case SQLITE_INTEGER:
            values.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(handle, column)));
            break;
        case SQLITE_FLOAT:
            values.emplace_back(sqlite3_column_double(handle, column));
            break;
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(handle, column));
            const int bytes = sqlite3_column_bytes(handle, column);
            // Empty text may come back as a null pointer; it then yields "" with 0 bytes.
            values.emplace_back(std::string(text != nullptr ? text : "", bytes));
            break;
        }
        case SQLITE_BLOB: {
            const auto* data
                = static_cast<const std::uint8_t*>(sqlite3_column_blob(handle, column));
            const int bytes = sqlite3_column_bytes(handle, column);
            // A zero-length blob comes back as a null pointer and yields an empty SqlBlob.
            values.emplace_back(data != nullptr ? SqlBlob(data, data + bytes) : SqlBlob());
            break;
        }
        default:
            // Any other type, that is SQLITE_NULL, gives a default-constructed SqlValue.
            values.emplace_back();
            break;
        }
    }
    return SqlRow(statement_->columns, std::move(values));
}

void DatabaseConnection::executeScript(const std::string& sql)
{
    char* message = nullptr;
    // sqlite3_exec runs every statement of the text in order and stops at the first error, whose
    // message SQLite allocates.
    const int code = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        // The message is copied before it is freed; without one, the generic text for the code is
        // used.
        std::string text = message != nullptr ? message : sqlite3_errstr(code);
        sqlite3_free(message);
        throw DatabaseError(DatabaseError::kindOf(sqlite3_extended_errcode(db_)),
            sqlite3_extended_errcode(db_), text + " (" + sql + ")");
    }
}

void DatabaseConnection::execute(const std::string& sql, const SqlArguments& arguments)
{
    Lease lease = statement(sql);
    lease.bind(arguments, sql);
    // Steps to the end, discarding any rows.
    while (lease.step(sql)) { }
}

std::vector<SqlRow> DatabaseConnection::fetchAll(
    const std::string& sql, const SqlArguments& arguments)
{
    std::vector<SqlRow> rows;
    Lease lease = statement(sql);
    lease.bind(arguments, sql);
    while (lease.step(sql))
        rows.push_back(lease.row());
    return rows;
}

std::optional<SqlRow> DatabaseConnection::fetchOne(
    const std::string& sql, const SqlArguments& arguments)
{
    Lease lease = statement(sql);
    lease.bind(arguments, sql);
    // Only the first row is read; the lease's reset drops the rest.
    if (!lease.step(sql))
        return std::nullopt;
    return lease.row();
}

std::optional<SqlValue> DatabaseConnection::fetchValue(
    const std::string& sql, const SqlArguments& arguments)
{
    auto row = fetchOne(sql, arguments);
    // No row, or a row with no columns, both give nullopt.
    if (!row || row->size() == 0)
        return std::nullopt;
    return row->value(0);
}

void DatabaseConnection::forEachRow(const std::string& sql, const SqlArguments& arguments,
    const std::function<void(const SqlRow&)>& onRow)
{
    Lease lease = statement(sql);
    lease.bind(arguments, sql);
    while (lease.step(sql))
        onRow(lease.row());
}

void DatabaseConnection::forEachRowInPlace(const std::string& sql, const SqlArguments& arguments,
    const std::function<void(const SqlCursor&)>& onRow)
{
    Lease lease = statement(sql);
    lease.bind(arguments, sql);
    while (lease.step(sql))
        onRow(lease.cursor());
}

void DatabaseConnection::stopWhen(const std::atomic<bool>* stop)
{
    // A null flag removes the handler, so statements run to the end again.
    if (!stop) {
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        return;
    }
    // A handler rather than sqlite3_interrupt: an interrupt that comes between two statements
    // is lost, where the flag stops the next one too.
    sqlite3_progress_handler(
        db_, 1000,
        [](void* flag) {
            // A relaxed load is enough: only the flag's own value is read, and no other data
            // depends on it.
            return static_cast<const std::atomic<bool>*>(flag)->load(std::memory_order_relaxed) ? 1
                                                                                                : 0;
        },
        const_cast<std::atomic<bool>*>(stop));
}

std::int64_t DatabaseConnection::changes() const
{
    // Rows changed by the most recent INSERT, UPDATE or DELETE on this connection.
    return sqlite3_changes64(db_);
}

std::size_t DatabaseConnection::argumentLimit() const
{
    // -1 reads the limit without changing it; the result is never below 1.
    return static_cast<std::size_t>(
        std::max(1, sqlite3_limit(db_, SQLITE_LIMIT_VARIABLE_NUMBER, -1)));
}

} // namespace ambrel
