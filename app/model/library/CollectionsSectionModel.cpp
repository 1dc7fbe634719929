#include "app/model/library/CollectionsSectionModel.h"

#include "app/model/library/FolderShape.h"
#include "app/model/text/DisplayText.h"

namespace ambrel {

CollectionsSectionModel::CollectionsSectionModel(QObject* parent)
    : LibraryScreenModel(parent)
{
    // The folders move after `changed`, so that the section already shows when a new folder is
    // made: one made in a hidden section waits at its corner until the section is laid out, and
    // a pointer resting there would have it drawn as hovered.
    connect(this, &LibraryScreenModel::changed, this, [this] { folderList_.update(folders_); });
}

CollectionsSectionModel::CollectionsSectionModel(AppModel& model, QObject* parent)
    : CollectionsSectionModel(parent)
{
    setModel(&model);
}

QString CollectionsSectionModel::title()
{
    return localized("Collections");
}

std::vector<LibraryScreenModel::ModelSignal> CollectionsSectionModel::sources() const
{
    return {&AppModel::collectionsChanged};
}

bool CollectionsSectionModel::refresh()
{
    std::vector<CollectionFolder> folders
        = model_ ? collectionFolders(model_->collections()) : std::vector<CollectionFolder>();
    if (folders == folders_)
        return false;
    folders_ = std::move(folders);
    return true;
}

void CollectionsSectionModel::open(int index)
{
    if (index >= 0 && index < count())
        go(folders_[static_cast<std::size_t>(index)].destination);
}

QString CollectionsSectionModel::folderPath(double width, double height) const
{
    return FolderShape::svgPath(QRectF(0, 0, width, height));
}

bool CollectionsSectionModel::folderContains(double width, double height, double x, double y) const
{
    return FolderShape::contains(QRectF(0, 0, width, height), QPointF(x, y));
}

double CollectionsSectionModel::folderFillOpacity(bool dark, bool hovered) const
{
    return FolderShape::fillOpacity(dark, hovered);
}

} // namespace ambrel
