/*
 * Starts an index rebuild on the model when indexing has begun and none is running. It emits
 * changed whenever either of those moves. The static texts word the confirmation.
 */
#include "app/model/shell/IndexRebuild.h"

#include "app/model/AppModel.h"
#include "app/model/text/DisplayText.h"

#include <QPointer>

namespace ambrel {

IndexRebuild::IndexRebuild(AppModel& model, QObject* parent)
    : QObject(parent)
    , model_(model)
{
    connect(&model_, &AppModel::indexingStartedChanged, this, &IndexRebuild::changed);
}

bool IndexRebuild::available() const
{
    return model_.indexingStarted() && !running_;
}

bool IndexRebuild::start()
{
    if (!available())
        return false;
    // Set before the call, so a second start is refused until the completion runs.
    running_ = true;
    emit changed();
    model_.rebuildIndex([self = QPointer<IndexRebuild>(this)] {
        // The QPointer skips the reset when this object was destroyed before the rebuild finished.
        if (!self)
            return;
        self->running_ = false;
        emit self->changed();
    });
    return true;
}

QString IndexRebuild::question()
{
    return localized("Rebuild the index?");
}

QString IndexRebuild::explanation()
{
    return localized("Every folder is read again, and the text recognised in your images and "
                     "documents is dropped and read anew, which takes a long time. Your files "
                     "are not changed.");
}

QString IndexRebuild::confirmTitle()
{
    return localized("Rebuild Index");
}

QString IndexRebuild::cancelTitle()
{
    return localized("Cancel");
}

} // namespace ambrel
