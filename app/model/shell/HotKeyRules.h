#pragma once
// HotKeyRules: which key chords may serve as the global hot key that opens the quick-search
// panel from any application. A global hot key is taken from every application of the session,
// so it must hold Ctrl, Alt or Super, or be a function key (F1 to F35); a bare letter, Space or
// Shift with a letter would stop the user typing that character anywhere. A modifier key alone
// is no chord. Nor may it be keys Ambrel's main window answers: a menu command's (CommandKeys'
// table, which the menus bind), Alt with a menu's underlined letter, or one of the window's own
// keys (WindowKeys' table, which the window binds and the shortcuts card shows). Taken from the
// whole session, Ctrl+W would open the panel instead of closing Ambrel's windows, F10 instead
// of opening the menu bar.
//
// The hot key is named "quickSearch"; its default is Alt+Shift+Space.

#include <QKeyCombination>
#include <QString>

#include <optional>

namespace ambrel {

enum class HotKeyProblem {
    none,
    noKey, // only modifiers, or no key at all
    needsModifier, // an ordinary key without Ctrl, Alt or Super
    windowShortcut, // keys the main window answers
};

inline constexpr const char* quickSearchHotKeyName = "quickSearch";
inline constexpr QKeyCombination defaultQuickSearchHotKey {
    Qt::AltModifier | Qt::ShiftModifier, Qt::Key_Space};

HotKeyProblem hotKeyProblem(QKeyCombination chord);

// The chord of a shortcut in Qt's portable key text as CommandKeys writes it: modifiers
// ("Ctrl+", "Shift+", "Alt+", "Meta+") before one printable character or a function key
// ("Ctrl+Shift+J", "Ctrl+,", "F5"); none for another text.
std::optional<QKeyCombination> chordOfKeyText(const QString& text);

// The id of the menu command whose keys are this chord ("closeWindow"); none when no menu
// command uses it. The keypad's keys count as the main keys, as the menus take them too.
std::optional<QString> menuCommandWithKeys(QKeyCombination chord);

// What the main window does on this chord, named as a person would say it ("Settings", "View
// as Grid", "the File menu", "Search in Ambrel", "the menu bar"); none when it does nothing on
// it. The keypad's keys count as the main keys, as the window takes them too.
std::optional<QString> windowActionWithKeys(QKeyCombination chord);

// What to tell the user about a chord that cannot be a hot key; none when it can.
std::optional<QString> hotKeyProblemText(QKeyCombination chord);

} // namespace ambrel
