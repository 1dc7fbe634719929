#pragma once

// ContentType: what sort of data a file holds, as the desktop's shared MIME database names it
// (a MIME name plus the names it inherits from), and the conformance relation that decides
// whether a file counts as an image, an application, an archive, a document and so on.
//
// Shared-mime-info's own inheritance is not enough for that decision: it files Word, OpenDocument
// and EPUB documents under zip, and JSON and shell scripts under executables. So the named types
// below (image, archive, source code, ...) are defined by one table of MIME names, top-level media
// types and the platform-neutral identifiers ("com.apple.installer-package-archive", ...) that
// stay recognised as content-type names.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel {

class ContentType {
public:
    ContentType() = default;
    // name: a MIME name ("image/png") or a known identifier ("com.apple.rtfd").
    // ancestors: the names the type inherits from, nearest first (shared-mime-info's
    // all-ancestors list); the table decides which of them carry meaning.
    explicit ContentType(std::string name, std::vector<std::string> ancestors = {});

    // The type for an identifier text, or nothing when the identifier is none of the named types
    // or listed identifiers and not a MIME name (type/subtype).
    static std::optional<ContentType> withIdentifier(std::string_view identifier);

    // The type of a package folder by its extension ("app", "rtfd", "pages", ...): folders that
    // are shown as one file. Nothing for any other extension. Case-insensitive.
    static std::optional<ContentType> packageType(std::string_view extension);

    // The type of a self-extracting installer (".run"), a shell script with an archive
    // appended, which shared-mime-info has no name for.
    static constexpr std::string_view selfExtractingInstallerName = "application/x-makeself";
    static constexpr std::string_view selfExtractingInstallerExtension = "run";

    const std::string& name() const { return name_; }
    const std::vector<std::string>& ancestors() const { return ancestors_; }

    // True when this type is `other`, inherits from it, or belongs to the named type `other`
    // stands for. A type conforms to itself.
    bool conformsTo(const ContentType& other) const;

    // The named types.
    static const ContentType& application();
    static const ContentType& applicationBundle();
    static const ContentType& image();
    static const ContentType& movie();
    static const ContentType& video();
    static const ContentType& audio();
    static const ContentType& archive();
    static const ContentType& diskImage();
    static const ContentType& sourceCode();
    static const ContentType& script();
    static const ContentType& shellScript();
    static const ContentType& json();
    static const ContentType& xml();
    static const ContentType& propertyList();
    static const ContentType& yaml();
    static const ContentType& html();
    static const ContentType& log();
    static const ContentType& pdf();
    static const ContentType& rtf();
    static const ContentType& rtfd();
    static const ContentType& flatRTFD();
    static const ContentType& plainText();
    static const ContentType& presentation();
    static const ContentType& spreadsheet();
    static const ContentType& epub();

    friend bool operator==(const ContentType&, const ContentType&) = default;

private:
    std::string name_;
    std::vector<std::string> ancestors_;
};

} // namespace ambrel
