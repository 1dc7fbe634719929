/*
 * Keeps a keyboard position, a group row and one of its copies, over the duplicate group list, and
 * moves it for keys and clicks. Every move goes through go, which stores the row, the group's id
 * and kind, a persistent index and a clamped copy, and emits moved only when the row, copy or id
 * changed. setGroups wires the list's change signals to follow. follow finds the group again by
 * its persistent index, or by id and kind, and otherwise falls back to the row the group left
 * behind. enter, place and move are called by the view; keeps and rowsPerPage are pure helpers.
 */
#include "app/model/tidy/DuplicateGroupCursor.h"

#include <algorithm>
#include <cmath>

namespace ambrel {

namespace {

// The modifiers a key of the cursor may come with: none, but that of the keypad's keys.
bool unmodified(int modifiers)
{
    // The keypad bit is masked off so keypad arrows and Enter still count, while Shift+Down or
    // Ctrl+Home return false and are left to the view.
    return (Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

DuplicateGroupCursor::DuplicateGroupCursor(QObject* parent)
    : QObject(parent)
{
}

void DuplicateGroupCursor::setGroups(DuplicateGroupListModel* groups)
{
    if (groups_ == groups)
        return;
    if (groups_)
        disconnect(groups_, nullptr, this, nullptr);
    // Leaves the old list before switching: go with -1 reads no group, so it does not touch the
    // list being dropped, and a row of that list would mean nothing in the new one.
    go(-1, -1);
    groups_ = groups;
    if (groups_) {
        connect(groups_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                // A removed block holding the cursor's row: once the block is gone, the row after
                // it sits at `first`, which follow takes as the next group that stays.
                if (place_.isValid() && place_.row() >= first && place_.row() <= last)
                    leftAt_ = first;
            });
        // A reset invalidates place_, so the row the cursor stood on is kept for follow's
        // fallback.
        connect(
            groups_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { leftAt_ = row_; });
        connect(groups_, &QAbstractItemModel::rowsInserted, this, &DuplicateGroupCursor::follow);
        connect(groups_, &QAbstractItemModel::rowsRemoved, this, &DuplicateGroupCursor::follow);
        connect(groups_, &QAbstractItemModel::rowsMoved, this, &DuplicateGroupCursor::follow);
        connect(groups_, &QAbstractItemModel::dataChanged, this, &DuplicateGroupCursor::follow);
        connect(groups_, &QAbstractItemModel::modelReset, this, &DuplicateGroupCursor::follow);
        connect(groups_, &QAbstractItemModel::layoutChanged, this, &DuplicateGroupCursor::follow);
    }
    emit groupsChanged();
}

QString DuplicateGroupCursor::groupId() const
{
    return QString::fromStdString(id_);
}

int DuplicateGroupCursor::count() const
{
    return groups_ ? groups_->rowCount() : 0;
}

const DuplicateGroup& DuplicateGroupCursor::groupAt(int row) const
{
    return *groups_->rows()[static_cast<std::size_t>(row)].group;
}

int DuplicateGroupCursor::keptCopy(int row) const
{
    const DuplicateGroupRow& shown = groups_->rows()[static_cast<std::size_t>(row)];
    const std::vector<FileRecord>& files = shown.group->files;
    const auto kept = std::find_if(files.begin(), files.end(),
        [&](const FileRecord& file) { return file.path == shown.keptPath(); });
    // A kept path not found among the copies reads as the first copy.
    return kept == files.end() ? 0 : static_cast<int>(kept - files.begin());
}

void DuplicateGroupCursor::go(int row, int copy)
{
    const int rowBefore = row_;
    const int copyBefore = copy_;
    const std::string idBefore = id_;
    // Any landing clears the pending fallback row, so a later change does not reuse it.
    leftAt_ = -1;
    if (row < 0) {
        place_ = QPersistentModelIndex();
        id_.clear();
        row_ = -1;
        copy_ = -1;
    } else {
        const DuplicateGroup& group = groupAt(row);
        place_ = QPersistentModelIndex(groups_->index(row));
        kind_ = group.kind;
        id_ = group.id;
        row_ = row;
        // Clamped to the group's copies: with 3 copies, 5 becomes 2 and -1 becomes 0; a group with
        // no files gives 0.
        copy_ = std::clamp(copy, 0, std::max(0, static_cast<int>(group.files.size()) - 1));
    }
    if (row_ != rowBefore || copy_ != copyBefore || id_ != idBefore)
        emit moved();
}

void DuplicateGroupCursor::follow()
{
    if (row_ < 0)
        return;
    const int rows = count();
    int found = place_.isValid() ? place_.row() : -1;
    if (found < 0) {
        // The list made anew may still list the group.
        for (int row = 0; row < rows && found < 0; ++row) {
            const DuplicateGroup& group = groupAt(row);
            // Both id and kind must match, since the list tells rows apart by section and id
            // together.
            if (group.id == id_ && group.kind == kind_)
                found = row;
        }
    }
    if (found >= 0) {
        // The same group was found: go clamps the copy again if the group lost copies, and emits
        // nothing when nothing moved.
        go(found, copy_);
    } else if (rows == 0) {
        go(-1, -1);
    } else {
        // Example: the cursor is on row 4 of 6 and rows 4 and 5 go, so leftAt_ is 4 and 4 rows
        // stay; the clamp gives 3, the group before.
        const int taken = std::clamp(leftAt_ >= 0 ? leftAt_ : row_, 0, rows - 1);
        go(taken, keptCopy(taken));
    }
}

void DuplicateGroupCursor::enter(int firstInView, int lastInView)
{
    const int rows = count();
    if (rows == 0) {
        go(-1, -1);
        return;
    }
    const bool noneInView = firstInView < 0 || firstInView >= rows;
    // A placed cursor stays when nothing valid is in view or its row is among the visible ones;
    // e.g. with rows 10 to 20 in view, a cursor on row 3 goes to 10.
    if (row_ >= 0 && (noneInView || (row_ >= firstInView && row_ <= lastInView)))
        return;
    const int row = noneInView ? 0 : firstInView;
    go(row, keptCopy(row));
}

void DuplicateGroupCursor::place(int row, int copy)
{
    if (row < 0 || row >= count())
        return;
    // An explicit copy wins; a click on the group itself keeps the current copy when it is the
    // cursor's own row, else lands on the kept copy.
    go(row, copy >= 0 ? copy : row == row_ ? copy_ : keptCopy(row));
}

bool DuplicateGroupCursor::move(int key, int modifiers, int pageRows)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
        break;
    default:
        return false;
    }
    if (!unmodified(modifiers))
        return false;
    const int rows = count();
    // An empty list still reports the key as taken.
    if (rows == 0)
        return true;
    if (row_ < 0) {
        const int row = key == Qt::Key_End ? rows - 1 : 0;
        go(row, keptCopy(row));
        return true;
    }
    const int page = std::max(1, pageRows);
    int row = row_;
    switch (key) {
    case Qt::Key_Left:
        go(row_, std::max(0, copy_ - 1));
        return true;
    case Qt::Key_Right:
        go(row_, copy_ + 1);
        return true;
    case Qt::Key_Up:
        row -= 1;
        break;
    case Qt::Key_Down:
        row += 1;
        break;
    case Qt::Key_PageUp:
        row -= page;
        break;
    case Qt::Key_PageDown:
        row += page;
        break;
    case Qt::Key_Home:
        row = 0;
        break;
    case Qt::Key_End:
        row = rows - 1;
        break;
    }
    row = std::clamp(row, 0, rows - 1);
    // Example: 10 rows, on row 8, Page Down with 5 rows per page gives 13, clamped to 9. At the
    // top, Up clamps to the same row, so nothing is emitted, yet the key still counts as taken.
    if (row != row_)
        go(row, keptCopy(row));
    return true;
}

bool DuplicateGroupCursor::keeps(int key, int modifiers)
{
    return (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)
        && unmodified(modifiers);
}

int DuplicateGroupCursor::rowsPerPage(double viewHeight, double rowHeight, double spacing)
{
    const double step = rowHeight + spacing;
    // The negated tests also send NaN sizes, as well as zero or negative ones, to one row.
    // Example: height 300, rows 50, spacing 10 gives floor(310.01 / 60) = 5, and five rows take
    // 290.
    if (!(step > 0) || !(viewHeight > 0))
        return 1;
    // n whole rows take n steps less one spacing; a hair of slack for rounding.
    return std::max(1, static_cast<int>(std::floor((viewHeight + spacing + 0.01) / step)));
}

} // namespace ambrel
