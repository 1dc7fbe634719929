/*
 * Maps a download source to a symbol name and a tint name through two static tables keyed by
 * source id. Known sources are looked up by id and fall back to a default when absent. Websites
 * get fixed values, and any-download gets the download arrow and green. Both functions share one
 * lookup helper and never change the tables, so concurrent reads need no locking.
 */
#include "app/model/text/SourceLook.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace ambrel {

namespace {

using SourceTable = std::unordered_map<std::string_view, std::string_view>;

// Download-source id to symbol; built once, read-only afterwards.
const SourceTable& knownSourceSymbols()
{
    // Keys and values are string literals, so the string_views in the table stay valid for the
    // whole run. The function-local static is built on first call.
    static const SourceTable table {
        {"gmail", "envelope"},
        {"outlook", "envelope.badge"},
        {"google-drive", "externaldrive"},
        {"dropbox", "shippingbox"},
        {"onedrive", "cloud"},
        {"icloud", "icloud"},
        {"wetransfer", "arrow.up.arrow.down"},
        {"chatgpt", "bubble.left.and.text.bubble.right"},
        {"claude", "sparkle"},
        {"gemini", "sparkles"},
        {"slack", "number"},
        {"whatsapp", "phone.bubble"},
        {"telegram", "paperplane"},
        {"discord", "gamecontroller"},
        {"x", "at"},
        {"facebook", "person.2"},
        {"instagram", "camera"},
        {"linkedin", "briefcase"},
        {"youtube", "play.rectangle"},
        {"github", "chevron.left.forwardslash.chevron.right"},
        {"canva", "paintpalette"},
        {"figma", "pencil.and.outline"},
        {"notion", "doc.text"},
        {"extensions", "puzzlepiece.extension"},
        {"web", "globe"},
    };
    return table;
}

// Download-source id to tint; WeTransfer has none and takes the accent colour.
const SourceTable& knownSourceTints()
{
    // This table has no "wetransfer" entry, so that id gets the fallback "accent" from lookUp.
    static const SourceTable table {
        {"gmail", "red"},
        {"outlook", "blue"},
        {"google-drive", "yellow"},
        {"dropbox", "blue"},
        {"onedrive", "blue"},
        {"icloud", "cyan"},
        {"chatgpt", "green"},
        {"claude", "orange"},
        {"gemini", "indigo"},
        {"whatsapp", "green"},
        {"telegram", "cyan"},
        {"discord", "indigo"},
        {"x", "gray"},
        {"facebook", "blue"},
        {"instagram", "pink"},
        {"linkedin", "blue"},
        {"youtube", "red"},
        {"slack", "purple"},
        {"github", "gray"},
        {"canva", "teal"},
        {"figma", "orange"},
        {"notion", "gray"},
        {"extensions", "brown"},
        {"web", "teal"},
    };
    return table;
}

// The std::string id converts to a string_view for the lookup, and an absent id returns the
// fallback. Entries are ASCII, so Latin-1 conversion keeps them intact. The explicit size is
// passed because a view carries no terminator.
QString lookUp(const SourceTable& table, const std::string& id, const char* fallback)
{
    const auto found = table.find(id);
    if (found == table.end())
        return QString::fromLatin1(fallback);
    return QString::fromLatin1(found->second.data(), qsizetype(found->second.size()));
}

} // namespace

QString sourceSymbol(const SourceFilter& source)
{
    switch (source.kind) {
    case SourceFilter::Case::known:
        // Each id in this table yields its own symbol. An id outside it, or an empty one, yields
        // the download arrow.
        return lookUp(knownSourceSymbols(), source.value, "arrow.down.circle");
    case SourceFilter::Case::website:
        return QStringLiteral("globe");
    case SourceFilter::Case::anyDownload:
        break;
    }
    return QStringLiteral("arrow.down.circle");
}

QString sourceTint(const SourceFilter& source)
{
    switch (source.kind) {
    case SourceFilter::Case::known:
        return lookUp(knownSourceTints(), source.value, "accent");
    case SourceFilter::Case::website:
        return QStringLiteral("teal");
    case SourceFilter::Case::anyDownload:
        break;
    }
    // anyDownload breaks out of the switch to reach these defaults, as does any kind not listed
    // among the cases.
    return QStringLiteral("green");
}

} // namespace ambrel
