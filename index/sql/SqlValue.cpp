/*
 * Reads the stored variant as each requested type, in SQLite's manner.
 */
#include "index/sql/SqlValue.h"

#include <cmath>

namespace ambrel {

std::optional<std::int64_t> SqlValue::toInteger() const
{
    if (const auto* integer = std::get_if<std::int64_t>(&storage_))
        return *integer;
    if (const auto* real = std::get_if<double>(&storage_)) {
        // The bound keeps the cast inside the int64 range, which ends near 9.22e18; NaN,
        // infinities and larger values read as absent. The cast truncates toward zero: 2.9 gives
        // 2, and -2.9 gives -2.
        if (std::isfinite(*real) && std::fabs(*real) < 9.2e18)
            return static_cast<std::int64_t>(*real);
    }
    return std::nullopt;
}

std::optional<double> SqlValue::toReal() const
{
    if (const auto* real = std::get_if<double>(&storage_))
        return *real;
    if (const auto* integer = std::get_if<std::int64_t>(&storage_))
        return static_cast<double>(*integer);
    return std::nullopt;
}

std::optional<std::string> SqlValue::toText() const
{
    if (const auto* text = std::get_if<std::string>(&storage_))
        return *text;
    return std::nullopt;
}

std::optional<SqlBlob> SqlValue::toBlob() const
{
    if (const auto* blob = std::get_if<SqlBlob>(&storage_))
        return *blob;
    // Text converts to a blob of its bytes, but a blob never converts to text.
    if (const auto* text = std::get_if<std::string>(&storage_))
        return SqlBlob(text->begin(), text->end());
    return std::nullopt;
}

} // namespace ambrel
