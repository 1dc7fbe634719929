#pragma once
// The current row of a statement being stepped, read in place: only the values asked for are
// copied out, so a caller that decodes each row at once and keeps none does not pay for a
// SqlRow of every column first. Columns are found by name as in SqlRow (the search starts after
// the last column found, as callers mostly read in select-list order), with SqlRow's
// conversions and errors: a required column that is missing or NULL, or that holds a value of
// another type, throws a DatabaseError of kind Other. Valid only inside the callback it is
// handed to.

#include "index/sql/SqlValue.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace ambrel {

class SqlCursor {
public:
    SqlCursor(sqlite3_stmt* statement, const std::vector<std::string>& columnNames);
    SqlCursor(const SqlCursor&) = delete;
    SqlCursor& operator=(const SqlCursor&) = delete;

    bool hasColumn(std::string_view name) const { return indexOf(name) >= 0; }

    std::string text(std::string_view name) const;
    std::optional<std::string> optionalText(std::string_view name) const;
    // The text where the statement holds it, valid until the cursor moves on: for a caller that
    // copies many texts into storage of its own, without a string of each first.
    std::string_view textView(std::string_view name) const;
    std::optional<std::string_view> optionalTextView(std::string_view name) const;

    // A column's value as stored: its type and, for a text or blob, its bytes (valid until the
    // cursor moves on). A missing column reads as NULL. For a caller that keeps the values of
    // some rows for later, whatever their types.
    struct Cell {
        enum class Type { null, integer, real, text, blob };
        Type type = Type::null;
        std::int64_t integer = 0;
        double real = 0;
        std::string_view bytes;
    };
    Cell cell(std::string_view name) const;
    std::int64_t integer(std::string_view name) const;
    std::optional<std::int64_t> optionalInteger(std::string_view name) const;
    double real(std::string_view name) const;
    std::optional<double> optionalReal(std::string_view name) const;

private:
    int indexOf(std::string_view name) const;
    // The value of the number column at `index` (-1: missing); NULL when the column is missing
    // or NULL, and for a text or blob (which no number conversion accepts).
    SqlValue number(int index) const;

    sqlite3_stmt* statement_;
    const std::vector<std::string>& columnNames_;
    mutable std::size_t next_ = 0;
};

} // namespace ambrel
