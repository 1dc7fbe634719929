/*
 * Holds the fixed list of known download sources, an id-keyed map built from it, lookups by id,
 * and a std::hash over all four fields. all() and byID() each build a function-local static on
 * their first call. byID() copies every source from all() into its map, so a pointer from source()
 * points into the map rather than into all()'s vector, and stays valid for the program's life.
 */
#include "core/KnownSource.h"

#include "core/Hasher.h"

namespace ambrel {

std::span<const KnownSource> KnownSource::all()
{
    // Only "extensions" lists schemes and no hosts; every other entry lists hosts and no schemes.
    static const std::vector<KnownSource> sources {
        {"gmail", "Gmail", {"mail.google.com", "mail-attachment.googleusercontent.com"}, {}},
        {"google-drive", "Google Drive",
            {"drive.google.com", "drive.usercontent.google.com", "docs.google.com",
                "docs.googleusercontent.com"},
            {}},
        {"chatgpt", "ChatGPT", {"chatgpt.com", "chat.openai.com", "oaiusercontent.com"}, {}},
        {"claude", "Claude", {"claude.ai"}, {}},
        {"gemini", "Gemini", {"gemini.google.com"}, {}},
        {"slack", "Slack", {"slack.com", "slack-edge.com", "slack-files.com"}, {}},
        {"whatsapp", "WhatsApp", {"whatsapp.com", "whatsapp.net"}, {}},
        {"telegram", "Telegram", {"telegram.org", "t.me"}, {}},
        {"discord", "Discord", {"discord.com", "discordapp.com", "discordapp.net"}, {}},
        {"x", "X", {"x.com", "twitter.com", "twimg.com"}, {}},
        {"facebook", "Facebook", {"facebook.com", "fbcdn.net", "messenger.com"}, {}},
        {"instagram", "Instagram", {"instagram.com", "cdninstagram.com"}, {}},
        {"linkedin", "LinkedIn", {"linkedin.com", "licdn.com"}, {}},
        {"youtube", "YouTube", {"youtube.com", "googlevideo.com", "ytimg.com"}, {}},
        {"github", "GitHub", {"github.com", "githubusercontent.com"}, {}},
        {"canva", "Canva", {"canva.com"}, {}},
        {"figma", "Figma", {"figma.com"}, {}},
        {"notion", "Notion", {"notion.so", "notion.site", "notion-static.com"}, {}},
        {"dropbox", "Dropbox", {"dropbox.com", "dropboxusercontent.com"}, {}},
        {"onedrive", "OneDrive", {"onedrive.live.com", "1drv.ms", "sharepoint.com"}, {}},
        {"outlook", "Outlook", {"outlook.office.com", "outlook.live.com", "attachments.office.net"},
            {}},
        {"icloud", "iCloud", {"icloud.com"}, {}},
        {"wetransfer", "WeTransfer", {"wetransfer.com", "we.tl"}, {}},
        {"extensions", "Browser extensions", {},
            {"chrome-extension", "moz-extension", "safari-web-extension"}},
    };
    return sources;
}

const std::map<std::string, KnownSource, std::less<>>& KnownSource::byID()
{
    // An immediately called lambda fills the map once; emplace would keep the first entry for a
    // repeated id, and the ids here are all distinct.
    static const std::map<std::string, KnownSource, std::less<>> map = [] {
        std::map<std::string, KnownSource, std::less<>> sources;
        for (const KnownSource& source : all())
            sources.emplace(source.id, source);
        return sources;
    }();
    return map;
}

const KnownSource* KnownSource::source(std::string_view id)
{
    const auto& map = byID();
    const auto found = map.find(id);
    return found == map.end() ? nullptr : &found->second;
}

std::string KnownSource::displayName(std::string_view id)
{
    // "web" is not in the list, so it is checked first; without this check it would fall through
    // and be shown as "web". Example: "slack" gives "Slack", and an unknown "foo" gives "foo".
    if (id == webSourceID)
        return "Any website";
    if (const KnownSource* known = source(id))
        return known->name;
    return std::string(id);
}

} // namespace ambrel

std::size_t std::hash<ambrel::KnownSource>::operator()(
    const ambrel::KnownSource& source) const noexcept
{
    // Feeds the hasher the same four fields that the defaulted == compares, in a fixed order, so
    // equal sources give it identical input.
    ambrel::Hasher hasher;
    hasher.add(source.id);
    hasher.add(source.name);
    hasher.add(source.hosts);
    hasher.add(source.schemes);
    return hasher.result();
}
