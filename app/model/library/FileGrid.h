#pragma once
// FileGrid: the rules of the file grid and the file list that hold no view — how many cards fit
// a row and how wide they are, the shape of their thumbnail areas, and how clicks and arrow
// keys move the keyboard cursor and change the selection. The selection is the model's set of
// paths; the cursor is the path of the file the keyboard last moved to or the pointer last
// clicked, and it is the anchor of a Shift-click and the file a preview shows first.

#include "core/FileRecord.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ambrel {

// QML reads `geometry.columns` and `geometry.side`.
struct GridGeometry {
    Q_GADGET
    Q_PROPERTY(int columns MEMBER columns CONSTANT)
    Q_PROPERTY(double side MEMBER side CONSTANT)

public:
    int columns = 1;
    double side = 0; // the outer width of a card, in points; at least 1

    bool operator==(const GridGeometry&) const = default;
};

// Columns that fit `width` less the padding on both sides, at least one, and the card side
// that fills the row; before the first measurement (width 0 or less) one column of `cardSize`.
// A width at or below twice the padding still gives a side of 1, never zero or less.
GridGeometry gridGeometry(double width, double padding, double spacing, double cardSize);

// Height of a card's thumbnail area as a fraction of its width: 16:9 when every file is a
// video, else 0.8 (also for no files).
double cardRatio(const std::vector<FileRecord>& files);

// The side a card's thumbnail is drawn at: its side less the card's insets, at least 1.
double cardInnerSide(double side);

// The running time on a card's thumbnail: "2:05", "1:02:03" from an hour upwards; rounded to
// whole seconds, halves away from zero. Empty without a duration or under a second.
QString cardDurationText(std::optional<double> seconds);

// What a click or an arrow key leaves behind.
struct GridSelection {
    std::set<std::string> selection;
    std::optional<std::string> cursor;
    // A file URL while the preview shows; it follows the cursor.
    std::optional<std::string> previewURL;

    bool operator==(const GridSelection&) const = default;
};

// A click on the file at `path`: Ctrl toggles it (and wins over Shift); Shift selects the range
// from the anchor (the cursor, the file last clicked or moved to) to it, replacing the
// selection; otherwise it alone is selected. The cursor moves to it, and an open preview
// follows. Shift with an empty selection, or an anchor no longer listed, selects it alone;
// without a cursor the anchor is the first selected file in list order.
GridSelection selectOnClick(const std::vector<FileRecord>& files, GridSelection state,
    const std::string& path, bool control, bool shift);

// An arrow key: the cursor moves by `step` files, clamped to the list; Shift adds the files
// passed over (both ends included) to the selection, otherwise the new file alone is selected;
// an open preview follows. With no cursor, or one no longer listed, the first file is selected
// whatever the step. Nothing (the key not handled) when there are no files.
struct CursorMove {
    GridSelection state;
    std::string path; // the file moved to
};
std::optional<CursorMove> moveCursor(
    const std::vector<FileRecord>& files, GridSelection state, long step, bool extend);

// Index of the first listed file with this path.
std::optional<std::size_t> indexOfPath(
    const std::vector<FileRecord>& files, const std::optional<std::string>& path);

// The file Space shows when no preview is open: the cursor when it is selected; else the
// first selected file in list order (the selection may hold files of other lists); else the
// first listed file. Nothing with no files and no selection.
std::optional<std::string> previewTarget(const std::vector<FileRecord>& files,
    const std::set<std::string>& selection, const std::optional<std::string>& cursor);

// The file a context menu opened from the keyboard (the Menu key, Shift+F10) stands at: the
// cursor when it is selected and listed; else the first selected file in list order (a file
// selected from elsewhere, with no cursor in this view). Nothing when no selected file is
// listed: there is nothing for the menu to act on.
std::optional<std::size_t> keyboardMenuIndex(const std::vector<FileRecord>& files,
    const std::set<std::string>& selection, const std::optional<std::string>& cursor);

// The files a card's or a row's context menu acts on: the whole selection when it holds the
// clicked file, else the clicked file alone. The selection is left as it is.
std::set<std::string> menuPaths(const std::set<std::string>& selection, const std::string& path);

} // namespace ambrel
