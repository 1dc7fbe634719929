/*
 * Maps a content type to one of seven categories and gives each category its persisted raw string
 * and English title from one table. classify tries the groups in a fixed order: apps, images,
 * videos, music, archives (with installer packages), code and data, then documents. The first
 * match wins, so a type that fits several groups lands in the earliest. The three type lists are
 * built on first call as function-local statics and reused by every later classify call.
 */
#include "core/FileCategory.h"

#include "core/CaseText.h"

#include <algorithm>

namespace ambrel {

namespace {

// Indexed directly by FileCategory::Value, so the rows must stay in the enum's declaration order:
// row 0 is images, row 6 is other.
constexpr std::array<CaseText, 7> categoryTexts {{
    {"images", "Images"},
    {"videos", "Videos"},
    {"music", "Music"},
    {"documents", "Documents"},
    {"archives", "Archives"},
    {"apps", "Apps"},
    {"other", "Other"},
}};

// Same order as the enum; browsableCases relies on `other` being the last element.
constexpr std::array<FileCategory, 7> allCategories {FileCategory::images, FileCategory::videos,
    FileCategory::music, FileCategory::documents, FileCategory::archives, FileCategory::apps,
    FileCategory::other};

// Makes each identifier into a type, leaving out those the type table does not know; the others
// keep their order.
std::vector<ContentType> typesWithIdentifiers(std::initializer_list<std::string_view> identifiers)
{
    std::vector<ContentType> types;
    for (std::string_view identifier : identifiers) {
        // Identifiers that withIdentifier does not know are skipped silently, so a misspelt entry
        // shrinks the list rather than failing.
        if (auto type = ContentType::withIdentifier(identifier))
            types.push_back(std::move(*type));
    }
    return types;
}

// True as soon as one entry matches; an empty list gives false.
bool conformsToAny(const ContentType& type, const std::vector<ContentType>& list)
{
    return std::ranges::any_of(
        list, [&](const ContentType& entry) { return type.conformsTo(entry); });
}

} // namespace

std::string_view FileCategory::rawValue() const
{
    // No bounds check: value_ is one of the seven enum values, and they match the table rows.
    return categoryTexts[value_].raw;
}

std::string_view FileCategory::title() const
{
    return categoryTexts[value_].title;
}

std::optional<FileCategory> FileCategory::fromRawValue(std::string_view raw)
{
    return caseWithRawValue(allCases(), raw);
}

std::span<const FileCategory> FileCategory::allCases()
{
    return allCategories;
}

std::span<const FileCategory> FileCategory::browsableCases()
{
    // first(6) drops only the last element, `other`; a category added after `other` would change
    // what is left out.
    return std::span(allCategories).first(6);
}

const std::vector<ContentType>& FileCategory::installerPackageTypes()
{
    // Linux's own installers (Debian and RPM packages, Flatpak bundles and references, snaps,
    // self-extracting .run files) and Windows installers (executables under both their names,
    // and Installer packages) count with the two installer identifiers.
    static const std::vector<ContentType> types = typesWithIdentifiers({
        "com.apple.installer-package-archive",
        "com.apple.installer-meta-package",
        "application/vnd.debian.binary-package",
        "application/x-rpm",
        "application/vnd.flatpak",
        "application/vnd.flatpak.ref",
        "application/vnd.snap",
        ContentType::selfExtractingInstallerName,
        "application/x-ms-dos-executable",
        "application/x-msdownload",
        "application/x-msi",
    });
    return types;
}

const std::vector<ContentType>& FileCategory::codeAndDataTypes()
{
    static const std::vector<ContentType> types {ContentType::sourceCode(), ContentType::script(),
        ContentType::shellScript(), ContentType::json(), ContentType::xml(),
        ContentType::propertyList(), ContentType::yaml(), ContentType::html(), ContentType::log()};
    return types;
}

const std::vector<ContentType>& FileCategory::documentTypes()
{
    // A lambda because the named types come first and the identifier types are appended after
    // them; order only affects which entry matches first.
    static const std::vector<ContentType> types = [] {
        std::vector<ContentType> list {ContentType::pdf(), ContentType::rtf(), ContentType::rtfd(),
            ContentType::flatRTFD(), ContentType::plainText(), ContentType::presentation(),
            ContentType::spreadsheet(), ContentType::epub()};
        for (ContentType& type : typesWithIdentifiers({
                 "org.openxmlformats.wordprocessingml.document",
                 "com.microsoft.word.doc",
                 "com.apple.iwork.pages.sffpages",
                 "com.apple.iwork.pages.pages",
                 "org.oasis-open.opendocument.text",
             }))
            list.push_back(std::move(type));
        return list;
    }();
    return types;
}

FileCategory FileCategory::classify(const std::optional<ContentType>& type)
{
    // An absent type gives other without trying any group.
    return type ? classify(*type) : FileCategory(other);
}

FileCategory FileCategory::classify(const ContentType& type)
{
    // Apps are tested first, so a type that conforms both to application and to an archive or
    // script type is classified as apps.
    if (type.conformsTo(ContentType::application())
        || type.conformsTo(ContentType::applicationBundle()))
        return apps;
    if (type.conformsTo(ContentType::image()))
        return images;
    if (type.conformsTo(ContentType::movie()) || type.conformsTo(ContentType::video()))
        return videos;
    if (type.conformsTo(ContentType::audio()))
        return music;
    // Installer packages are tested after archives and disk images, so a .deb or .run file counts
    // as an archive.
    if (type.conformsTo(ContentType::archive()) || type.conformsTo(ContentType::diskImage())
        || conformsToAny(type, installerPackageTypes()))
        return archives;
    // Code and data before documents: a source file is plain text as well, and still not a
    // document.
    if (conformsToAny(type, codeAndDataTypes()))
        return other;
    // Reached only by types that matched no earlier group, so plain text that is source code has
    // already left as other.
    if (conformsToAny(type, documentTypes()))
        return documents;
    return other;
}

} // namespace ambrel

std::size_t std::hash<ambrel::FileCategory>::operator()(ambrel::FileCategory value) const noexcept
{
    return ambrel::hashOfRawValue(value);
}
