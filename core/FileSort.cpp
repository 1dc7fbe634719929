/*
 * Gives each sort order its raw string and English title from one table indexed by the enum value,
 * and parses raw strings back by searching all seven cases.
 */
#include "core/FileSort.h"

#include "core/CaseText.h"

namespace ambrel {

namespace {

// Rows must follow the Value declaration order, because rawValue and title index this table
// directly.
constexpr std::array<CaseText, 7> sortTexts {{
    {"relevance", "Best match"},
    {"newest", "Newest first"},
    {"oldest", "Oldest first"},
    {"name", "Name"},
    {"largest", "Largest first"},
    {"smallest", "Smallest first"},
    {"kind", "Kind"},
}};

constexpr std::array<FileSort, 7> allSorts {FileSort::relevance, FileSort::newest, FileSort::oldest,
    FileSort::name, FileSort::largest, FileSort::smallest, FileSort::kind};

} // namespace

std::string_view FileSort::rawValue() const
{
    return sortTexts[value_].raw;
}

std::string_view FileSort::title() const
{
    return sortTexts[value_].title;
}

std::optional<FileSort> FileSort::fromRawValue(std::string_view raw)
{
    return caseWithRawValue(allCases(), raw);
}

std::span<const FileSort> FileSort::allCases()
{
    return allSorts;
}

} // namespace ambrel

std::size_t std::hash<ambrel::FileSort>::operator()(ambrel::FileSort value) const noexcept
{
    return ambrel::hashOfRawValue(value);
}
