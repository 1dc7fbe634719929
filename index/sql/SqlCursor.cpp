/*
 * Reads the current row of a prepared SQLite statement by column name, under the sqlcolumn rules:
 * a missing or NULL column is none for an optional read and an error for a required one, and a
 * stored type the read cannot take is an error naming the column. Names are looked up in the list
 * given at construction, starting just after the last match. Reading columns in their select order
 * therefore finds each one on the first comparison. Text views and cell bytes point into the
 * statement's own memory, so they last only until it moves on.
 */
#include "index/sql/SqlCursor.h"

#include "index/sql/SqlColumn.h"

#include <sqlite3.h>

namespace ambrel {

SqlCursor::SqlCursor(sqlite3_stmt* statement, const std::vector<std::string>& columnNames)
    : statement_(statement)
    , columnNames_(columnNames)
{
}

int SqlCursor::indexOf(std::string_view name) const
{
    const std::size_t count = columnNames_.size();
    for (std::size_t step = 0; step < count; ++step) {
        // Columns a, b, c: after c is read, next_ is 3, so asking for a checks (3 + 0) % 3 = 0
        // first. An empty list never enters the loop, so the modulo never divides by zero.
        const std::size_t index = (next_ + step) % count;
        if (columnNames_[index] == name) {
            next_ = index + 1;
            return static_cast<int>(index);
        }
    }
    // -1 stands for a missing column; every reader below turns it into none or the default cell.
    return -1;
}

std::optional<std::string> SqlCursor::optionalText(std::string_view name) const
{
    const auto view = optionalTextView(name);
    return view ? std::optional<std::string>(*view) : std::nullopt;
}

std::string SqlCursor::text(std::string_view name) const
{
    return sqlcolumn::required(name, optionalText(name), "text");
}

std::optional<std::string_view> SqlCursor::optionalTextView(std::string_view name) const
{
    const int index = indexOf(name);
    if (index < 0)
        return std::nullopt;
    // Only text stored as TEXT is read here; an INTEGER, REAL or BLOB column is an error rather
    // than converted.
    switch (sqlite3_column_type(statement_, index)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
        const int bytes = sqlite3_column_bytes(statement_, index);
        // A null pointer from SQLite for a TEXT cell reads as empty text, not as none.
        return text != nullptr ? std::string_view(text, static_cast<std::size_t>(bytes))
                               : std::string_view();
    }
    default:
        // undecodable never returns, so this case needs no return.
        sqlcolumn::undecodable(name, "text");
    }
}

std::string_view SqlCursor::textView(std::string_view name) const
{
    return sqlcolumn::required(name, optionalTextView(name), "text");
}

SqlCursor::Cell SqlCursor::cell(std::string_view name) const
{
    Cell cell;
    const int index = indexOf(name);
    // A missing column leaves the cell as default-constructed, as NULL does through the default
    // case.
    if (index < 0)
        return cell;
    switch (sqlite3_column_type(statement_, index)) {
    case SQLITE_INTEGER:
        cell.type = Cell::Type::integer;
        cell.integer = static_cast<std::int64_t>(sqlite3_column_int64(statement_, index));
        break;
    case SQLITE_FLOAT:
        cell.type = Cell::Type::real;
        cell.real = sqlite3_column_double(statement_, index);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const bool text = sqlite3_column_type(statement_, index) == SQLITE_TEXT;
        cell.type = text ? Cell::Type::text : Cell::Type::blob;
        // The bytes first, then their count (which a conversion would change).
        const void* bytes = text ? static_cast<const void*>(sqlite3_column_text(statement_, index))
                                 : sqlite3_column_blob(statement_, index);
        const int count = sqlite3_column_bytes(statement_, index);
        // SQLite gives a null pointer for an empty blob; bytes then keeps its default.
        if (bytes != nullptr)
            cell.bytes = std::string_view(static_cast<const char*>(bytes), std::size_t(count));
        break;
    }
    default:
        break;
    }
    return cell;
}

SqlValue SqlCursor::number(int index) const
{
    // A missing column (index -1) gives the default SqlValue without touching the statement.
    if (index < 0)
        return {};
    switch (sqlite3_column_type(statement_, index)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(statement_, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement_, index);
    case SQLITE_NULL:
        return {};
    default:
        return std::string();
    }
}

// The stored type read directly, the others through SqlValue's conversions: callers read
// hundreds of thousands of numbers in a row.
std::optional<std::int64_t> SqlCursor::optionalInteger(std::string_view name) const
{
    const int index = indexOf(name);
    if (index >= 0) {
        switch (sqlite3_column_type(statement_, index)) {
        case SQLITE_INTEGER:
            return static_cast<std::int64_t>(sqlite3_column_int64(statement_, index));
        case SQLITE_NULL:
            return std::nullopt;
        default:
            break;
        }
    }
    // Only stored types other than INTEGER and NULL reach this line, along with missing columns. A
    // REAL column, for example, passes its double to SqlValue::toInteger; if the conversion
    // refuses it, the error names the column.
    return sqlcolumn::optional(name, number(index), &SqlValue::toInteger, "an integer");
}

std::int64_t SqlCursor::integer(std::string_view name) const
{
    // Throws when the optional read gave none: missing, NULL or refused.
    return sqlcolumn::required(name, optionalInteger(name), "an integer");
}

std::optional<double> SqlCursor::optionalReal(std::string_view name) const
{
    const int index = indexOf(name);
    if (index >= 0) {
        switch (sqlite3_column_type(statement_, index)) {
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement_, index);
        case SQLITE_NULL:
            return std::nullopt;
        default:
            break;
        }
    }
    // Same path as optionalInteger, with FLOAT taken directly and everything else sent through
    // SqlValue::toReal.
    return sqlcolumn::optional(name, number(index), &SqlValue::toReal, "a number");
}

double SqlCursor::real(std::string_view name) const
{
    return sqlcolumn::required(name, optionalReal(name), "a number");
}

} // namespace ambrel
