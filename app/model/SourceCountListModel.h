#pragma once
// The QML face of a list of download-source groups (the From menu, the downloads screen's
// tiles): one row per group, keyed by its source and host.

#include "app/model/lists/IdentityListModel.h"
#include "index/store/SourceCount.h"

#include <vector>

namespace ambrel {

class SourceCountListModel : public IdentityListModel {
    Q_OBJECT

public:
    enum Role {
        SourceRole = Qt::UserRole + 1, // a known-source id or "web"
        HostRole, // the website's host, or undefined
        TitleRole, // the host, else the source's display name
        CountRole,
        BytesRole,
        LatestRole, // seconds since 1970
    };

    explicit SourceCountListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<SourceCount>& groups() const { return rows_; }
    void update(const std::vector<SourceCount>& groups);

private:
    std::vector<SourceCount> rows_;
};

} // namespace ambrel
