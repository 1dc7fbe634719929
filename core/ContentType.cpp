#include "core/ContentType.h"

#include "core/TextCase.h"

#include <algorithm>
#include <array>
#include <span>

namespace ambrel {

namespace {

// One named type: its identifier and the names that belong to it. A member is a MIME name, a
// top-level media type ("image/*"), a structured-syntax suffix ("*+json"), a listed identifier,
// or another named type (whose members then belong too).
struct NamedType {
    // Matched byte for byte by findNamed, so case and spelling must be exact.
    std::string_view identifier;
    // Only the type's own name counts, not what it inherits: shared-mime-info files documents
    // under zip and a compressed disk image under xz, and neither is an archive to the user.
    bool ownNameOnly;
    // Points at one of the static arrays below, which live for the whole program.
    std::span<const std::string_view> members;
};

using namespace std::string_view_literals;

// The bundle identifier is also a named type of its own, so a bundle conforms to application
// through the named-member branch.
constexpr std::array applicationMembers {"com.apple.application-bundle"sv,
    "application/x-desktop"sv, "application/vnd.appimage"sv, "application/x-iso9660-appimage"sv};
// Named types with no members match only themselves or their ancestors; they are listed so the
// identifier is recognised.
constexpr std::array<std::string_view, 0> noMembers {};
constexpr std::array imageMembers {"image/*"sv};
constexpr std::array movieMembers {"public.video"sv, "application/vnd.rn-realmedia"sv};
constexpr std::array videoMembers {"video/*"sv};
constexpr std::array audioMembers {"audio/*"sv};
// The archive row has ownNameOnly set. A type named application/zip is an archive, but a type that
// only has application/zip among its ancestors is not.
constexpr std::array archiveMembers {"application/zip"sv, "application/x-tar"sv,
    "application/x-ustar"sv, "application/gzip"sv, "application/x-bzip"sv, "application/x-bzip2"sv,
    "application/x-xz"sv, "application/zstd"sv, "application/x-lzma"sv, "application/x-lz4"sv,
    "application/x-lzip"sv, "application/x-lzop"sv, "application/x-lrzip"sv,
    "application/x-compress"sv, "application/x-7z-compressed"sv, "application/vnd.rar"sv,
    "application/x-compressed-tar"sv, "application/x-bzip-compressed-tar"sv,
    "application/x-xz-compressed-tar"sv, "application/x-zstd-compressed-tar"sv,
    "application/x-lzma-compressed-tar"sv, "application/x-lz4-compressed-tar"sv,
    "application/x-lzip-compressed-tar"sv, "application/x-lrzip-compressed-tar"sv,
    "application/x-tarz"sv, "application/x-cpio"sv, "application/x-cpio-compressed"sv,
    "application/x-sv4cpio"sv, "application/x-bcpio"sv, "application/x-archive"sv,
    "application/x-arj"sv, "application/x-lha"sv, "application/x-ace"sv, "application/x-alz"sv,
    "application/x-stuffit"sv, "application/vnd.ms-cab-compressed"sv, "application/x-xar"sv,
    "application/x-dar"sv};
// Like archives, disk images match only by their own name, never through ancestors.
constexpr std::array diskImageMembers {"application/x-apple-diskimage"sv,
    "application/x-cd-image"sv, "application/x-compressed-iso"sv, "application/x-raw-disk-image"sv,
    "application/x-raw-disk-image-xz-compressed"sv};
// The public.script member nests scripts here. "application/x-shellscript" reaches source code
// through script and then shell-script, two levels of recursion.
constexpr std::array sourceCodeMembers {"public.script"sv, "text/x-csrc"sv, "text/x-chdr"sv,
    "text/x-c++src"sv, "text/x-c++hdr"sv, "text/x-objcsrc"sv, "text/x-objc++src"sv, "text/x-java"sv,
    "text/x-csharp"sv, "text/rust"sv, "text/x-go"sv, "text/x-kotlin"sv, "text/x-scala"sv,
    "text/x-swift"sv, "text/x-dart"sv, "text/x-haskell"sv, "text/x-literate-haskell"sv,
    "text/x-ocaml"sv, "text/x-pascal"sv, "text/x-fortran"sv, "text/x-adasrc"sv, "text/x-dsrc"sv,
    "text/x-vala"sv, "text/x-genie"sv, "text/x-erlang"sv, "text/x-elixir"sv, "text/x-crystal"sv,
    "text/x-common-lisp"sv, "text/x-emacs-lisp"sv, "text/x-scheme"sv, "text/x-groovy"sv,
    "text/x-gradle"sv, "text/x-makefile"sv, "text/x-cmake"sv, "text/x-meson"sv, "text/x-qml"sv,
    "text/x-matlab"sv, "text/x-verilog"sv, "text/x-vhdl"sv, "text/x-svsrc"sv, "text/x-svhdr"sv,
    "text/x-opencl-src"sv, "text/x-idl"sv, "text/x-moc"sv, "application/sql"sv, "text/css"sv,
    "text/x-sass"sv, "text/x-scss"sv};
constexpr std::array scriptMembers {"public.shell-script"sv, "application/javascript"sv,
    "text/javascript"sv, "application/x-perl"sv, "text/x-python"sv, "text/x-python3"sv,
    "application/x-ruby"sv, "application/x-php"sv, "text/tcl"sv, "text/x-lua"sv,
    "application/x-awk"sv, "text/vbscript"sv};
constexpr std::array shellScriptMembers {"application/x-shellscript"sv, "application/x-csh"sv};
// "*+json" matches any name ending in "+json" that is longer than the suffix, such as
// "application/ld+json".
constexpr std::array jsonMembers {"application/json"sv, "*+json"sv};
constexpr std::array xmlMembers {"application/xml"sv, "text/xml"sv, "*+xml"sv};
constexpr std::array propertyListMembers {"application/x-plist"sv, "application/x-bplist"sv};
constexpr std::array yamlMembers {"application/x-yaml"sv, "application/yaml"sv, "*+yaml"sv};
constexpr std::array htmlMembers {"text/html"sv, "application/xhtml+xml"sv};
constexpr std::array logMembers {"text/x-log"sv};
constexpr std::array pdfMembers {"application/pdf"sv};
constexpr std::array rtfMembers {"application/rtf"sv, "text/rtf"sv};
constexpr std::array plainTextMembers {"text/plain"sv};
constexpr std::array presentationMembers {"application/vnd.ms-powerpoint"sv,
    "application/vnd.ms-powerpoint.presentation.macroEnabled.12"sv,
    "application/vnd.ms-powerpoint.slideshow.macroEnabled.12"sv,
    "application/vnd.ms-powerpoint.template.macroEnabled.12"sv,
    "application/vnd.openxmlformats-officedocument.presentationml.presentation"sv,
    "application/vnd.openxmlformats-officedocument.presentationml.slideshow"sv,
    "application/vnd.openxmlformats-officedocument.presentationml.template"sv,
    "application/vnd.oasis.opendocument.presentation"sv,
    "application/vnd.oasis.opendocument.presentation-template"sv, "application/vnd.apple.keynote"sv,
    "com.apple.iwork.keynote.key"sv, "com.apple.iwork.keynote.sffkey"sv,
    "application/vnd.stardivision.impress"sv, "application/vnd.sun.xml.impress"sv};
constexpr std::array spreadsheetMembers {"application/vnd.ms-excel"sv,
    "application/vnd.ms-excel.sheet.macroEnabled.12"sv,
    "application/vnd.ms-excel.sheet.binary.macroEnabled.12"sv,
    "application/vnd.ms-excel.template.macroEnabled.12"sv,
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"sv,
    "application/vnd.openxmlformats-officedocument.spreadsheetml.template"sv,
    "application/vnd.oasis.opendocument.spreadsheet"sv,
    "application/vnd.oasis.opendocument.spreadsheet-template"sv, "application/vnd.apple.numbers"sv,
    "com.apple.iwork.numbers.numbers"sv, "com.apple.iwork.numbers.sffnumbers"sv,
    "application/vnd.stardivision.calc"sv, "application/vnd.sun.xml.calc"sv};
constexpr std::array epubMembers {"application/epub+zip"sv};
constexpr std::array wordprocessingMembers {
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document"sv,
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template"sv};
constexpr std::array wordDocMembers {"application/msword"sv, "application/msword-template"sv};
constexpr std::array pagesMembers {"application/vnd.apple.pages"sv};
constexpr std::array openDocumentTextMembers {"application/vnd.oasis.opendocument.text"sv,
    "application/vnd.oasis.opendocument.text-template"sv,
    "application/vnd.oasis.opendocument.text-master"sv};

// The conformance table. Every installer identifier and every identifier that a package folder
// gets is listed, so that each stays recognised as a content-type name.
constexpr std::array namedTypes {
    NamedType {"com.apple.application", false, applicationMembers},
    NamedType {"com.apple.application-bundle", false, noMembers},
    NamedType {"public.image", false, imageMembers},
    NamedType {"public.movie", false, movieMembers},
    NamedType {"public.video", false, videoMembers},
    NamedType {"public.audio", false, audioMembers},
    NamedType {"public.archive", true, archiveMembers},
    NamedType {"public.disk-image", true, diskImageMembers},
    NamedType {"com.apple.installer-package-archive", false, noMembers},
    NamedType {"com.apple.installer-meta-package", false, noMembers},
    NamedType {"public.source-code", false, sourceCodeMembers},
    NamedType {"public.script", false, scriptMembers},
    NamedType {"public.shell-script", false, shellScriptMembers},
    NamedType {"public.json", false, jsonMembers},
    NamedType {"public.xml", false, xmlMembers},
    NamedType {"com.apple.property-list", false, propertyListMembers},
    NamedType {"public.yaml", false, yamlMembers},
    NamedType {"public.html", false, htmlMembers},
    NamedType {"public.log", false, logMembers},
    NamedType {"com.adobe.pdf", false, pdfMembers},
    NamedType {"public.rtf", false, rtfMembers},
    NamedType {"com.apple.rtfd", false, noMembers},
    NamedType {"com.apple.flat-rtfd", false, noMembers},
    NamedType {"public.plain-text", false, plainTextMembers},
    NamedType {"public.presentation", false, presentationMembers},
    NamedType {"public.spreadsheet", false, spreadsheetMembers},
    NamedType {"org.idpf.epub-container", false, epubMembers},
    NamedType {"org.openxmlformats.wordprocessingml.document", false, wordprocessingMembers},
    NamedType {"com.microsoft.word.doc", false, wordDocMembers},
    NamedType {"com.apple.iwork.pages.sffpages", false, pagesMembers},
    NamedType {"com.apple.iwork.pages.pages", false, noMembers},
    NamedType {"org.oasis-open.opendocument.text", false, openDocumentTextMembers},
    NamedType {"com.apple.iwork.keynote.key", false, noMembers},
    NamedType {"com.apple.iwork.numbers.numbers", false, noMembers},
    NamedType {"com.apple.bundle", false, noMembers},
    NamedType {"com.apple.framework", false, noMembers},
    NamedType {"com.apple.plugin", false, noMembers},
    NamedType {"com.apple.photos.library", false, noMembers},
};

// Folders that are shown as one file, by extension.
struct PackageExtension {
    // Stored lower-case; packageType lowercases its input before comparing.
    std::string_view extension;
    std::string_view identifier;
};
// Each identifier here also has a row in namedTypes, so withIdentifier accepts it.
constexpr std::array packageExtensions {
    PackageExtension {"app", "com.apple.application-bundle"},
    PackageExtension {"bundle", "com.apple.bundle"},
    PackageExtension {"framework", "com.apple.framework"},
    PackageExtension {"plugin", "com.apple.plugin"},
    PackageExtension {"rtfd", "com.apple.rtfd"},
    PackageExtension {"pages", "com.apple.iwork.pages.pages"},
    PackageExtension {"key", "com.apple.iwork.keynote.key"},
    PackageExtension {"numbers", "com.apple.iwork.numbers.numbers"},
    PackageExtension {"photoslibrary", "com.apple.photos.library"},
    PackageExtension {"mpkg", "com.apple.installer-meta-package"},
};

// Linear search. The returned pointer is into the static table and never dangles.
const NamedType* findNamed(std::string_view identifier)
{
    for (const NamedType& named : namedTypes) {
        if (named.identifier == identifier)
            return &named;
    }
    return nullptr;
}

bool matchesMember(std::string_view member, std::string_view name)
{
    if (member.size() >= 2 && member.ends_with("/*"))
        return name.starts_with(member.substr(0, member.size() - 1));
    // "*+xml" becomes the suffix "+xml", and the name must be longer than the suffix:
    // "application/atom+xml" matches, "+xml" alone does not.
    if (member.size() >= 2 && member.starts_with("*"))
        return name.size() > member.size() - 1 && name.ends_with(member.substr(1));
    return member == name;
}

bool conformsToNamed(
    std::string_view name, const std::vector<std::string>& ancestors, const NamedType& named)
{
    for (std::string_view member : named.members) {
        // A member that names another table row counts as a match when the name equals it, an
        // ancestor equals it, or the name conforms to that row. The recursion then follows the
        // inner row's own ownNameOnly rule.
        if (const NamedType* inner = findNamed(member)) {
            if (name == member || std::ranges::find(ancestors, member) != ancestors.end()
                || conformsToNamed(name, ancestors, *inner))
                return true;
            // A named member is never tried as a literal or pattern as well.
            continue;
        }
        if (matchesMember(member, name))
            return true;
        // Unless the row is own-name-only, an ancestor matching a member is enough. For example, a
        // name with ancestor "text/plain" conforms to plain text.
        if (!named.ownNameOnly) {
            for (const std::string& ancestor : ancestors) {
                if (matchesMember(member, ancestor))
                    return true;
            }
        }
    }
    return false;
}

bool isListedIdentifier(std::string_view identifier)
{
    if (identifier.find('*') != std::string_view::npos)
        return false;
    if (findNamed(identifier))
        return true;
    // Besides row identifiers, any literal member counts as listed, such as "public.shell-script"
    // or "text/x-csrc".
    return std::ranges::any_of(namedTypes, [&](const NamedType& named) {
        return std::ranges::find(named.members, identifier) != named.members.end();
    });
}

// "type/subtype" with no wildcard, no spaces and nothing outside printable ASCII.
bool looksLikeMimeName(std::string_view text)
{
    // Exactly one slash, neither first nor last: "a/b" passes, while "/b", "a/" and "a/b/c" fail.
    const auto slash = text.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == text.size())
        return false;
    if (text.find('/', slash + 1) != std::string_view::npos)
        return false;
    // Every character must be printable ASCII other than the space, and not '*'.
    return std::ranges::all_of(text, [](char c) { return c > ' ' && c < 0x7f && c != '*'; });
}

} // namespace

ContentType::ContentType(std::string name, std::vector<std::string> ancestors)
    : name_(std::move(name))
    , ancestors_(std::move(ancestors))
{
}

// Accepts table identifiers and any MIME-shaped name, so "text/x-unknown" passes while an unlisted
// dotted name without a slash does not. The result has no ancestors.
std::optional<ContentType> ContentType::withIdentifier(std::string_view identifier)
{
    if (isListedIdentifier(identifier) || looksLikeMimeName(identifier))
        return ContentType(std::string(identifier));
    return std::nullopt;
}

// Matches after lowercasing, so "APP" and "app" both give the application bundle. An unknown
// extension gives nothing.
std::optional<ContentType> ContentType::packageType(std::string_view extension)
{
    const std::string lower = lowerCased(extension);
    for (const PackageExtension& package : packageExtensions) {
        if (package.extension == lower)
            return ContentType(std::string(package.identifier));
    }
    return std::nullopt;
}

bool ContentType::conformsTo(const ContentType& other) const
{
    if (name_ == other.name_ || std::ranges::find(ancestors_, other.name_) != ancestors_.end())
        return true;
    const NamedType* target = findNamed(other.name_);
    return target && conformsToNamed(name_, ancestors_, *target);
}

// Each accessor builds its type once on first call as a function-local static and returns a
// reference that stays valid. The type is built from the identifier alone, with no ancestors.
#define AMBREL_NAMED_TYPE(function, identifier)                                                    \
    const ContentType& ContentType::function()                                                     \
    {                                                                                              \
        static const ContentType type {std::string(identifier)};                                   \
        return type;                                                                               \
    }

// Each accessor names one row of namedTypes, so conformsTo against it uses that row's members.
AMBREL_NAMED_TYPE(application, "com.apple.application")
AMBREL_NAMED_TYPE(applicationBundle, "com.apple.application-bundle")
AMBREL_NAMED_TYPE(image, "public.image")
AMBREL_NAMED_TYPE(movie, "public.movie")
AMBREL_NAMED_TYPE(video, "public.video")
AMBREL_NAMED_TYPE(audio, "public.audio")
AMBREL_NAMED_TYPE(archive, "public.archive")
AMBREL_NAMED_TYPE(diskImage, "public.disk-image")
AMBREL_NAMED_TYPE(sourceCode, "public.source-code")
AMBREL_NAMED_TYPE(script, "public.script")
AMBREL_NAMED_TYPE(shellScript, "public.shell-script")
AMBREL_NAMED_TYPE(json, "public.json")
AMBREL_NAMED_TYPE(xml, "public.xml")
AMBREL_NAMED_TYPE(propertyList, "com.apple.property-list")
AMBREL_NAMED_TYPE(yaml, "public.yaml")
AMBREL_NAMED_TYPE(html, "public.html")
AMBREL_NAMED_TYPE(log, "public.log")
AMBREL_NAMED_TYPE(pdf, "com.adobe.pdf")
AMBREL_NAMED_TYPE(rtf, "public.rtf")
AMBREL_NAMED_TYPE(rtfd, "com.apple.rtfd")
AMBREL_NAMED_TYPE(flatRTFD, "com.apple.flat-rtfd")
AMBREL_NAMED_TYPE(plainText, "public.plain-text")
AMBREL_NAMED_TYPE(presentation, "public.presentation")
AMBREL_NAMED_TYPE(spreadsheet, "public.spreadsheet")
AMBREL_NAMED_TYPE(epub, "org.idpf.epub-container")

#undef AMBREL_NAMED_TYPE

} // namespace ambrel
