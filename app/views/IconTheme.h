#pragma once

// IconTheme: finds icon files by their freedesktop names in the desktop's icon theme, then in
// Adwaita, then in hicolor, the way the icon-theme specification lays them out
// (<base>/<theme>/<size or "scalable">/<context>/<name>.svg|png under each XDG data folder and
// ~/.icons). A scalable icon wins over sized ones; among sized ones, the smallest at least as
// large as asked, else the largest. Each theme's folders are read once, on first use. Safe on
// any thread: the image providers call it from Qt's image loader threads.

#include <QString>

namespace ambrel::IconTheme {

// The desktop's theme, tried before Adwaita and hicolor; set once at start-up.
void setThemeName(const QString& name);

// Reads the folders of the themes always searched (Adwaita, hicolor) ahead of the first find,
// which waits for it rather than reading them again. Any thread.
void preload();

// The file of the icon, or an empty text when no theme has it.
QString find(const QString& name, int size);

} // namespace ambrel::IconTheme
