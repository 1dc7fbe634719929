#pragma once
// The base of the list models that QML views read: a QAbstractListModel that keeps its own copy
// of a vector the application model owns and moves it to each new value by identity. Every row
// has a key (a path, a download source, a collection); rows whose key left are removed, new keys
// inserted, rows that changed place moved, and rows whose value changed reported as changed. It
// never resets, so a view keeps its scroll position and its delegates across a reload. Main
// thread only.

#include <QAbstractListModel>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ambrel {

class IdentityListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return rowCount(); }

signals:
    void countChanged();

protected:
    // Moves `rows` to `next`: removals, then moves of the rows outside the longest run that kept
    // its order (or one layout change when many rows moved), then insertions in runs, then
    // changes. Keys must be unique within `next`; when they are not, the model resets (no list of
    // the application has repeated keys). Each row's key is read once.
    template<typename T, typename KeyOf>
    void updateRows(std::vector<T>& rows, const std::vector<T>& next, KeyOf keyOf);

    // The place in the new list of a row that leaves it.
    static constexpr std::size_t gone = static_cast<std::size_t>(-1);

    // Moves `rows` to a list of `count` rows in the same steps as updateRows, given where each
    // row goes: `targets[i]` is the place of rows[i] in the new list, or `gone`; no two rows go
    // to one place. `make(first, last)` gives the new rows of places [first, last), which no row
    // goes to; `refresh(place, row)` brings a row that stays up to date once every row is in its
    // place and answers whether it changed, as a dataChanged of its every role.
    template<typename T, typename Make, typename Refresh>
    void moveRows(std::vector<T>& rows, std::vector<std::size_t> targets, std::size_t count,
        Make make, Refresh refresh);

    // More rows than this out of place (a new sort order) are put in order by one layout change
    // instead of a move each: views keep their delegates and scroll position and read the rows
    // again, where a move per row would cost time quadratic in the list.
    static constexpr std::size_t moveLimit = 64;

    // Sorts `rows` by `targets` (the rows' places in the new list) as one vertical layout
    // change, keeping persistent indexes on their rows; `targets` is sorted with them.
    template<typename T> void reorder(std::vector<T>& rows, std::vector<std::size_t>& targets);

    // Indexes into `sequence` of one longest strictly increasing subsequence.
    static std::vector<std::size_t> longestIncreasingRun(const std::vector<std::size_t>& sequence);
};

template<typename T, typename KeyOf>
void IdentityListModel::updateRows(std::vector<T>& rows, const std::vector<T>& next, KeyOf keyOf)
{
    std::unordered_map<std::string, std::size_t> nextIndex;
    nextIndex.reserve(next.size());
    for (std::size_t i = 0; i < next.size(); ++i) {
        if (!nextIndex.emplace(std::string(keyOf(next[i])), i).second) {
            const int countBefore = static_cast<int>(rows.size());
            beginResetModel();
            rows = next;
            endResetModel();
            if (countBefore != static_cast<int>(rows.size()))
                emit countChanged();
            return;
        }
    }
    std::vector<std::size_t> targets;
    targets.reserve(rows.size());
    for (const T& row : rows) {
        const auto found = nextIndex.find(keyOf(row));
        targets.push_back(found == nextIndex.end() ? gone : found->second);
    }
    moveRows(
        rows, std::move(targets), next.size(),
        [&](std::size_t first, std::size_t last) {
            return std::vector<T>(next.begin() + static_cast<std::ptrdiff_t>(first),
                next.begin() + static_cast<std::ptrdiff_t>(last));
        },
        [&](std::size_t place, T& row) {
            if (row == next[place])
                return false;
            row = next[place];
            return true;
        });
}

