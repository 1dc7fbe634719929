#pragma once
// One fetched result row. Columns are read by name (as the statement names them, "AS" aliases
// included) or by position; reading a required column that is missing or NULL, or that holds
// a value of another type, throws a DatabaseError of kind Other.

#include "index/sql/SqlValue.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel {

class SqlRow {
public:
    SqlRow() = default;
    SqlRow(std::shared_ptr<const std::vector<std::string>> columns, std::vector<SqlValue> values);

    std::size_t size() const { return values_.size(); }
    bool hasColumn(std::string_view name) const { return indexOf(name) >= 0; }
    const std::vector<std::string>& columnNames() const;

    // The value of a column, NULL when the row has no such column.
    const SqlValue& value(std::string_view name) const;
    const SqlValue& value(std::size_t index) const { return values_.at(index); }

    std::string text(std::string_view name) const;
    std::optional<std::string> optionalText(std::string_view name) const;
    std::int64_t integer(std::string_view name) const;
    std::optional<std::int64_t> optionalInteger(std::string_view name) const;
    double real(std::string_view name) const;
    std::optional<double> optionalReal(std::string_view name) const;
    std::optional<SqlBlob> optionalBlob(std::string_view name) const;

private:
    int indexOf(std::string_view name) const;
    template<typename T>
    std::optional<T> optional(std::string_view name, std::optional<T> (SqlValue::*convert)() const,
        const char* wanted) const;

    std::shared_ptr<const std::vector<std::string>> columns_;
    std::vector<SqlValue> values_;
};

} // namespace ambrel
