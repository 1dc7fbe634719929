/*
 * Answers the shell's launch-time questions: which launch keys are set in the stored settings,
 * what a second launch's arguments ask for, whether closing the main window quits, and where the
 * index database lives.
 */
#include "app/model/shell/ShellLaunch.h"

#include "app/model/AppSettings.h"
#include "index/store/IndexStore.h"

namespace ambrel {

LaunchKeys LaunchKeys::read(const AppSettings& settings)
{
    LaunchKeys keys;
    // Only exact lower-case "dark" or "light" is kept; any other value, such as "Dark", leaves the
    // appearance unset.
    if (const auto appearance = settings.string(QStringLiteral("AmbrelAppearance"))) {
        const QString value = QString::fromStdString(*appearance);
        if (value == QLatin1String("dark") || value == QLatin1String("light"))
            keys.appearance = value;
    }
    keys.previewMenuBar = settings.boolean(QStringLiteral("AmbrelPreviewMenuBar"));
    return keys;
}

Activation activationFor(const QStringList& arguments)
{
    // QStringList::contains compares whole strings, so the option counts only as an argument of
    // its own, spelled exactly.
    return arguments.contains(QLatin1String(toggleQuickSearchOption))
        ? Activation::toggleQuickSearch
        : Activation::showMainWindow;
}

bool closingMainWindowQuits(bool trayIconShown, bool hotKeyWorks)
{
    // Quits only when neither the tray icon nor the hot key can bring the application back.
    return !trayIconShown && !hotKeyWorks;
}

std::string indexDatabasePath(const AppSettings& settings)
{
    return settings.string(QStringLiteral("AmbrelDatabase")).value_or(IndexStore::defaultURL());
}

} // namespace ambrel
