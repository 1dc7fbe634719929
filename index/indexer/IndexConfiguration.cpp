/*
 * Builds the indexer's configuration: the roots to index, folder names to skip and where downloads
 * land. defaultFor takes the XDG user folders and two Applications folders as candidates. It keeps
 * the ones that exist and do not resolve to the home folder. The constructors resolve each root
 * with realpath. downloadsFolder then looks for the download folder among those roots, first by
 * resolved path, then by name, then as a child on disk.
 */
#include "index/indexer/IndexConfiguration.h"

#include "index/platform/XdgUserDirectories.h"

#include <QSettings>

#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace ambrel {
namespace {

// stat follows symbolic links, so a dangling link counts as missing; any failure of stat, a denied
// permission among them, counts as missing too.
bool itemExists(const std::string& path)
{
    struct stat status { };
    return stat(path.c_str(), &status) == 0;
}

// Trailing slashes go first, so "/a/b//" gives "b". A path without a slash is returned whole, and
// "/" gives an empty string.
std::string lastComponent(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const std::size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::vector<std::string> canonicalPaths(std::vector<std::string> paths)
{
    for (auto& path : paths)
        path = IndexConfiguration::canonicalPath(path);
    return paths;
}

// The XDG download folder of `home`, resolved; nothing when xdg-user-dirs marks it turned off
// by pointing it at the home folder, which is never the Downloads folder.
std::optional<std::string> downloadDirectoryOf(
    const XdgUserDirectories& folders, const std::string& home)
{
    // Both sides are resolved, so a symbolic link or a trailing slash cannot hide that the
    // download folder is the home folder.
    std::string download = IndexConfiguration::canonicalPath(folders.download);
    if (download == IndexConfiguration::canonicalPath(home))
        return std::nullopt;
    return download;
}

} // namespace

IndexConfiguration::IndexConfiguration(
    std::vector<std::string> roots, std::set<std::string> excludedFolderNames)
    : IndexConfiguration(std::move(roots), std::move(excludedFolderNames),
        downloadDirectoryOf(XdgUserDirectories::current(), XdgUserDirectories::currentHome()))
{
}

// Only the roots are resolved here. The download folder is kept as given, and downloadDirectoryOf
// has already resolved it when it comes from the other constructors.
IndexConfiguration::IndexConfiguration(std::vector<std::string> roots,
    std::set<std::string> excludedFolderNames, std::optional<std::string> downloadDirectory)
    : roots(canonicalPaths(std::move(roots)))
    , excludedFolderNames(std::move(excludedFolderNames))
    , downloadDirectory(std::move(downloadDirectory))
{
}

std::string IndexConfiguration::canonicalPath(const std::string& path)
{
    // With a null buffer realpath allocates the result itself, so it is released with free; a path
    // that cannot be resolved, such as a missing one, comes back unchanged.
    const std::unique_ptr<char, decltype(&std::free)> resolved(
        realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : path;
}

std::string IndexConfiguration::classifierFolder()
{
    QSettings settings(QStringLiteral("Ambrel"), QStringLiteral("Ambrel"));
    return settings.value(QStringLiteral("imageClassifier/path")).toString().toStdString();
}

const std::set<std::string>& IndexConfiguration::defaultExcludedFolderNames()
{
    // Built once, on first call, and shared by every configuration that uses the defaults.
    static const std::set<std::string> names {
        "node_modules", "DerivedData", "Pods", "Carthage", "__pycache__", "venv"};
    return names;
}

std::vector<std::string> IndexConfiguration::defaultCandidates(
    const std::string& home, const std::string& configHome)
{
    const auto folders = XdgUserDirectories::read(home, configHome);
    // Some of these may not exist; defaultFor drops those.
    return {folders.desktop, folders.documents, folders.download, folders.pictures, folders.videos,
        folders.music, "/Applications", home + "/Applications"};
}

IndexConfiguration IndexConfiguration::defaultFor(const std::string& home)
{
    return defaultFor(home, XdgUserDirectories::configHomeFor(home));
}

IndexConfiguration IndexConfiguration::defaultFor(
    const std::string& home, const std::string& configHome)
{
    std::vector<std::string> kept;
    const std::string homeFolder = canonicalPath(home);
    // Each kept root stays as the user folder names it, and the constructor resolves it; the user
    // folders are read a second time for the download folder.
    for (const auto& candidate : defaultCandidates(home, configHome)) {
        // xdg-user-dirs marks a folder the user turned off by pointing it at the home folder,
        // which is never a root of its own.
        if (itemExists(candidate) && canonicalPath(candidate) != homeFolder)
            kept.push_back(candidate);
    }
    return IndexConfiguration(std::move(kept), defaultExcludedFolderNames(),
        downloadDirectoryOf(XdgUserDirectories::read(home, configHome), home));
}

// Prefers the root equal to the download folder, then a root whose last component is "Downloads",
// then a "Downloads" folder on disk inside a root. For roots {"/home/u"} with no download folder,
// the result is "/home/u/Downloads" if that exists, a path that is not itself a root.
std::optional<std::string> IndexConfiguration::downloadsFolder() const
{
    if (downloadDirectory) {
        for (const auto& root : roots) {
            if (root == *downloadDirectory)
                return root;
        }
    }
    for (const auto& root : roots) {
        if (lastComponent(root) == "Downloads")
            return root;
    }
    for (const auto& root : roots) {
        std::string candidate = root;
        while (candidate.size() > 1 && candidate.back() == '/')
            candidate.pop_back();
        // The root "/" gives "/Downloads", not "//Downloads".
        candidate += candidate == "/" ? "Downloads" : "/Downloads";
        if (itemExists(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace ambrel
