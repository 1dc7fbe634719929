/*
 * Base of the tidy screens: it follows AppModel's signals, routes tidy and index changes through
 * the subclass's update, and keeps the confirmation as a stored asked list filtered through
 * stillOffered each time it is read or confirmed. Subclasses supply offeredFiles, update and
 * moveOrigin, and may override handOver and progressed.
 */
#include "app/model/tidy/TidyScreenModel.h"

#include "app/model/text/DisplayText.h"
#include "app/model/text/FileDisplay.h"

namespace ambrel {

TidyScreenModel::TidyScreenModel(QObject* parent)
    : ScreenFace(parent)
{
}

void TidyScreenModel::followModel()
{
    // Progress counts go only to progressed, so a count change alone does not rerun update.
    follow({&AppModel::tidyChanged, &AppModel::indexStateChanged}, &TidyScreenModel::changed);
    follow({&AppModel::trashProgressChanged}, &TidyScreenModel::moveProgressChanged);
    follow({&AppModel::duplicateProgressChanged}, &TidyScreenModel::progressed);
}

void TidyScreenModel::modelReplaced()
{
    changed();
    emit moveProgressChanged();
}

void TidyScreenModel::changed()
{
    // update runs before the signals so readers see the new state; the confirmation is signalled
    // only while open, since its files follow the offered files.
    update();
    emit contentChanged();
    if (asked_)
        emit confirmationChanged();
}

bool TidyScreenModel::indexReady() const
{
    return model_ && model_->indexState().phase == AppModel::IndexState::Phase::ready;
}

bool TidyScreenModel::moving() const
{
    return model_ && model_->tidy().trashMovesRunning > 0;
}

std::vector<FileRecord> TidyScreenModel::confirmationFiles() const
{
    // Recomputed on every call, so each confirmation text reads the current offer.
    return asked_ ? stillOffered(*asked_, offeredFiles()) : std::vector<FileRecord>();
}

TrashConfirmationText TidyScreenModel::confirmationText() const
{
    return trashConfirmationText(confirmationFiles());
}

void TidyScreenModel::ask(std::vector<FileRecord> files)
{
    // A request during a move is dropped, not queued.
    if (moving())
        return;
    asked_ = std::move(files);
    emit confirmationChanged();
}

void TidyScreenModel::confirm()
{
    if (!asked_)
        return;
    // The files are taken before the reset, as confirmationFiles reads asked_; an empty list
    // closes without a hand-over.
    std::vector<FileRecord> files = confirmationFiles();
    asked_.reset();
    emit confirmationChanged();
    if (model_ && !files.empty())
        handOver(std::move(files));
}

void TidyScreenModel::handOver(std::vector<FileRecord> files)
{
    model_->moveToTrash(std::move(files), moveOrigin());
}

bool TidyScreenModel::showsMoveProgress() const
{
    return model_ && model_->trashProgress(moveOrigin()).has_value();
}

qreal TidyScreenModel::moveFraction() const
{
    const auto progress = model_ ? model_->trashProgress(moveOrigin()) : std::nullopt;
    // A total of zero or less gives 0 instead of dividing by it; done 120 of 499 gives about 0.24.
    if (!progress || progress->total <= 0)
        return 0;
    return qreal(progress->done) / qreal(progress->total);
}

QString TidyScreenModel::moveProgressText() const
{
    const auto progress = model_ ? model_->trashProgress(moveOrigin()) : std::nullopt;
    if (!progress)
        return {};
    return localizedWithTexts("Moving %@ of %@ to the Trash…",
        {countNumberText(progress->done), fileCountText(progress->total)});
}

void TidyScreenModel::cancel()
{
    if (!asked_)
        return;
    asked_.reset();
    emit confirmationChanged();
}

void TidyScreenModel::quickLook(const QString& url)
{
    if (model_)
        model_->setPreviewURL(url.toStdString());
}

} // namespace ambrel
