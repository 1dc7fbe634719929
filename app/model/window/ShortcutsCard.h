#pragma once
// ShortcutsCard: the keyboard-shortcuts window's reference card — the application's keys in
// three sections (Find, View, Tidy Up), fifteen rows. The keys of the menu commands come from
// the menu bar's own table and the window's other keys from the window's, so the card never
// disagrees with the keys bound. The first row shows the
// global hot key the user actually has: the recorded shortcut's text, or, when the user cleared
// it, that none is set (never the default the user turned off).

#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace ambrel {

// One row as QML reads it: `modelData.title`, `modelData.keys`.
struct ShortcutRow {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString keys MEMBER keys CONSTANT)

public:
    QString title;
    QString keys; // as shown, never translated

    bool operator==(const ShortcutRow&) const = default;
};

// One section as QML reads it: `modelData.title`, `modelData.rows`.
struct ShortcutSection {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QList<ambrel::ShortcutRow> rows READ rowsForView CONSTANT)

public:
    QString title;
    std::vector<ShortcutRow> rows;

    QList<ShortcutRow> rowsForView() const { return {rows.begin(), rows.end()}; }
    bool operator==(const ShortcutSection&) const = default;
};

// Built afresh on every call; `hotKey` is the global hot-key facility's text of the shortcut it
// holds, none (or empty) when it holds none or there is no facility.
std::vector<ShortcutSection> shortcutSections(const std::optional<QString>& hotKey);

// The line under the card.
QString shortcutsFootnote();

} // namespace ambrel
