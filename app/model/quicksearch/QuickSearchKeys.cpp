/*
 * Maps a key press in the quick-search panel, with its modifiers and the kind of the selected row,
 * to a command. Only Return, keypad Enter, Escape, Down and Up are handled; any other key passes
 * through to the search field.
 */
#include "app/model/quicksearch/QuickSearchKeys.h"

namespace ambrel {

QuickSearchCommand quickSearchCommand(
    int key, Qt::KeyboardModifiers modifiers, std::optional<QuickSearchModel::Row::Kind> selected)
{
    using Kind = QuickSearchModel::Row::Kind;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (!selected)
            return QuickSearchCommand::nothing;
        const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
        const bool alt = modifiers.testFlag(Qt::AltModifier);
        if (*selected == Kind::search)
            return ctrl ? QuickSearchCommand::searchInMainWindow : QuickSearchCommand::fillSearch;
        // Ctrl is checked before Alt, so Ctrl+Alt+Return on a file shows it in the main window; on
        // a search row Alt is never read.
        if (ctrl)
            return QuickSearchCommand::showInAmbrel;
        return alt ? QuickSearchCommand::showInFileManager : QuickSearchCommand::open;
    }
    case Qt::Key_Escape:
        return QuickSearchCommand::hide;
    case Qt::Key_Down:
        return QuickSearchCommand::selectNext;
    case Qt::Key_Up:
        return QuickSearchCommand::selectPrevious;
    default:
        return QuickSearchCommand::passThrough;
    }
}

} // namespace ambrel
