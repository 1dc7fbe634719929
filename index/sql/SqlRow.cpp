/*
 * Gives named, typed access to one fetched row: each lookup finds the column's SqlValue through
 * indexOf, and the shared sqlcolumn helpers turn that value's conversion into a value, an empty
 * optional or an error.
 */
#include "index/sql/SqlRow.h"

#include "index/sql/SqlColumn.h"

namespace ambrel {

SqlRow::SqlRow(
    std::shared_ptr<const std::vector<std::string>> columns, std::vector<SqlValue> values)
    : columns_(std::move(columns))
    , values_(std::move(values))
{
}

const std::vector<std::string>& SqlRow::columnNames() const
{
    // A default-constructed row has no column names; this shared empty list lets callers take a
    // reference either way.
    static const std::vector<std::string> none;
    return columns_ ? *columns_ : none;
}

int SqlRow::indexOf(std::string_view name) const
{
    if (!columns_)
        return -1;
    // Linear search in which the first of duplicate names wins; bounded by both lengths, so a name
    // that has no value reads as missing.
    for (std::size_t index = 0; index < columns_->size() && index < values_.size(); ++index) {
        if ((*columns_)[index] == name)
            return static_cast<int>(index);
    }
    return -1;
}

const SqlValue& SqlRow::value(std::string_view name) const
{
    // A function-local NULL, so a missing column still yields a reference that outlives the call.
    static const SqlValue null;
    const int index = indexOf(name);
    return index < 0 ? null : values_[static_cast<std::size_t>(index)];
}

template<typename T>
std::optional<T> SqlRow::optional(
    std::string_view name, std::optional<T> (SqlValue::*convert)() const, const char* wanted) const
{
    return sqlcolumn::optional(name, value(name), convert, wanted);
}

std::string SqlRow::text(std::string_view name) const
{
    return sqlcolumn::required(name, optional(name, &SqlValue::toText, "text"), "text");
}

std::optional<std::string> SqlRow::optionalText(std::string_view name) const
{
    return optional(name, &SqlValue::toText, "text");
}

std::int64_t SqlRow::integer(std::string_view name) const
{
    return sqlcolumn::required(
        name, optional(name, &SqlValue::toInteger, "an integer"), "an integer");
}

std::optional<std::int64_t> SqlRow::optionalInteger(std::string_view name) const
{
    return optional(name, &SqlValue::toInteger, "an integer");
}

double SqlRow::real(std::string_view name) const
{
    return sqlcolumn::required(name, optional(name, &SqlValue::toReal, "a number"), "a number");
}

std::optional<double> SqlRow::optionalReal(std::string_view name) const
{
    return optional(name, &SqlValue::toReal, "a number");
}

std::optional<SqlBlob> SqlRow::optionalBlob(std::string_view name) const
{
    // toBlob also accepts text, so a text column reads here as a blob of its bytes.
    return optional(name, &SqlValue::toBlob, "a blob");
}

} // namespace ambrel