template<typename T, typename Make, typename Refresh>
void IdentityListModel::moveRows(std::vector<T>& rows, std::vector<std::size_t> targets,
    std::size_t count, Make make, Refresh refresh)
{
    const int countBefore = static_cast<int>(rows.size());

    // Rows that leave, in runs from the end so earlier indexes stay valid.
    for (std::size_t end = rows.size(); end > 0;) {
        if (targets[end - 1] != gone) {
            --end;
            continue;
        }
        std::size_t first = end - 1;
        while (first > 0 && targets[first - 1] == gone)
            --first;
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(end - 1));
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(first),
            rows.begin() + static_cast<std::ptrdiff_t>(end));
        targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(first),
            targets.begin() + static_cast<std::ptrdiff_t>(end));
        endRemoveRows();
        end = first;
    }

    // The rows that keep their relative order stay; every other row is placed right after the
    // row that precedes it in the new list, in that list's order, which leaves the rows in it.
    // From here on targets[i] is the place of rows[i], whatever moves.
    std::vector<bool> stays(count, false);
    const std::vector<std::size_t> run = longestIncreasingRun(targets);
    if (rows.size() - run.size() > moveLimit) {
        reorder(rows, targets);
        for (std::size_t target : targets)
            stays[target] = true;
    } else {
        for (std::size_t index : run)
            stays[targets[index]] = true;
    }
    std::vector<bool> present(count, false);
    for (std::size_t target : targets)
        present[target] = true;

    const auto position = [&](std::size_t place) {
        return static_cast<std::size_t>(
            std::find(targets.begin(), targets.end(), place) - targets.begin());
    };
    for (std::size_t i = 0; i < count;) {
        if (stays[i]) {
            ++i;
            continue;
        }
        const std::size_t destination = i == 0 ? 0 : position(i - 1) + 1;
        const auto at = static_cast<std::ptrdiff_t>(destination);
        if (!present[i]) {
            // A run of new rows goes in at once.
            std::size_t end = i;
            while (end < count && !present[end])
                ++end;
            std::vector<T> made = make(i, end);
            beginInsertRows(
                {}, static_cast<int>(destination), static_cast<int>(destination + (end - i) - 1));
            rows.insert(rows.begin() + at, std::make_move_iterator(made.begin()),
                std::make_move_iterator(made.end()));
            for (std::size_t place = i; place < end; ++place)
                targets.insert(
                    targets.begin() + at + static_cast<std::ptrdiff_t>(place - i), place);
            endInsertRows();
            i = end;
            continue;
        }
        const std::size_t from = position(i);
        if (from != destination) {
            beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {},
                static_cast<int>(destination));
            const auto to
                = static_cast<std::ptrdiff_t>(destination > from ? destination - 1 : destination);
            T moved = std::move(rows[from]);
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(from));
            rows.insert(rows.begin() + to, std::move(moved));
            targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(from));
            targets.insert(targets.begin() + to, i);
            endMoveRows();
        }
        ++i;
    }

    // The new list's places in order now; report the rows that changed, in runs.
    std::size_t changedFrom = gone;
    for (std::size_t i = 0; i <= rows.size(); ++i) {
        const bool changed = i < rows.size() && refresh(i, rows[i]);
        if (changed && changedFrom == gone)
            changedFrom = i;
        if (!changed && changedFrom != gone) {
            emit dataChanged(index(static_cast<int>(changedFrom)), index(static_cast<int>(i - 1)));
            changedFrom = gone;
        }
    }
    if (countBefore != static_cast<int>(rows.size()))
        emit countChanged();
}

template<typename T>
void IdentityListModel::reorder(std::vector<T>& rows, std::vector<std::size_t>& targets)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
        [&](std::size_t a, std::size_t b) { return targets[a] < targets[b]; });
    std::vector<int> newRow(rows.size());
    std::vector<T> sorted;
    sorted.reserve(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        newRow[order[i]] = static_cast<int>(i);
        sorted.push_back(std::move(rows[order[i]]));
    }
    rows = std::move(sorted);
    std::sort(targets.begin(), targets.end());
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex& old : persistent)
        moved.append(index(newRow[static_cast<std::size_t>(old.row())], old.column()));
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace ambrel
