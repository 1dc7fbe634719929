#pragma once

// FileSort: the orders in which a list of files can be shown. The search SQL turns each into its
// ORDER BY clause, the sort menu offers them in this order, and the launch setting for the first
// sort order names one by its raw string.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ambrel {

class FileSort {
public:
    // Declaration order is the order of allCases() and of the sort menu.
    enum Value : std::uint8_t { relevance, newest, oldest, name, largest, smallest, kind };

    constexpr FileSort() = default;
    constexpr FileSort(Value value)
        : value_(value)
    {
    }
    constexpr operator Value() const { return value_; }
    constexpr Value value() const { return value_; }

    // The case name ("newest").
    std::string_view rawValue() const;
    // Exact, case-sensitive match; anything else gives nothing.
    static std::optional<FileSort> fromRawValue(std::string_view raw);
    // English title ("Newest first").
    std::string_view title() const;
    static std::span<const FileSort> allCases();

private:
    Value value_ = relevance;
};

} // namespace ambrel

template<> struct std::hash<ambrel::FileSort> {
    std::size_t operator()(ambrel::FileSort sort) const noexcept;
};
