/*
 * Keeps the main window's derived values (sidebar, status line, route, chips, titles, preview) in
 * step with the AppModel. followModel ties each update method to the model signals that carry its
 * inputs, and modelReplaced runs all of them once for a new model. Each update recomputes from the
 * model and returns early without a model. It emits only when the result differs from what is
 * stored. The preview reads text files in the background and drops any read that lands after a
 * newer preview was asked for.
 */
#include "app/model/window/MainWindowModel.h"

#include "app/model/AppModel.h"
#include "app/model/text/ChipLabel.h"

namespace ambrel {

MainWindowModel::MainWindowModel(QObject* parent)
    : ScreenFace(parent)
{
}

MainWindowModel::MainWindowModel(AppModel& model, QObject* parent)
    : ScreenFace(parent)
{
    setModel(&model);
}

void MainWindowModel::followModel()
{
    // One signal may feed several updates; statsChanged, for example, refreshes both the sidebar
    // and the status line.
    follow({&AppModel::destinationChanged, &AppModel::savedSearchesChanged, &AppModel::statsChanged,
               &AppModel::tidyChanged},
        &MainWindowModel::updateSidebar);
    follow({&AppModel::indexStateChanged, &AppModel::textProgressChanged, &AppModel::statsChanged},
        &MainWindowModel::updateStatusLine);
    follow({&AppModel::destinationChanged, &AppModel::searchTextChanged},
        &MainWindowModel::updateRoute);
    follow({&AppModel::queryChanged}, &MainWindowModel::updateChips);
    follow({&AppModel::destinationChanged, &AppModel::searchTextChanged, &AppModel::queryChanged,
               &AppModel::filesChanged},
        &MainWindowModel::updateWindowTitle);
    follow({&AppModel::previewURLChanged, &AppModel::filesChanged, &AppModel::homeChanged},
        &MainWindowModel::updatePreview);
}

void MainWindowModel::modelReplaced()
{
    // Every value is rebuilt so that none is left over from the previous model.
    updateSidebar();
    updateStatusLine();
    updateRoute();
    updateChips();
    updateWindowTitle();
    updatePreview();
}

void MainWindowModel::updateSidebar()
{
    if (!model_)
        return;
    const auto& duplicates = model_->tidy().duplicates;
    // With no duplicates result, the input carries no count of extra copies instead of a zero.
    SidebarInput input {model_->destination(), model_->savedSearches(), model_->stats(),
        duplicates ? std::optional(duplicates.totals().extraCopies) : std::nullopt,
        model_->reclaimableBytes()};
    auto sections = sidebarSections(input);
    // Equal sections return early, so the list model is not updated for nothing.
    if (sections == sidebar_)
        return;
    sidebar_ = std::move(sections);
    sidebarList_.update(sidebar_);
}

void MainWindowModel::updateStatusLine()
{
    if (!model_)
        return;
    IndexStatusLine line
        = indexStatusLine(model_->indexState(), model_->textProgress(), model_->stats());
    if (line == statusLine_)
        return;
    statusLine_ = std::move(line);
    emit statusLineChanged();
}

void MainWindowModel::updateRoute()
{
    if (!model_)
        return;
    const DetailRoute route = ambrel::detailRoute(model_->isSearching(), model_->destination());
    // screenGeneration_ starts at zero, so the first call always counts it up and emits, even when
    // the route equals the default one.
    if (route == route_ && screenGeneration_ > 0)
        return;
    // When keepsScreen allows the old screen to stay, only routeChanged fires; otherwise the
    // generation grows, and QML builds the screen anew.
    if (!keepsScreen(route_, route) || screenGeneration_ == 0)
        ++screenGeneration_;
    route_ = route;
    emit routeChanged();
}

void MainWindowModel::updateChips()
{
    if (!model_)
        return;
    QStringList labels;
    // Only the labels are kept, so a chip that changes in any other way emits nothing.
    for (const ChipLabel& chip : chipLabels(model_->query()))
        labels << chip.label;
    if (labels == chips_)
        return;
    chips_ = labels;
    emit chipsChanged();
}

void MainWindowModel::updateWindowTitle()
{
    if (!model_)
        return;
    // The chips are worked out once for both titles, and one signal covers both titles.
    const auto chips = chipLabels(model_->query());
    const QString screen = mainWindowTitle(
        model_->isSearching(), model_->destination(), model_->files().size(), chips);
    const QString window = applicationWindowTitle(
        model_->isSearching(), model_->destination(), model_->files().size(), chips);
    if (screen == screenTitle_ && window == windowTitle_)
        return;
    screenTitle_ = screen;
    windowTitle_ = window;
    emit windowTitleChanged();
}

void MainWindowModel::updatePreview()
{
    if (!model_)
        return;
    const auto& url = model_->previewURL();
    // With no preview URL, everything is cleared. The generation grows so that a text read still
    // running is dropped, and the signal fires only if a preview was showing.
    if (!url) {
        const bool changed = previewURL_.has_value();
        previewURL_.reset();
        previewFile_ = {};
        previewText_.clear();
        ++previewGeneration_;
        if (changed)
            emit previewChanged();
        return;
    }
    const auto& home = model_->home();
    // The record is looked up in these lists in this order; previewRecord builds one from the URL
    // when none matches.
    const FileRecord file = previewRecord(*url,
        {&model_->files(), &home.recents, &home.downloads, &home.screenshots,
            &model_->recentDownloads()});
    PreviewFile shown = PreviewFile::of(*url, file);
    const PreviewKind kind = shown.kind;
    const bool newFile = previewURL_ != url;
    // The same URL with an unchanged file does nothing. The same URL with a changed file updates
    // the file but keeps the text already read.
    if (!newFile && shown == previewFile_)
        return;
    previewFile_ = std::move(shown);
    if (newFile) {
        previewURL_ = url;
        previewText_.clear();
        // The generation is raised before the read starts, so this read's result is the only one
        // accepted.
        const std::uint64_t generation = ++previewGeneration_;
        if (kind == PreviewKind::text) {
            const std::string path = file.path;
            // The QPointer lets the callback notice that this object was destroyed while the read
            // ran.
            QPointer<MainWindowModel> self(this);
            model_->environment().runInBackground([self, path, generation] {
                auto text = readPreviewText(path);
                // The result is queued to this object's thread, so previewText_ changes only
                // there.
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, generation, text = std::move(text)] {
                        // A result from an older preview, or one arriving after destruction, is
                        // dropped. A failed read shows as empty text.
                        if (!self || generation != self->previewGeneration_)
                            return;
                        self->previewText_ = text.value_or(QString());
                        emit self->previewChanged();
                    },
                    Qt::QueuedConnection);
            });
        }
    }
    // For a new file this fires at once with empty text; a text preview fires again when its text
    // lands.
    emit previewChanged();
}

