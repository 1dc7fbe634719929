#pragma once

// FileKind: a sort of file that a search asks for by name — a whole category, one extension
// (with its aliases), screenshots, screen recordings, installers, word-processing documents,
// spreadsheets or presentations. The query parser makes kinds from words such as "pdfs", each
// kind shows as a removable chip with its title, and the search SQL turns it into a condition
// using the extension sets and name prefixes held here.

#include "core/FileCategory.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel {

class FileKind {
public:
    // Declaration order; the position is also the number fed to the hash.
    enum class Case : std::uint8_t {
        category,
        screenshot,
        screenRecording,
        installer,
        word,
        spreadsheet,
        presentation,
        fileExtension,
    };

    static FileKind category(FileCategory category);
    static FileKind screenshot() { return FileKind(Case::screenshot); }
    static FileKind screenRecording() { return FileKind(Case::screenRecording); }
    static FileKind installer() { return FileKind(Case::installer); }
    static FileKind word() { return FileKind(Case::word); }
    static FileKind spreadsheet() { return FileKind(Case::spreadsheet); }
    static FileKind presentation() { return FileKind(Case::presentation); }
    // An extension, lower case, without the dot.
    static FileKind fileExtension(std::string extension);

    Case which() const { return case_; }
    // The payload of `category`; nothing for every other case.
    std::optional<FileCategory> categoryValue() const;
    // The payload of `fileExtension`; nothing for every other case.
    std::optional<std::string> extensionValue() const;

    // The extensions a file of this kind has; nothing for category, screenshot and screen
    // recording, which are not defined by extensions.
    std::optional<std::set<std::string>> extensions() const;
    // English chip title ("PDFs", "Screenshots").
    std::string title() const;

    // The 45 extensions the query language recognises as extension words.
    static const std::set<std::string>& knownExtensions();
    // Names that screen-recording tools give their files, each ending with one space.
    static const std::vector<std::string>& screenRecordingPrefixes();
    // Extensions that mean the same format as the key.
    static const std::map<std::string, std::set<std::string>>& extensionAliases();

    friend bool operator==(const FileKind&, const FileKind&) = default;

private:
    explicit FileKind(Case kindCase)
        : case_(kindCase)
    {
    }

    Case case_;
    FileCategory category_ = FileCategory::other; // meaningful for `category` only
    std::string extension_; // meaningful for `fileExtension` only
};

} // namespace ambrel

template<> struct std::hash<ambrel::FileKind> {
    std::size_t operator()(const ambrel::FileKind& kind) const noexcept;
};
