/*
 * Keeps a keyboard cursor, stored as a file path, over one file list and turns clicks, arrow moves
 * and preview toggles into new selection states by handing the current selection, cursor and
 * preview URL to the free functions selectOnClick, moveCursor and previewTarget. Every new state
 * goes through apply, which writes the selection and preview back to model_ and updates the
 * cursor. setFiles subscribes to the list's change signals, so the card ratio and snippet flag are
 * recomputed and cursorRow is re-read whenever rows change. Because the cursor is a path, its row
 * is looked up afresh on each read. Most actions do nothing while model_ is null.
 */
#include "app/model/library/FileSelectionController.h"

#include "app/model/library/FileGrid.h"

#include <algorithm>

namespace ambrel {

FileSelectionController::FileSelectionController(QObject* parent)
    : ScreenFace(parent)
{
}

void FileSelectionController::setFiles(FileListModel* files)
{
    // Setting the same list again returns early, so a repeated binding sends no signals.
    if (files_ == files)
        return;
    // Drops every connection from the old list to this object, so its later changes no longer
    // reach this controller.
    if (files_)
        disconnect(files_, nullptr, this, nullptr);
    files_ = files;
    if (files_) {
        // One handler serves every change: rows may shift under the cursor's path, so
        // cursorChanged is sent even when the path itself did not change.
        const auto changed = [this] {
            updateCardRatio();
            emit cursorChanged();
        };
        connect(files_, &QAbstractItemModel::rowsInserted, this, changed);
        connect(files_, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(files_, &QAbstractItemModel::rowsMoved, this, changed);
        connect(files_, &QAbstractItemModel::dataChanged, this, changed);
        connect(files_, &QAbstractItemModel::modelReset, this, changed);
        connect(files_, &QAbstractItemModel::layoutChanged, this, changed);
    }
    // This also runs when the list is null; records() then gives an empty list, and the ratio and
    // snippet flag are worked out for no files.
    updateCardRatio();
    emit filesChanged();
    emit cursorChanged();
}

const std::vector<FileRecord>& FileSelectionController::records() const
{
    // A static empty vector lets a reference be returned while no list is set.
    static const std::vector<FileRecord> none;
    return files_ ? files_->records() : none;
}

int FileSelectionController::cursorRow() const
{
    // The row is found from the path on each call: if the cursor's file sits at row 3 and a row is
    // inserted above it, this returns 4.
    const auto index = indexOfPath(records(), cursor_);
    return index ? static_cast<int>(*index) : -1;
}

void FileSelectionController::updateCardRatio()
{
    const double ratio = ambrel::cardRatio(records());
    // A snippet counts only when it is present and not empty.
    const bool snippets = std::any_of(records().begin(), records().end(),
        [](const FileRecord& file) { return file.snippet && !file.snippet->empty(); });
    // cardRatioChanged is shared by both properties and is sent only when either one differs.
    if (ratio == cardRatio_ && snippets == hasSnippets_)
        return;
    cardRatio_ = ratio;
    hasSnippets_ = snippets;
    emit cardRatioChanged();
}

GridGeometry FileSelectionController::geometry(
    double width, double padding, double spacing, double cardSize) const
{
    return gridGeometry(width, padding, spacing, cardSize);
}

double FileSelectionController::innerSide(double side) const
{
    return cardInnerSide(side);
}

std::optional<std::string> FileSelectionController::pathAt(int row) const
{
    const auto& rows = records();
    // Rejects negative rows and rows past the end: with 5 records, row 5 gives none.
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return std::nullopt;
    return rows[static_cast<std::size_t>(row)].path;
}

void FileSelectionController::apply(const GridSelection& state)
{
    // Compared before the overwrite. The selection and preview are written every time, but
    // cursorChanged is sent only when the path differs.
    const bool cursorMoved = state.cursor != cursor_;
    cursor_ = state.cursor;
    if (model_) {
        model_->setSelection(state.selection);
        model_->setPreviewURL(state.previewURL);
    }
    if (cursorMoved)
        emit cursorChanged();
}

void FileSelectionController::click(int row, int modifiers)
{
    const auto path = pathAt(row);
    // A click past the end of the list, or one made without a model, does nothing.
    if (!path || !model_)
        return;
    // QML passes the modifiers as an int; they are rebuilt as flags so that Control and Shift can
    // be passed separately.
    const auto held = Qt::KeyboardModifiers(modifiers);
    apply(selectOnClick(records(), {model_->selection(), cursor_, model_->previewURL()}, *path,
        held.testFlag(Qt::ControlModifier), held.testFlag(Qt::ShiftModifier)));
}

int FileSelectionController::move(int step, bool extend)
{
    if (!model_)
        return -1;
    const auto moved
        = moveCursor(records(), {model_->selection(), cursor_, model_->previewURL()}, step, extend);
    // When the step cannot move, -1 is returned and nothing is written.
    if (!moved)
        return -1;
    apply(moved->state);
    // The row is read after apply, so it is the new cursor's row.
    return cursorRow();
}

void FileSelectionController::togglePreview()
{
    if (!model_)
        return;
    // An open preview is always closed first, whatever the cursor or selection.
    if (model_->previewURL()) {
        model_->setPreviewURL(std::nullopt);
        return;
    }
    const auto target = previewTarget(records(), model_->selection(), cursor_);
    if (!target)
        return;
    // A record holding only the path is built so that FileRecord::url() gives the preview URL.
    FileRecord shown;
    shown.path = *target;
    model_->setPreviewURL(shown.url());
}

QStringList FileSelectionController::selectedPaths() const
{
    QStringList paths;
    if (model_) {
        // Paths come in the selection's own iteration order.
        for (const auto& path : model_->selection())
            paths.append(QString::fromStdString(path));
    }
    return paths;
}

QStringList FileSelectionController::menuPaths(int row) const
{
    QStringList paths;
    const auto path = pathAt(row);
    if (!path)
        return paths;
    // Without a model an empty selection is passed, so the result rests on the clicked row's path
    // alone.
    for (const auto& each :
        ambrel::menuPaths(model_ ? model_->selection() : std::set<std::string>(), *path))
        paths.append(QString::fromStdString(each));
    return paths;
}

int FileSelectionController::keyboardMenuRow() const
{
    if (!model_)
        return -1;
    const auto index = keyboardMenuIndex(records(), model_->selection(), cursor_);
    return index ? static_cast<int>(*index) : -1;
}

void FileSelectionController::clearSelection()
{
    // Only the selection is emptied; the cursor and the preview stay as they are.
    if (model_)
        model_->setSelection({});
}

QString FileSelectionController::cursorPath() const
{
    return cursor_ ? QString::fromStdString(*cursor_) : QString();
}

} // namespace ambrel
