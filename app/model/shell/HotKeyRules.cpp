/*
 * Decides whether a chord can be the global hot key. It parses the key texts of the menu commands
 * and the window keys into chords and compares the candidate with each after dropping the keypad
 * flag. hotKeyProblem checks in order: a real key, then a required modifier or function key, then
 * a clash with the main window. hotKeyProblemText words the result.
 */
#include "app/model/shell/HotKeyRules.h"

#include "app/model/shell/MenuCommands.h"
#include "app/model/text/CommandKeys.h"
#include "app/model/text/DisplayText.h"
#include "app/model/text/WindowKeys.h"

#include <QStringView>

namespace ambrel {

namespace {

// Keys that only change others, lock keys included; a chord of one of them alone has no key of its
// own.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

QKeyCombination mainKeys(QKeyCombination chord)
{
    // Every other modifier is kept, so Ctrl+Shift+W and Ctrl+W stay different chords.
    return QKeyCombination(chord.keyboardModifiers() & ~Qt::KeypadModifier, chord.key());
}

} // namespace

std::optional<QKeyCombination> chordOfKeyText(const QString& text)
{
    static constexpr std::pair<QStringView, Qt::KeyboardModifier> modifierNames[] {
        {u"Ctrl+", Qt::ControlModifier},
        {u"Shift+", Qt::ShiftModifier},
        {u"Alt+", Qt::AltModifier},
        {u"Meta+", Qt::MetaModifier},
    };
    QStringView rest(text);
    Qt::KeyboardModifiers modifiers;
    // Repeats until no prefix matches, so the modifiers can come in any order ("Shift+Ctrl+J").
    // The length test keeps a prefix from taking the whole text, so "Alt+" alone is never stripped
    // and gives none.
    for (bool more = true; more;) {
        more = false;
        for (const auto& [name, modifier] : modifierNames) {
            if (rest.size() > name.size() && rest.startsWith(name)) {
                modifiers |= modifier;
                rest = rest.mid(name.size());
                more = true;
            }
        }
    }
    // A printable character's key is its upper-case code (Qt::Key_W, Qt::Key_Comma).
    if (rest.size() == 1 && rest[0].unicode() > 0x20 && rest[0].unicode() < 0x7f)
        return QKeyCombination(modifiers, Qt::Key(rest[0].toUpper().unicode()));
    bool number = false;
    // Example: "F5" gives 5 and Qt::Key_F5; "F36", "F0" and a bare "F" (no number) give none.
    const int function = rest.startsWith(u'F') ? rest.mid(1).toInt(&number) : 0;
    if (number && function >= 1 && function <= 35)
        return QKeyCombination(modifiers, Qt::Key(Qt::Key_F1 + function - 1));
    return std::nullopt;
}

std::optional<QString> menuCommandWithKeys(QKeyCombination chord)
{
    const QKeyCombination keys = mainKeys(chord);
    for (const auto& [id, text] : commandKeyTable()) {
        if (chordOfKeyText(text) == keys)
            return id;
    }
    return std::nullopt;
}

std::optional<QString> windowActionWithKeys(QKeyCombination chord)
{
    if (const auto id = menuCommandWithKeys(chord)) {
        if (const auto entry = menuEntry(*id))
            return menuCommandName(*entry);
    }
    const QKeyCombination keys = mainKeys(chord);
    // Alt with a menu's mnemonic letter is checked after the menu commands and before the window
    // keys; the first match in this order names the action.
    for (const Menu& menu : menuBar()) {
        const auto letter = menuMnemonic(menu);
        if (letter && keys == QKeyCombination(Qt::AltModifier, Qt::Key(letter->unicode())))
            return localizedWithText("the %@ menu", menuName(menu));
    }
    for (const WindowKey& key : windowKeyTable()) {
        if (chordOfKeyText(QString::fromLatin1(key.keys)) == keys)
            return windowKeyName(key);
    }
    return std::nullopt;
}

HotKeyProblem hotKeyProblem(QKeyCombination chord)
{
    const int key = chord.key();
    if (key == 0 || key == Qt::Key_unknown || isModifierKey(key))
        return HotKeyProblem::noKey;
    const bool functionKey = key >= Qt::Key_F1 && key <= Qt::Key_F35;
    const auto modifiers = chord.keyboardModifiers();
    // Shift does not count here: Shift+A fails, while F5 with no modifier passes on to the clash
    // test.
    if (!functionKey && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return HotKeyProblem::needsModifier;
    if (windowActionWithKeys(chord))
        return HotKeyProblem::windowShortcut;
    return HotKeyProblem::none;
}

std::optional<QString> hotKeyProblemText(QKeyCombination chord)
{
    switch (hotKeyProblem(chord)) {
    case HotKeyProblem::none:
        return std::nullopt;
    case HotKeyProblem::noKey:
        return localized("Press a key together with the modifier keys.");
    case HotKeyProblem::needsModifier:
        return localized("Hold Ctrl, Alt or Super with the key, or use a function key, so that "
                         "other apps keep the key.");
    case HotKeyProblem::windowShortcut:
        return localizedWithText("Ambrel uses this shortcut for %@. Choose another one.",
            windowActionWithKeys(chord).value_or(QString()));
    }
    return std::nullopt;
}

} // namespace ambrel
