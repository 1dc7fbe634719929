#pragma once
// The QML face of the collection folders of a category: one row per non-empty collection,
// keyed by the collection, with its totals and the paths of its newest files.

#include "app/model/CollectionSummary.h"
#include "app/model/lists/IdentityListModel.h"

#include <vector>

namespace ambrel {

class CollectionListModel : public IdentityListModel {
    Q_OBJECT

public:
    enum Role {
        CollectionRole = Qt::UserRole + 1, // raw value ("pdfs")
        CountRole,
        BytesRole,
        DurationRole,
        SampleUrlsRole, // file URLs of the newest files, newest first
    };

    explicit CollectionListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void update(const std::vector<CollectionSummary>& collections);

private:
    std::vector<CollectionSummary> rows_;
};

} // namespace ambrel
