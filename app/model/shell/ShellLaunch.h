#pragma once

// ShellLaunch: what the launch keys and a second launch ask of the application shell.
//
// Launch keys are read once at start-up, from the launch arguments or the stored settings, and
// never written:
//   AmbrelAppearance      "dark" or "light" (exactly) forces that palette; anything else keeps
//                         the desktop's
//   AmbrelPreviewMenuBar  YES opens the preview of the tray's list two seconds after launch
//   (AmbrelQuickSearch, which opens the quick-search panel, is the panel controller's.)
//
// One instance runs per session: a second `ambrel` hands its arguments to the first and exits.
// The first then toggles the quick-search panel when the arguments hold --toggle-quick-search
// (the command a user binds to keys where the desktop lets no application take them itself);
// otherwise the launch keys among them act at once, and without any it brings its main window
// forward.

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace ambrel {

class AppSettings;

struct LaunchKeys {
    std::optional<QString> appearance;
    bool previewMenuBar = false;

    static LaunchKeys read(const AppSettings& settings);
};

// Seconds after launch.
inline constexpr int crashReportOfferDelayMs = 1000;
inline constexpr int menuBarPreviewDelayMs = 2000;

inline constexpr const char* toggleQuickSearchOption = "--toggle-quick-search";

enum class Activation { showMainWindow, toggleQuickSearch };

// What launching with these arguments (without the program name) asks of a running instance.
Activation activationFor(const QStringList& arguments);

// Closing the main window quits unless the tray icon or the global hot key can bring the
// application back; otherwise it keeps running with its window closed.
bool closingMainWindowQuits(bool trayIconShown, bool hotKeyWorks);

// The index database: the AmbrelDatabase launch override, else the default place.
std::string indexDatabasePath(const AppSettings& settings);

} // namespace ambrel
