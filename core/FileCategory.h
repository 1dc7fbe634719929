#pragma once

// FileCategory: the one coarse category (images, videos, music, documents, archives, apps,
// other) every indexed file belongs to. It is decided once from the file's content type when its
// metadata is read, stored in the index as its raw string, counted in the library statistics and
// used by searches that ask for a whole category.

#include "core/ContentType.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ambrel {

class FileCategory {
public:
    // Declaration order is the order of allCases().
    enum Value : std::uint8_t { images, videos, music, documents, archives, apps, other };

    constexpr FileCategory() = default;
    constexpr FileCategory(Value value)
        : value_(value)
    {
    }
    constexpr operator Value() const { return value_; }
    constexpr Value value() const { return value_; }

    // The persisted form: the case name, lower case ("images").
    std::string_view rawValue() const;
    // Exact, case-sensitive match against the seven raw strings; anything else gives nothing.
    static std::optional<FileCategory> fromRawValue(std::string_view raw);
    // English title ("Images").
    std::string_view title() const;

    static std::span<const FileCategory> allCases();
    // Every category but `other`: the ones the library lists and its total sums.
    static std::span<const FileCategory> browsableCases();

    // The category of a content type; `other` when there is none. Never fails.
    static FileCategory classify(const std::optional<ContentType>& type);
    static FileCategory classify(const ContentType& type);

    // Installer packages, which count as archives; tried in this order.
    static const std::vector<ContentType>& installerPackageTypes();
    // Code and data formats: never documents, even where they are plain text as well.
    static const std::vector<ContentType>& codeAndDataTypes();
    static const std::vector<ContentType>& documentTypes();

private:
    Value value_ = other;
};

} // namespace ambrel

template<> struct std::hash<ambrel::FileCategory> {
    std::size_t operator()(ambrel::FileCategory category) const noexcept;
};
