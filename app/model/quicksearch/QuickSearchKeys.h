#pragma once
// QuickSearchKeys: what a key pressed in the quick-search panel does. The panel answers to
// Return (and keypad Enter), Escape, Down and Up; every other key reaches the search field.
//
// Return acts on the selected row: on a file it opens it, with Ctrl shows it in the main window,
// with Alt (and no Ctrl) shows it in the file manager; on a recent search it puts the search in
// the field, and with Ctrl searches it in the main window. Ctrl wins over Alt. Shift and Super
// change nothing. Return with no row selected is swallowed and does nothing.

#include "app/model/quicksearch/QuickSearchModel.h"

#include <Qt>

#include <optional>

namespace ambrel {

enum class QuickSearchCommand {
    passThrough, // the key goes on to the search field
    nothing, // swallowed
    open,
    showInAmbrel,
    showInFileManager,
    fillSearch, // the recent search goes into the field
    searchInMainWindow,
    hide,
    selectNext,
    selectPrevious,
};

// `key` is a Qt::Key; `selected` the kind of the selected row, none when no row is selected.
QuickSearchCommand quickSearchCommand(
    int key, Qt::KeyboardModifiers modifiers, std::optional<QuickSearchModel::Row::Kind> selected);

} // namespace ambrel