void MainWindowModel::navigate(const QString& rowId)
{
    if (!model_)
        return;
    // An id that matches no row gives no destination, and nothing changes.
    if (auto destination = sidebarDestination(sidebar_, rowId))
        model_->setDestination(std::move(destination));
}

void MainWindowModel::navigateBy(int step)
{
    // At an end the highlighted row stays: choosing it again would reload and drop the filters.
    const QString rowId = sidebarRowAfter(sidebar_, step);
    // If the row reached is the one already selected (at an end, or with step 0), nothing happens.
    for (const SidebarSection& section : sidebar_) {
        for (const SidebarRow& row : section.rows) {
            if (row.id == rowId && row.selected)
                return;
        }
    }
    navigate(rowId);
}

void MainWindowModel::clearDestination()
{
    if (model_)
        model_->setDestination(std::nullopt);
}

void MainWindowModel::toggleInspector()
{
    if (model_)
        model_->setShowsInspector(!model_->showsInspector());
}

void MainWindowModel::stepPreview(int delta)
{
    if (!model_ || !model_->previewURL())
        return;
    // previewStep gives none at either end or when the current URL is not in the list, so the
    // preview stays.
    if (auto next = previewStep(model_->fileURLs(), *model_->previewURL(), delta))
        model_->setPreviewURL(std::move(next));
}

void MainWindowModel::closePreview()
{
    if (model_)
        model_->setPreviewURL(std::nullopt);
}

} // namespace ambrel
