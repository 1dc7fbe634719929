#pragma once
// What the index covers: an ordered list of root folders and the folder names that are never
// descended. Immutable once made; safe to share between threads.

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ambrel {

struct IndexConfiguration {
    // Each root resolved to its real path when it can be; order kept, duplicates kept.
    std::vector<std::string> roots;
    // Exact folder names whose contents are never indexed.
    std::set<std::string> excludedFolderNames;
    // The XDG download folder, resolved (absent when it is turned off, pointing at the home
    // folder); the root equal to it is the Downloads folder. Not part of equality.
    std::optional<std::string> downloadDirectory;

    // Takes the running user's XDG download folder.
    IndexConfiguration(std::vector<std::string> roots, std::set<std::string> excludedFolderNames);
    IndexConfiguration(std::vector<std::string> roots, std::set<std::string> excludedFolderNames,
        std::optional<std::string> downloadDirectory);

    // The real path of `path` (symbolic links, "." and ".." resolved), or `path` unchanged
    // when it cannot be resolved.
    static std::string canonicalPath(const std::string& path);

    // "node_modules", "DerivedData", "Pods", "Carthage", "__pycache__", "venv".
    static const std::set<std::string>& defaultExcludedFolderNames();

    // The default candidates for `home`: the XDG Desktop, Documents, Download, Pictures, Videos
    // and Music folders, then /Applications and home/Applications, in that order.
    static std::vector<std::string> defaultCandidates(
        const std::string& home, const std::string& configHome);

    // The image classifier's model folder named in the settings ("imageClassifier/path"), empty
    // when none is set: then files get no image tags.
    static std::string classifierFolder();

    // The candidates that exist, with the default excluded names. The roots may be empty.
    static IndexConfiguration defaultFor(const std::string& home);
    static IndexConfiguration defaultFor(const std::string& home, const std::string& configHome);

    // The root that is the XDG download folder; else the first root named "Downloads"; else,
    // root by root, an existing "Downloads" folder inside it; else nothing.
    std::optional<std::string> downloadsFolder() const;

    bool operator==(const IndexConfiguration& other) const
    {
        return roots == other.roots && excludedFolderNames == other.excludedFolderNames;
    }
};

} // namespace ambrel
