#include "app/views/IconTheme.h"

#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QStandardPaths>

#include <map>
#include <mutex>
#include <vector>

namespace ambrel::IconTheme {

namespace {

struct Candidate {
    QString file;
    int size = 0; // 0: scalable
};

struct State {
    // Apart from the themes' lock, so that naming the theme never waits for a theme's reading.
    std::mutex nameMutex;
    QString themeName;
    std::mutex mutex;
    // Theme name to icon name to its files.
    std::map<QString, QHash<QString, std::vector<Candidate>>> themes;
};

State& state()
{
    static State instance;
    return instance;
}

QStringList baseFolders()
{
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
    const QString first = relative.section(QLatin1Char('/'), 0, 0);
    if (first.startsWith(QLatin1String("scalable")))
        return 0;
    bool ok = false;
    const int size = first.section(QLatin1Char('x'), 0, 0).toInt(&ok);
    return ok ? size : -1;
}

QHash<QString, std::vector<Candidate>> readTheme(const QString& theme)
{
    QHash<QString, std::vector<Candidate>> icons;
    for (const QString& base : baseFolders()) {
        const QDir root(base + QLatin1Char('/') + theme);
        if (!root.exists())
            continue;
        QDirIterator files(root.path(), {QStringLiteral("*.svg"), QStringLiteral("*.png")},
            QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (files.hasNext()) {
            const QString file = files.next();
            const int size = sizeOfFolder(root.relativeFilePath(file));
            if (size < 0)
                continue;
            const QString name = files.fileInfo().completeBaseName();
            icons[name].push_back({file, size});
        }
    }
    return icons;
}

const QHash<QString, std::vector<Candidate>>& themeIcons(State& state, const QString& theme)
{
    auto found = state.themes.find(theme);
    if (found == state.themes.end())
        found = state.themes.emplace(theme, readTheme(theme)).first;
    return found->second;
}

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
    for (const QString& theme : {QStringLiteral("Adwaita"), QStringLiteral("hicolor")})
        themeIcons(current, theme);
}

QString find(const QString& name, int size)
{
    State& current = state();
    QString themeName;
    {
        std::lock_guard lock(current.nameMutex);
        themeName = current.themeName;
    }
    std::lock_guard lock(current.mutex);
    QStringList themes;
    for (const QString& theme : {themeName, QStringLiteral("Adwaita"), QStringLiteral("hicolor")}) {
        if (!theme.isEmpty() && !themes.contains(theme))
            themes << theme;
    }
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
