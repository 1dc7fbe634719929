/*
 * Builds the tagged FileKind values and derives each case's extension set and chip title. A kind
 * holds one Case plus a payload field used only by category or fileExtension; the accessors give
 * nothing for other cases, so callers never read an unused payload. extensions() returns fixed
 * sets for installer, word, spreadsheet and presentation, expands a single extension through the
 * alias table, and gives nothing for kinds matched by other means. The hash feeds the case number,
 * then whichever payload is present.
 */
#include "core/FileKind.h"

#include "core/Hasher.h"
#include "core/TextCase.h"

namespace ambrel {

FileKind FileKind::category(FileCategory category)
{
    // Other fields keep their defaults, so two category kinds differ only by their category.
    FileKind kind(Case::category);
    kind.category_ = category;
    return kind;
}

FileKind FileKind::fileExtension(std::string extension)
{
    // Stored as given, not lower-cased: the alias lookup in extensions() only matches when the
    // caller has already lower-cased it.
    FileKind kind(Case::fileExtension);
    kind.extension_ = std::move(extension);
    return kind;
}

std::optional<FileCategory> FileKind::categoryValue() const
{
    if (case_ != Case::category)
        return std::nullopt;
    return category_;
}

std::optional<std::string> FileKind::extensionValue() const
{
    if (case_ != Case::fileExtension)
        return std::nullopt;
    return extension_;
}

std::optional<std::set<std::string>> FileKind::extensions() const
{
    switch (case_) {
    case Case::category:
    case Case::screenshot:
    case Case::screenRecording:
        // These kinds are not matched by extension, so callers must use another condition for
        // them.
        return std::nullopt;
    case Case::installer:
        // Linux's installers (Debian and RPM packages, Flatpak bundles and references, snaps,
        // self-extracting .run files) join the disk images and installer packages, and so do
        // Windows installers, which a Linux desktop downloads only to run once.
        return std::set<std::string> {"dmg", "pkg", "mpkg", "deb", "rpm", "flatpak", "flatpakref",
            "snap", "run", "exe", "msi"};
    case Case::word:
        return std::set<std::string> {"doc", "docx", "pages", "odt", "rtf"};
    case Case::spreadsheet:
        return std::set<std::string> {"xls", "xlsx", "numbers", "csv", "ods"};
    case Case::presentation:
        return std::set<std::string> {"ppt", "pptx", "key", "odp"};
    case Case::fileExtension: {
        const auto& aliases = extensionAliases();
        // For example, "jpeg" gives {"jpg", "jpeg"}, while "png" has no alias and gives {"png"}.
        if (const auto found = aliases.find(extension_); found != aliases.end())
            return found->second;
        return std::set<std::string> {extension_};
    }
    }
    // Reached only for a value outside the enum; every declared case returns inside the switch.
    return std::nullopt;
}

std::string FileKind::title() const
{
    switch (case_) {
    case Case::category:
        return std::string(category_.title());
    case Case::screenshot:
        return "Screenshots";
    case Case::screenRecording:
        return "Screen recordings";
    case Case::installer:
        return "Installers";
    case Case::word:
        return "Word documents";
    case Case::spreadsheet:
        return "Spreadsheets";
    case Case::presentation:
        return "Presentations";
    case Case::fileExtension:
        // For example, the extension "pdf" gives "PDFs".
        return upperCased(extension_) + "s";
    }
    return {};
}

const std::set<std::string>& FileKind::knownExtensions()
{
    static const std::set<std::string> extensions {"pdf", "png", "jpg", "jpeg", "heic", "gif",
        "webp", "tiff", "svg", "psd", "raw", "mov", "mp4", "m4v", "avi", "mkv", "webm", "mp3",
        "m4a", "wav", "aiff", "flac", "aac", "zip", "rar", "7z", "tar", "gz", "dmg", "pkg", "iso",
        "docx", "xlsx", "csv", "pptx", "txt", "md", "rtf", "epub", "json", "html", "sketch", "eps",
        "ics", "vcf"};
    return extensions;
}

const std::vector<std::string>& FileKind::screenRecordingPrefixes()
{
    // The French prefix appears twice, with a typographic and a plain apostrophe, so either
    // spelling matches.
    static const std::vector<std::string> prefixes {
        "Screen Recording ",
        "Nagranie ekranu ",
        "Bildschirmaufnahme ",
        "Enregistrement de l\u2019\u00e9cran ",
        "Enregistrement de l'\u00e9cran ",
        "Grabaci\u00f3n de pantalla ",
        "Registrazione schermo ",
        "CleanShot ",
    };
    return prefixes;
}

const std::map<std::string, std::set<std::string>>& FileKind::extensionAliases()
{
    // Each alias set contains its own key, and both spellings map to the same set, so either word
    // yields the same extensions.
    static const std::map<std::string, std::set<std::string>> aliases {
        {"jpg", {"jpg", "jpeg"}},
        {"jpeg", {"jpg", "jpeg"}},
        {"tiff", {"tif", "tiff"}},
        {"html", {"html", "htm"}},
        {"aiff", {"aif", "aiff"}},
        {"md", {"md", "markdown"}},
    };
    return aliases;
}

} // namespace ambrel

std::size_t std::hash<ambrel::FileKind>::operator()(const ambrel::FileKind& kind) const noexcept
{
    ambrel::Hasher hasher;
    // The case number goes first, so kinds without a payload still hash apart.
    hasher.add(static_cast<std::uint64_t>(kind.which()));
    // At most one of the two payloads is present for any kind.
    if (const auto category = kind.categoryValue())
        hasher.add(category->rawValue());
    if (const auto extension = kind.extensionValue())
        hasher.add(*extension);
    return hasher.result();
}
