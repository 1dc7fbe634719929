/*
 * Indexes freedesktop icon themes by walking each theme's folders once and caching the result in
 * one process-wide State. find tries the desktop theme, then Adwaita, then hicolor, and picks one
 * file among the candidates by size. The theme name and the cache have separate locks. The cache
 * lock is held while a theme is read, so a concurrent find or preload waits for that reading
 * instead of repeating it.
 */
#include "app/views/IconTheme.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStandardPaths>

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace ambrel::IconTheme {

namespace {

// One file of an icon, with the size named by its top sub-folder in the theme.
struct Candidate {
    QString file;
    int size = 0; // 0: scalable
};

struct State {
    // Apart from the themes' lock, so that naming the theme never waits for a theme's reading.
    std::mutex nameMutex;
    // Empty until setThemeName is called; find skips an empty name.
    QString themeName;
    // Guards themes and is held across readTheme.
    std::mutex mutex;
    // Theme name to icon name to its files.
    std::map<QString, QHash<QString, std::vector<Candidate>>> themes;
};

State& state()
{
    // A function-local static, built once on first call even when several threads race to it.
    static State instance;
    return instance;
}

QStringList baseFolders()
{
    // ~/.icons first, then each XDG data folder in QStandardPaths order; files from every base are
    // added to the same icon's candidates.
    QStringList folders {QDir::homePath() + QStringLiteral("/.icons")};
    for (const QString& data :
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << data + QStringLiteral("/icons");
    return folders;
}

// The size a theme sub-folder stands for: "48x48" and "48x48@2" give 48, "scalable" 0, any
// other name -1.
int sizeOfFolder(const QString& relative)
{
    // Only the first path component counts: "48x48@2/apps/x.png" gives "48x48@2", whose text
    // before 'x' is "48", so 48. "symbolic/..." fails toInt and gives -1.
    const QString first = relative.section(QLatin1Char('/'), 0, 0);
    if (first.startsWith(QLatin1String("scalable")))
        return 0;
    bool ok = false;
    const int size = first.section(QLatin1Char('x'), 0, 0).toInt(&ok);
    return ok ? size : -1;
}

using Icons = QHash<QString, std::vector<Candidate>>;

// Adds the icons under `folder` (its sub-folders included, through links too, each folder once)
// to `icons`. A theme is thousands of files read at every start: the walk takes each entry's
// kind from the folder's listing and asks the file system only about links and folders, and
// leaves out hidden entries as a listing of visible files does.
void readFolder(const QByteArray& folder, qsizetype themeLength,
    std::set<std::pair<dev_t, ino_t>>& visited, Icons& icons)
{
    // A folder that cannot be opened adds nothing.
    DIR* listing = ::opendir(folder.constData());
    if (!listing)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        // Skips ".", ".." and hidden entries.
        if (name[0] == '.')
            continue;
        const QByteArray path = folder + '/' + name;
        bool isFolder = entry->d_type == DT_DIR;
        bool isFile = entry->d_type == DT_REG;
        struct stat facts { };
        // Folders are stat-ed too, to get their device and inode for visited. stat follows links,
        // so a link to a folder is walked and a broken link is skipped.
        if (isFolder || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            if (::stat(path.constData(), &facts) != 0)
                continue;
            isFolder = S_ISDIR(facts.st_mode);
            isFile = S_ISREG(facts.st_mode);
        }
        if (isFolder) {
            // insert fails for a folder already seen, which stops a link loop from recursing
            // forever.
            if (visited.insert({facts.st_dev, facts.st_ino}).second)
                readFolder(path, themeLength, visited, icons);
            continue;
        }
        const std::size_t length = std::strlen(name);
        // Needs at least one character before the extension: "a.svg" is the shortest name kept.
        if (!isFile || length < 5
            || (std::strcmp(name + length - 4, ".svg") != 0
                && std::strcmp(name + length - 4, ".png") != 0))
            continue;
        const QString file = QFile::decodeName(path);
        // themeLength + 1 skips the theme root and its slash, leaving the path inside the theme.
        const int size = sizeOfFolder(file.mid(themeLength + 1));
        if (size < 0)
            continue;
        // The key drops the four-character extension, so "folder.svg" and "folder.png" both go
        // under "folder".
        icons[QFile::decodeName(QByteArray(name, qsizetype(length) - 4))].push_back({file, size});
    }
    ::closedir(listing);
}

Icons readTheme(const QString& theme)
{
    Icons icons;
    for (const QString& base : baseFolders()) {
        const QDir root(base + QLatin1Char('/') + theme);
        if (!root.exists())
            continue;
        const QByteArray folder = QFile::encodeName(root.path());
        struct stat facts { };
        if (::stat(folder.constData(), &facts) != 0)
            continue;
        // The theme root counts as visited, so a link back to it is not walked again.
        std::set<std::pair<dev_t, ino_t>> visited {{facts.st_dev, facts.st_ino}};
        readFolder(folder, root.path().size(), visited, icons);
    }
    return icons;
}

const Icons& themeIcons(State& state, const QString& theme)
{
    auto found = state.themes.find(theme);
    // Caller must hold state.mutex. A result is kept for good, empty ones included, so a theme
    // that is not installed is looked for only once.
    if (found == state.themes.end())
        found = state.themes.emplace(theme, readTheme(theme)).first;
    return found->second;
}

// The first scalable candidate wins outright. Otherwise: asking 40 of 16, 32, 48, 256 picks 16,
// then 32 (larger, neither fits), then 48 (fits), and keeps 48 over 256. Asking 300 ends on the
// largest, 256.
QString best(const std::vector<Candidate>& candidates, int size)
{
    const Candidate* chosen = nullptr;
    for (const Candidate& candidate : candidates) {
        if (candidate.size == 0)
            return candidate.file;
        const bool fits = candidate.size >= size;
        if (!chosen || (fits && (chosen->size < size || candidate.size < chosen->size))
            || (!fits && chosen->size < size && candidate.size > chosen->size))
            chosen = &candidate;
    }
    return chosen ? chosen->file : QString();
}

} // namespace

void setThemeName(const QString& name)
{
    std::lock_guard lock(state().nameMutex);
    state().themeName = name;
}

void preload()
{
    State& current = state();
    std::lock_guard lock(current.mutex);
    // Reads under the themes lock, so a find started meanwhile waits and then uses these results.
    for (const QString& theme : {QStringLiteral("Adwaita"), QStringLiteral("hicolor")})
        themeIcons(current, theme);
}

QString find(const QString& name, int size)
{
    State& current = state();
    QString themeName;
    {
        std::lock_guard lock(current.nameMutex);
        // The name is copied and its lock released before the themes lock is taken, so
        // setThemeName never waits on a reading.
        themeName = current.themeName;
    }
    std::lock_guard lock(current.mutex);
    QStringList themes;
    // Leaves out an empty name and a desktop theme named "Adwaita" or "hicolor", which would
    // otherwise be searched twice.
    for (const QString& theme : {themeName, QStringLiteral("Adwaita"), QStringLiteral("hicolor")}) {
        if (!theme.isEmpty() && !themes.contains(theme))
            themes << theme;
    }
    // The first theme that has the name decides, even when a later theme has a closer size.
    for (const QString& theme : themes) {
        const auto& icons = themeIcons(current, theme);
        const auto found = icons.constFind(name);
        if (found != icons.constEnd()) {
            const QString file = best(*found, size);
            if (!file.isEmpty())
                return file;
        }
    }
    return {};
}

} // namespace ambrel::IconTheme
