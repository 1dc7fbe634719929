#pragma once
// The reading rules SqlRow and SqlCursor share: a column that is missing or NULL is "none" for an
// optional read and an error for a required one, and a value that the wanted conversion refuses
// is an error either way (a DatabaseError of kind Other naming the column).

#include "index/sql/DatabaseError.h"
#include "index/sql/SqlValue.h"

#include <optional>
#include <string>
#include <string_view>

namespace ambrel::sqlcolumn {

[[noreturn]] inline void undecodable(std::string_view name, const char* wanted)
{
    throw DatabaseError(DatabaseError::Kind::Other, 0,
        "column \"" + std::string(name) + "\" cannot be read as " + wanted);
}

// Reads a cell as T: none for NULL, an error when the conversion refuses the value.
template<typename T>
std::optional<T> optional(std::string_view name, const SqlValue& cell,
    std::optional<T> (SqlValue::*convert)() const, const char* wanted)
{
    if (cell.isNull())
        return std::nullopt;
    auto result = (cell.*convert)();
    if (!result)
        undecodable(name, wanted);
    return result;
}

// The value of an optional read that must be there.
template<typename T> T required(std::string_view name, std::optional<T> value, const char* wanted)
{
    if (!value)
        undecodable(name, wanted);
    return std::move(*value);
}

} // namespace ambrel::sqlcolumn
