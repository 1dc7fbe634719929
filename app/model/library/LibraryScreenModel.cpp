/*
 * Holds what the library screens share: recomputing after the model's signals, a single changed
 * signal, and navigation.
 */
#include "app/model/library/LibraryScreenModel.h"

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

AdaptiveGrid LibraryScreenModel::grid(
    double available, double minimum, double maximum, double spacing) const
{
    return adaptiveGrid(available, minimum, maximum, spacing);
}

void LibraryScreenModel::update()
{
    // changed is sent only when refresh reports a difference.
    if (refresh())
        emit changed();
}

void LibraryScreenModel::go(const Destination& destination)
{
    // Navigation does nothing without a model.
    if (model_)
        model_->setDestination(destination);
}

} // namespace ambrel
