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
    // the application has repeated keys).
    template<typename T, typename KeyOf>
    void updateRows(std::vector<T>& rows, const std::vector<T>& next, KeyOf keyOf);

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
    const int countBefore = static_cast<int>(rows.size());
    std::unordered_map<std::string, std::size_t> nextIndex;
    nextIndex.reserve(next.size());
    for (std::size_t i = 0; i < next.size(); ++i) {
        if (!nextIndex.emplace(std::string(keyOf(next[i])), i).second) {
            beginResetModel();
            rows = next;
            endResetModel();
            if (countBefore != static_cast<int>(rows.size()))
                emit countChanged();
            return;
        }
    }

    // Rows whose key left, in runs from the end so earlier indexes stay valid.
    for (std::size_t end = rows.size(); end > 0;) {
        if (nextIndex.count(keyOf(rows[end - 1])) != 0) {
            --end;
            continue;
        }
        std::size_t first = end - 1;
        while (first > 0 && nextIndex.count(keyOf(rows[first - 1])) == 0)
            --first;
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(end - 1));
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(first),
            rows.begin() + static_cast<std::ptrdiff_t>(end));
        endRemoveRows();
        end = first;
    }

    // The rows that keep their relative order stay; every other row is placed right after the
    // row that precedes it in `next`, in the order of `next`, which leaves the rows in that order.
    std::vector<std::size_t> targets;
    targets.reserve(rows.size());
    for (const auto& row : rows)
        targets.push_back(nextIndex.at(keyOf(row)));
    std::vector<bool> stays(next.size(), false);
    const std::vector<std::size_t> run = longestIncreasingRun(targets);
    if (rows.size() - run.size() > moveLimit) {
        reorder(rows, targets);
        for (std::size_t target : targets)
            stays[target] = true;
    } else {
        for (std::size_t index : run)
            stays[targets[index]] = true;
    }
    std::vector<bool> present(next.size(), false);
    for (std::size_t target : targets)
        present[target] = true;

    const auto position = [&](const std::string& key) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (keyOf(rows[i]) == key)
                return i;
        }
        return rows.size();
    };
    for (std::size_t i = 0; i < next.size();) {
        if (stays[i]) {
            ++i;
            continue;
        }
        const std::size_t destination = i == 0 ? 0 : position(keyOf(next[i - 1])) + 1;
        if (!present[i]) {
            // A run of new rows goes in at once.
            std::size_t end = i;
            while (end < next.size() && !present[end])
                ++end;
            beginInsertRows(
                {}, static_cast<int>(destination), static_cast<int>(destination + (end - i) - 1));
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(destination),
                next.begin() + static_cast<std::ptrdiff_t>(i),
                next.begin() + static_cast<std::ptrdiff_t>(end));
            endInsertRows();
            i = end;
            continue;
        }
        const std::size_t from = position(keyOf(next[i]));
        if (from != destination) {
            beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {},
                static_cast<int>(destination));
            T moved = std::move(rows[from]);
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(from));
            rows.insert(rows.begin()
                    + static_cast<std::ptrdiff_t>(
                        destination > from ? destination - 1 : destination),
                std::move(moved));
            endMoveRows();
        }
        ++i;
    }

    // Same keys in the same order now; report the rows whose value changed, in runs.
    for (std::size_t i = 0; i < rows.size();) {
        if (rows[i] == next[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < rows.size() && !(rows[end] == next[end])) {
            rows[end] = next[end];
            ++end;
        }
        emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(end - 1)));
        i = end;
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
