#pragma once

// MenuCommands: the main window's menu bar as data — which menus hold which commands, in which
// order, with which titles, keyboard shortcuts, enabled states and check marks. The views build
// the menus and bind the keys from these tables; AmbrelCommands carries the commands out.
//
//   File  Quick Search…, Settings… (Ctrl+,), Rebuild Index, Close Window (Ctrl+W), Quit (Ctrl+Q)
//   Edit  Put Back Last Trashed, Copy Text from Selection (Ctrl+Shift+C)
//   View  Show/Hide Inspector (Ctrl+I), as Grid (Ctrl+1), as List (Ctrl+2), Bigger Cards
//         (Ctrl+=), Smaller Cards (Ctrl+-), Minimal Look (Ctrl+Shift+M, with a check mark)
//   Go    every sidebar destination; Downloaded From Ctrl+Shift+J, Clean Up Ctrl+Shift+K,
//         Duplicates Ctrl+Shift+D
//   Help  Keyboard Shortcuts (Ctrl+/), Report a Problem…, Check for Updates…
//
// The shortcuts are CommandKeys' table, by each entry's id. The views read menus and entries as
// values: `menu.title`, `menu.entries`, `entry.id`, `entry.separator`, `entry.shortcut`,
// `entry.checkable`.

#include "app/model/Destination.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace ambrel {

enum class MenuCommand {
    quickSearch,
    settings,
    rebuildIndex,
    closeWindow,
    quit,
    putBackLastTrashed,
    copyTextFromSelection,
    toggleInspector,
    asGrid,
    asList,
    biggerCards,
    smallerCards,
    minimalLook,
    go, // to the entry's destination
    keyboardShortcuts,
    reportProblem,
    checkForUpdates,
};

// What the titles, enabled states and check marks depend on.
struct MenuState {
    bool showsInspector = false;
    bool hasSelection = false;
    bool minimalLook = false;
    // A rebuild may start: indexing has started and no rebuild runs.
    bool canRebuild = false;
    // An update feed is configured.
    bool canCheckForUpdates = false;
    // A problem report can be composed.
    bool canReportProblem = false;

    bool operator==(const MenuState&) const = default;
};

// One line of a menu: a command, or a separator when `command` is empty.
struct MenuEntry {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(bool separator READ isSeparator CONSTANT)
    Q_PROPERTY(QString shortcut READ shortcut CONSTANT)
    Q_PROPERTY(bool checkable READ checkable CONSTANT)

public:
    std::optional<MenuCommand> command;
    std::optional<Destination> destination; // for go

    static MenuEntry separator() { return {}; }
    bool isSeparator() const { return !command.has_value(); }
    // A stable name for the views and tests: "quickSearch", "go.downloads", "go.images".
    QString id() const;
    // menuShortcut and menuCheckable of this entry.
    QString shortcut() const;
    bool checkable() const;
    bool operator==(const MenuEntry&) const = default;
};

struct Menu {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QList<ambrel::MenuEntry> entries MEMBER entries CONSTANT)

public:
    // With its mnemonic marked: "&File" (Alt+F opens it).
    QString title;
    QList<MenuEntry> entries;
};

// File, Edit, View, Go and Help, in that order.
const std::vector<Menu>& menuBar();
// The entry of every command in the menu bar with this id; none for an unknown id.
std::optional<MenuEntry> menuEntry(const QString& id);

// "Show Inspector" or "Hide Inspector" by the state; a Go entry's destination title; the fixed
// title of every other command. Empty for a separator.
QString menuTitle(const MenuEntry& entry, const MenuState& state);
// The command as a sentence names it, whatever the state: its title without the trailing
// ellipsis ("Settings"), with the menu's name where the title goes on from it ("View as Grid"
// for the View menu's "as Grid"), and "Show or Hide Inspector". Empty for a separator.
QString menuCommandName(const MenuEntry& entry);
// A menu's title as a sentence names it, without the mnemonic's mark ("File" for "&File").
QString menuName(const Menu& menu);
// The letter that, with Alt, opens the menu: the one after the title's "&", upper-case; none
// for a title without one.
std::optional<QChar> menuMnemonic(const Menu& menu);
// The portable key text (CommandKeys); empty for a command without a shortcut.
QString menuShortcut(const MenuEntry& entry);
// Copy Text wants a selection, Rebuild Index a rebuild that may start, the update check a feed
// and the problem report a way to send it; every other command is always enabled.
bool menuEnabled(const MenuEntry& entry, const MenuState& state);
// Only Minimal Look carries a check mark, shown while the minimal look is chosen.
bool menuCheckable(const MenuEntry& entry);
bool menuChecked(const MenuEntry& entry, const MenuState& state);

} // namespace ambrel
