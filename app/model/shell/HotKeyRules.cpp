#include "app/model/shell/HotKeyRules.h"

#include "app/model/text/DisplayText.h"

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

HotKeyProblem hotKeyProblem(QKeyCombination chord)
{
    const int key = chord.key();
    if (key == 0 || key == Qt::Key_unknown || isModifierKey(key))
        return HotKeyProblem::noKey;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return HotKeyProblem::none;
    const auto modifiers = chord.keyboardModifiers();
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return HotKeyProblem::none;
    return HotKeyProblem::needsModifier;
}

std::optional<QString> hotKeyProblemText(HotKeyProblem problem)
{
    switch (problem) {
    case HotKeyProblem::none:
        return std::nullopt;
    case HotKeyProblem::noKey:
        return localized("Press a key together with the modifier keys.");
    case HotKeyProblem::needsModifier:
        return localized("Hold Ctrl, Alt or Super with the key, or use a function key, so that "
                         "other apps keep the key.");
    }
    return std::nullopt;
}

} // namespace ambrel
