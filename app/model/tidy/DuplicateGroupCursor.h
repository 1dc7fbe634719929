#pragma once
// DuplicateGroupCursor: where the keyboard is in the duplicates screen's group list, a group and
// one of its copies, and where the keys move it. Up and Down go to the group above or below,
// Page Up and Page Down a page of groups, Home and End to the first and last group; each lands
// on the copy its group keeps, as the keys land on the chosen one of a set of options. Left and
// Right go along the copies of the group. Space and Return keep the copy it is on. It follows its
// group while the list changes; when the group leaves, it goes to the next group that stays (the
// one before it when none does). Main thread only.
//
//   DuplicateGroupCursor { id: cursor; groups: duplicates.groups }
//   Keys.onPressed: event => { if (cursor.move(event.key, event.modifiers, pageRows)) ... }

#include "app/model/tidy/DuplicateGroupListModel.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>

#include <string>

namespace ambrel {

class DuplicateGroupCursor : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        ambrel::DuplicateGroupListModel* groups READ groups WRITE setGroups NOTIFY groupsChanged)
    // The row of the group; -1 before the list was entered, and while it lists no group.
    Q_PROPERTY(int row READ row NOTIFY moved)
    // The place of the copy among its group's copies, in the order of the cards; -1 without a
    // row.
    Q_PROPERTY(int copy READ copy NOTIFY moved)
    // The id of the group, as the screen's model keeps a copy of it; empty without a row.
    Q_PROPERTY(QString groupId READ groupId NOTIFY moved)

public:
    explicit DuplicateGroupCursor(QObject* parent = nullptr);

    DuplicateGroupListModel* groups() const { return groups_; }
    void setGroups(DuplicateGroupListModel* groups);
    int row() const { return row_; }
    int copy() const { return copy_; }
    QString groupId() const;

    // The keyboard comes into the list, whose rows `firstInView` to `lastInView` are in view (-1
    // for none): it stays on a group in view, or else goes to the first of them (to the first
    // group when none is), on its kept copy.
    Q_INVOKABLE void enter(int firstInView, int lastInView);
    // A click on the copy `copy` of the group at `row`, or on the group itself (copy -1): on its
    // copy it was on, or on its kept copy when it was on another group.
    Q_INVOKABLE void place(int row, int copy);
    // A key with its modifiers (Qt::Key, Qt::KeyboardModifiers), a page being `pageRows`
    // groups: whether it is one of the moving keys, which the list takes even where the cursor
    // cannot go further. Without a row, any of them goes to the first group, End to the last.
    Q_INVOKABLE bool move(int key, int modifiers, int pageRows);
    // Whether the key keeps the copy the cursor is on (Space, Return, Enter, no modifier).
    Q_INVOKABLE static bool keeps(int key, int modifiers);
    // The groups a page holds: the rows of `rowHeight`, `spacing` apart, that fit `viewHeight`
    // whole; at least one.
    Q_INVOKABLE static int rowsPerPage(double viewHeight, double rowHeight, double spacing);

signals:
    void groupsChanged();
    void moved();

private:
    QPointer<DuplicateGroupListModel> groups_;
    // The cursor's row as the list moves it; invalid when its group left.
    QPersistentModelIndex place_;
    // Where a group that left stood: the row of the next group that stays.
    int leftAt_ = -1;
    // Its group, found again after the list was made anew.
    DuplicateGroup::Kind kind_ = DuplicateGroup::Kind::identical;
    std::string id_;
    int row_ = -1;
    int copy_ = -1;

    int count() const;
    const DuplicateGroup& groupAt(int row) const;
    // The place of the kept copy of the group at `row`.
    int keptCopy(int row) const;
    void go(int row, int copy);
    // After a change of the list: the row of the cursor's group, its copy within its copies.
    void follow();
};

} // namespace ambrel
