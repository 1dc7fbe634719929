#pragma once
// CollectionsSectionModel: the collections section's face of the AppModel for QML — one folder
// per collection of the shown category (CollectionFolders), kept up to date from the model's
// collections, the folder outline for drawing and hit-testing (FolderShape), and opening a
// collection.
//
// QML makes one per section: CollectionsSectionModel { model: AppModel }. Main thread only.

#include "app/model/library/CollectionFolders.h"
#include "app/model/library/LibraryScreenModel.h"
#include "app/model/lists/ValueListModel.h"

#include <QString>

#include <vector>

namespace ambrel {

class CollectionsSectionModel : public LibraryScreenModel {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    // The folders (CollectionFolder), changed by row as the collections change.
    Q_PROPERTY(ambrel::IdentityListModel* folders READ foldersForView CONSTANT)

public:
    explicit CollectionsSectionModel(QObject* parent = nullptr);
    explicit CollectionsSectionModel(AppModel& model, QObject* parent = nullptr);

    static QString title();
    int count() const { return static_cast<int>(folders_.size()); }
    const std::vector<CollectionFolder>& folders() const { return folders_; }
    IdentityListModel* foldersForView() { return &folderList_; }

    // Shows the folder's collection.
    Q_INVOKABLE void open(int index);
    // The folder outline in a width × height box, as SVG path data.
    Q_INVOKABLE QString folderPath(double width, double height) const;
    // Whether (x, y) lies inside that outline.
    Q_INVOKABLE bool folderContains(double width, double height, double x, double y) const;
    Q_INVOKABLE double folderFillOpacity(bool dark, bool hovered) const;

protected:
    std::vector<ModelSignal> sources() const override;
    bool refresh() override;

private:
    std::vector<CollectionFolder> folders_;
    ValueListModel<CollectionFolder> folderList_;
};

} // namespace ambrel
