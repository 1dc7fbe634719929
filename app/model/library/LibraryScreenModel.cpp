#include "app/model/library/LibraryScreenModel.h"

#include "app/model/library/AdaptiveGrid.h"
#include "app/model/text/DisplayText.h"

namespace ambrel {

LibraryScreenModel::LibraryScreenModel(QObject* parent)
    : ScreenFace(parent)
{
}

QString LibraryScreenModel::showAllTitle()
{
    return localized("Show All");
}

QVariantMap LibraryScreenModel::grid(
    double available, double minimum, double maximum, double spacing) const
{
    const AdaptiveGrid grid = adaptiveGrid(available, minimum, maximum, spacing);
    return {{QStringLiteral("columns"), grid.columns},
        {QStringLiteral("columnWidth"), grid.columnWidth}, {QStringLiteral("width"), grid.width},
        {QStringLiteral("inset"), grid.inset}};
}

void LibraryScreenModel::update()
{
    if (refresh())
        emit changed();
}

void LibraryScreenModel::go(const Destination& destination)
{
    if (model_)
        model_->setDestination(destination);
}

QVariantMap LibraryScreenModel::fileForView(const FileRecord& record)
{
    return {{QStringLiteral("path"), QString::fromStdString(record.path)},
        {QStringLiteral("url"), QString::fromStdString(record.url())},
        {QStringLiteral("name"), QString::fromStdString(record.name)},
        {QStringLiteral("contentType"),
            record.contentType ? QVariant(QString::fromStdString(*record.contentType))
                               : QVariant()},
        {QStringLiteral("category"), QString::fromUtf8(record.category.rawValue())},
        {QStringLiteral("isScreenshot"), record.isScreenshot},
        {QStringLiteral("modifiedAt"), record.modifiedAt}};
}

} // namespace ambrel
