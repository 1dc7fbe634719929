/*
 * Keeps the downloads screen's header and tiles in step with the AppModel. sources() names the
 * model's statistics, distinct-source-count and download-source signals; refresh() rebuilds the
 * header and tiles from that data, compares them with what is shown and, only on a difference,
 * stores them and passes the tiles to the list model. Clicks become navigation through go().
 */
#include "app/model/library/DownloadsScreenModel.h"

#include "app/model/library/HomeScreenModel.h"
#include "app/model/text/DisplayText.h"

namespace ambrel {

DownloadsScreenModel::DownloadsScreenModel(QObject* parent)
    : LibraryScreenModel(parent)
{
    // Runs before any model is set, so the header already reads as zero files and zero sources.
    refresh();
}

DownloadsScreenModel::DownloadsScreenModel(AppModel& model, QObject* parent)
    : DownloadsScreenModel(parent)
{
    setModel(&model);
}

QString DownloadsScreenModel::title()
{
    return localized("Downloaded From");
}

InspectorPlaceholder DownloadsScreenModel::emptyState()
{
    return noDownloadsPlaceholder();
}

QString DownloadsScreenModel::shelfTitle()
{
    return localized("Recently Downloaded");
}

std::vector<LibraryScreenModel::ModelSignal> DownloadsScreenModel::sources() const
{
    return {&AppModel::statsChanged, &AppModel::distinctSourceCountChanged,
        &AppModel::downloadSourcesChanged};
}

bool DownloadsScreenModel::refresh()
{
    QString header = model_
        ? downloadsHeaderText(model_->stats().downloads, model_->distinctSourceCount())
        : downloadsHeaderText({}, 0);
    std::vector<ScreenTile> tiles;
    if (model_) {
        // One calendar for every tile, so all "Latest" dates use the same zone.
        const Calendar calendar = Calendar::current();
        for (const SourceCount& source : sourceTiles(model_->downloadSources()))
            tiles.push_back(sourceTile(source, calendar));
    }
    // Reporting false for an unchanged header and tiles leaves the list model untouched.
    if (header == headerText_ && tiles == tiles_)
        return false;
    headerText_ = std::move(header);
    tiles_ = std::move(tiles);
    tileList_.update(tiles_);
    return true;
}

void DownloadsScreenModel::openTile(int index)
{
    // Indexes outside the current tiles are ignored.
    if (index >= 0 && index < static_cast<int>(tiles_.size()))
        go(tiles_[static_cast<std::size_t>(index)].destination);
}

void DownloadsScreenModel::showAll()
{
    go(downloadsShelfDestination());
}

} // namespace ambrel
