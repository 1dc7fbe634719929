#pragma once
// ShortcutsCard: the keyboard-shortcuts window's reference card — the application's keys in
// three sections (Find, View, Tidy Up), fifteen rows. The keys of the menu commands come from
// the menu bar's own table, so the card never disagrees with the menus. The first row shows the
// global hot key the user actually has: the recorded shortcut's text, or, when the user cleared
// it, that none is set (never the default the user turned off).

#include <QString>

#include <optional>
#include <vector>

namespace ambrel {

struct ShortcutRow {
    QString title;
    QString keys; // as shown, never translated

    bool operator==(const ShortcutRow&) const = default;
};

struct ShortcutSection {
    QString title;
    std::vector<ShortcutRow> rows;

    bool operator==(const ShortcutSection&) const = default;
};

// Built afresh on every call; `hotKey` is the global hot-key facility's text of the shortcut it
// holds, none (or empty) when it holds none or there is no facility.
std::vector<ShortcutSection> shortcutSections(const std::optional<QString>& hotKey);

// The line under the card.
QString shortcutsFootnote();

} // namespace ambrel
