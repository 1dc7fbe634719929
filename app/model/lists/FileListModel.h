#pragma once
// The QML face of one list of file records (the browser's files, a home shelf, the latest
// downloads): one row per record, keyed by path, with a role per field the screens show and a
// `selected` role that follows the application model's selection.

#include "app/model/lists/IdentityListModel.h"
#include "core/FileRecord.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace ambrel {

class FileListModel : public IdentityListModel {
    Q_OBJECT

public:
    enum Role {
        PathRole = Qt::UserRole + 1, // text of the path (bytes that are no UTF-8 shown replaced)
        UrlRole, // the file URL, every byte kept
        NameRole,
        ExtensionRole,
        ContentTypeRole,
        CategoryRole, // raw value ("images")
        SizeRole,
        CreatedAtRole, // seconds since 1970, or undefined
        ModifiedAtRole,
        AddedAtRole,
        EffectiveDateRole,
        IsScreenshotRole,
        SourceUrlRole,
        SourceRole,
        SourceHostRole,
        PixelWidthRole,
        PixelHeightRole,
        DurationRole,
        DeviceMakeRole,
        DeviceModelRole,
        HasTextRole,
        SnippetRole,
        SelectedRole,
    };

    explicit FileListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<FileRecord>& records() const { return rows_; }
    // Moves the rows to `records` by path.
    void update(const std::vector<FileRecord>& records);
    // Reports the rows whose selected state differs between the two selections.
    void updateSelection(const std::set<std::string>& selection);

    // Called with the paths of the rows given to select().
    void setSelectHandler(std::function<void(std::set<std::string>)> handler);
    // Makes the records of these rows the selection; rows out of range are skipped.
    Q_INVOKABLE void select(const QList<int>& rows);

private:
    std::vector<FileRecord> rows_;
    std::set<std::string> selection_;
    std::function<void(std::set<std::string>)> selectHandler_;
};

} // namespace ambrel
