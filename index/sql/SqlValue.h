#pragma once
// One SQL value: NULL, a 64-bit integer, a double, text or a blob. Arguments are lists of these,
// bound to the positional "?" placeholders of a statement in order; values are never spliced
// into SQL text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ambrel {

using SqlBlob = std::vector<std::uint8_t>;

class SqlValue {
public:
    using Storage = std::variant<std::monostate, std::int64_t, double, std::string, SqlBlob>;

    SqlValue() = default;
    SqlValue(std::nullptr_t) { }
    SqlValue(int value)
        : storage_(std::int64_t {value})
    {
    }
    SqlValue(long value)
        : storage_(std::int64_t {value})
    {
    }
    SqlValue(long long value)
        : storage_(std::int64_t {value})
    {
    }
    SqlValue(unsigned value)
        : storage_(std::int64_t {value})
    {
    }
    // Counts and sizes beyond the signed range do not occur in the index.
    SqlValue(unsigned long value)
        : storage_(static_cast<std::int64_t>(value))
    {
    }
    SqlValue(unsigned long long value)
        : storage_(static_cast<std::int64_t>(value))
    {
    }
    // Booleans are stored as the integers 0 and 1.
    SqlValue(bool value)
        : storage_(std::int64_t {value ? 1 : 0})
    {
    }
    SqlValue(double value)
        : storage_(value)
    {
    }
    SqlValue(std::string value)
        : storage_(std::move(value))
    {
    }
    SqlValue(std::string_view value)
        : storage_(std::string(value))
    {
    }
    SqlValue(const char* value)
        : storage_(std::string(value))
    {
    }
    SqlValue(SqlBlob value)
        : storage_(std::move(value))
    {
    }
    // An absent optional is NULL.
    template<typename T> SqlValue(const std::optional<T>& value)
    {
        if (value)
            *this = SqlValue(*value);
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(storage_); }
    const Storage& storage() const { return storage_; }

    // Conversions in SQLite's own manner: an integer reads as a double and a double as an
    // integer (truncated); NULL reads as absent. Text and blobs do not convert to numbers.
    std::optional<std::int64_t> toInteger() const;
    std::optional<double> toReal() const;
    std::optional<std::string> toText() const;
    std::optional<SqlBlob> toBlob() const;

    friend bool operator==(const SqlValue&, const SqlValue&) = default;

private:
    Storage storage_;
};

using SqlArguments = std::vector<SqlValue>;

} // namespace ambrel
