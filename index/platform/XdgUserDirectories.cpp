/*
 * Builds the user's standard folders from user-dirs.dirs text. parse starts from English folder
 * names under home, then goes line by line and replaces each folder whose key matches and whose
 * quoted value entryValue accepts. read loads the file from the config folder; a missing or
 * unreadable file gives empty text and so only the fallbacks. current ties this to currentHome and
 * configHomeFor.
 */
#include "index/platform/XdgUserDirectories.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

namespace ambrel {
namespace {

// The value of one `XDG_NAME_DIR="value"` line: "$HOME" expanded, backslash escapes undone.
// Values that are neither absolute nor relative to $HOME are not valid entries.
std::optional<std::string> entryValue(std::string_view quoted, const std::string& home)
{
    // A value must open with a quote, and anything after the closing quote is ignored.
    if (quoted.size() < 2 || quoted.front() != '"')
        return std::nullopt;
    std::string value;
    bool closed = false;
    for (std::size_t i = 1; i < quoted.size(); ++i) {
        const char c = quoted[i];
        // A backslash as the last character falls to the plain branch and is kept as it is.
        if (c == '\\' && i + 1 < quoted.size()) {
            value += quoted[++i];
        } else if (c == '"') {
            closed = true;
            break;
        } else {
            value += c;
        }
    }
    if (!closed)
        return std::nullopt;
    constexpr std::string_view homeVariable = "$HOME";
    if (value.starts_with(homeVariable)) {
        const std::string rest = value.substr(homeVariable.size());
        // Only a bare $HOME, or $HOME followed by a slash, is accepted: "$HOME/Docs" becomes home
        // + "/Docs", while "$HOMEX" is rejected.
        if (!rest.empty() && rest.front() != '/')
            return std::nullopt;
        value = home + rest;
    } else if (!value.starts_with('/')) {
        return std::nullopt;
    }
    // Trailing slashes are dropped but a lone "/" is kept, so "/data//" becomes "/data".
    while (value.size() > 1 && value.back() == '/')
        value.pop_back();
    return value;
}

} // namespace

XdgUserDirectories XdgUserDirectories::parse(std::string_view text, const std::string& home)
{
    XdgUserDirectories folders {home + "/Desktop", home + "/Documents", home + "/Downloads",
        home + "/Pictures", home + "/Videos", home + "/Music"};
    const std::pair<std::string_view, std::string*> keys[] = {
        {"XDG_DESKTOP_DIR", &folders.desktop},
        {"XDG_DOCUMENTS_DIR", &folders.documents},
        {"XDG_DOWNLOAD_DIR", &folders.download},
        {"XDG_PICTURES_DIR", &folders.pictures},
        {"XDG_VIDEOS_DIR", &folders.videos},
        {"XDG_MUSIC_DIR", &folders.music},
    };
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline; npos then empties text and ends the loop after it.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, equals);
        // The key must equal a name exactly, so a space before '=' makes the line ignored. When a
        // key repeats, the last valid value wins.
        for (const auto& [name, target] : keys) {
            if (key != name)
                continue;
            if (auto value = entryValue(line.substr(equals + 1), home))
                *target = std::move(*value);
        }
    }
    return folders;
}

XdgUserDirectories XdgUserDirectories::read(const std::string& home, const std::string& configHome)
{
    std::ifstream file(configHome + "/user-dirs.dirs", std::ios::binary);
    std::ostringstream text;
    if (file)
        text << file.rdbuf();
    return parse(text.str(), home);
}

std::string XdgUserDirectories::configHomeFor(const std::string& home)
{
    const char* configured = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME is ignored.
    if (configured && configured[0] == '/')
        return configured;
    return home + "/.config";
}

std::string XdgUserDirectories::currentHome()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    // With no absolute $HOME and no password entry, the root folder is used.
    return "/";
}

XdgUserDirectories XdgUserDirectories::current()
{
    const std::string home = currentHome();
    return read(home, configHomeFor(home));
}

} // namespace ambrel
