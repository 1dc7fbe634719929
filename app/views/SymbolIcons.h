#pragma once

// SymbolIcons: the one table from the model's symbol names ("house", "doc.on.doc",
// "arrow.down.circle": the names Destination, the display helpers, toasts and screens use) to
// icons. Each symbol is drawn by a freedesktop icon of the icon theme (Adwaita's symbolic icons
// name the choice) or, where no theme icon fits, by a small SVG of our own in icons/. Symbolic
// icons are one colour: they are drawn in the colour asked for.
//
// QML uses SymbolIcon { symbol: "globe"; color: Theme.tint("teal") } rather than this directly.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <span>

namespace ambrel::SymbolIcons {

struct Entry {
    const char* symbol;
    const char* themeIcon; // freedesktop name, or null when ours draws it
};

std::span<const Entry> table();

// The file that draws the symbol: the theme's icon, else ours; empty for an unknown symbol.
QString iconFile(const QString& symbol, int size);
// Our own drawing of a symbol (a resource path), whether or not the table uses it.
QString ownIconFile(const QString& symbol);

// The symbol drawn at `size` in `color`; a null image for an unknown symbol.
QImage render(const QString& symbol, QSize size, const QColor& color);
// An icon file drawn at `size` keeping its own colours; a null image when it cannot be read.
QImage renderFile(const QString& file, QSize size);

} // namespace ambrel::SymbolIcons
