#pragma once
// ValueListModel<Row>: a list that QML views read whose rows are typed values (Q_GADGET structs
// with read-only properties), one role, `modelData`, holding the row. A delegate reads
// `modelData.title` as it would a plain list's entry, but the list follows its vector by
// identity (IdentityListModel): an update inserts, removes, moves and changes rows, never
// resets, so the rows on screen keep their delegates and the view its scroll position.
//
// `Row` is equality-comparable and has `key()`, unique within the list. Main thread only.

#include "app/model/lists/IdentityListModel.h"

#include <QByteArray>
#include <QHash>
#include <QVariant>

#include <cstddef>
#include <vector>

namespace ambrel {

template<typename Row> class ValueListModel : public IdentityListModel {
public:
    static constexpr int RowRole = Qt::UserRole + 1;

    using IdentityListModel::IdentityListModel;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != RowRole || !index.isValid() || index.row() < 0 || index.row() >= rowCount())
            return {};
        return QVariant::fromValue(rows_[static_cast<std::size_t>(index.row())]);
    }

    QHash<int, QByteArray> roleNames() const override { return {{RowRole, "modelData"}}; }

    const std::vector<Row>& rows() const { return rows_; }

    // Moves the rows to `next` by key.
    void update(const std::vector<Row>& next)
    {
        updateRows(rows_, next, [](const Row& row) { return row.key(); });
    }

private:
    std::vector<Row> rows_;
};

} // namespace ambrel
