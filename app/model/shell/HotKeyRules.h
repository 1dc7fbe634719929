#pragma once
// HotKeyRules: which key chords may serve as the global hot key that opens the quick-search
// panel from any application. A global hot key is taken from every application of the session,
// so it must hold Ctrl, Alt or Super, or be a function key (F1 to F35); a bare letter, Space or
// Shift with a letter would stop the user typing that character anywhere. A modifier key alone
// is no chord.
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
};

inline constexpr const char* quickSearchHotKeyName = "quickSearch";
inline constexpr QKeyCombination defaultQuickSearchHotKey {
    Qt::AltModifier | Qt::ShiftModifier, Qt::Key_Space};

HotKeyProblem hotKeyProblem(QKeyCombination chord);

// What to tell the user about a chord that cannot be a hot key; none when it can.
std::optional<QString> hotKeyProblemText(HotKeyProblem problem);

} // namespace ambrel
