#pragma once

// WindowKeys: the keys the main window answers besides its menu commands' (those are
// CommandKeys'), each by an id ("search") as Qt's portable key text ("Ctrl+F"), with what it
// does named as a person would say it ("Search in Ambrel", "the menu bar"). The window's
// Shortcut items are bound from here (the file grid and list take Shift+F10 in their own key
// handlers), the shortcuts card quotes them, and the hot-key rules refuse every one of them: a
// key added here is never taken from the window by the global hot key.

#include <QString>

#include <span>

namespace ambrel {

struct WindowKey {
    const char* id;
    const char* keys;
    const char* name; // English: the string table's key
};

// Every key of the window besides the menu commands'.
std::span<const WindowKey> windowKeyTable();

// The key text of the key with this id; empty for an unknown id.
QString windowKeys(const QString& id);

// What the key does, in the user's language.
QString windowKeyName(const WindowKey& key);
// The same by the key's id; empty for an unknown id.
QString windowKeyName(const QString& id);

} // namespace ambrel
