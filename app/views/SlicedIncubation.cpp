#include "app/views/SlicedIncubation.h"

namespace ambrel {

SlicedIncubation::SlicedIncubation(QObject* parent)
    : QObject(parent)
{
    // A zero interval: the next slice waits only for the events already in, not for time.
    next_.setSingleShot(true);
    next_.setInterval(0);
    connect(&next_, &QTimer::timeout, this, &SlicedIncubation::incubateSlice);
}

void SlicedIncubation::incubatingObjectCountChanged(int incubatingObjectCount)
{
    if (incubatingObjectCount > 0 && !next_.isActive())
        next_.start();
}

void SlicedIncubation::incubateSlice()
{
    incubateFor(sliceMs);
    if (incubatingObjectCount() > 0)
        next_.start();
}

} // namespace ambrel
