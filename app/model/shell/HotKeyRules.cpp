#include "app/model/shell/HotKeyRules.h"

#include "app/model/shell/MenuCommands.h"
#include "app/model/text/CommandKeys.h"
#include "app/model/text/DisplayText.h"

#include <QStringView>

namespace ambrel {

namespace {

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
    const int function = rest.startsWith(u'F') ? rest.mid(1).toInt(&number) : 0;
    if (number && function >= 1 && function <= 35)
        return QKeyCombination(modifiers, Qt::Key(Qt::Key_F1 + function - 1));
    return std::nullopt;
}

std::optional<QString> menuCommandWithKeys(QKeyCombination chord)
{
    const QKeyCombination mainKeys(chord.keyboardModifiers() & ~Qt::KeypadModifier, chord.key());
    for (const auto& [id, keys] : commandKeyTable()) {
        if (chordOfKeyText(keys) == mainKeys)
            return id;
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
    if (!functionKey && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return HotKeyProblem::needsModifier;
    if (menuCommandWithKeys(chord))
        return HotKeyProblem::menuShortcut;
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
    case HotKeyProblem::menuShortcut: {
        const auto entry = menuEntry(menuCommandWithKeys(chord).value_or(QString()));
        return localizedWithText("Ambrel's menus use this shortcut for %@. Choose another one.",
            entry ? menuTitle(*entry, MenuState {}) : QString());
    }
    }
    return std::nullopt;
}

} // namespace ambrel
