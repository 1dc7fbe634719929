#pragma once
// The user's well-known folders as xdg-user-dirs records them in user-dirs.dirs (with their
// localized names), falling back to the English names below the home folder.

#include <optional>
#include <string>
#include <string_view>

namespace ambrel {

struct XdgUserDirectories {
    std::string desktop;
    std::string documents;
    std::string download;
    std::string pictures;
    std::string videos;
    std::string music;

    // The folders for `home`, read from `configHome`/user-dirs.dirs when it exists.
    static XdgUserDirectories read(const std::string& home, const std::string& configHome);
    // The folders of `home` given the file's text: entries it names replace the fallbacks.
    static XdgUserDirectories parse(std::string_view text, const std::string& home);
    // $XDG_CONFIG_HOME when it is an absolute path, else home/.config.
    static std::string configHomeFor(const std::string& home);
    // The running user's home folder ($HOME, else the password database).
    static std::string currentHome();
    // The running user's folders.
    static XdgUserDirectories current();
};

} // namespace ambrel
