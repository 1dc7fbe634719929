/*
 * Works out the home screen's totals, tiles and banner from the model's statistics and tidy state.
 * The results are cached, and the view lists are updated only when something differs, so the base
 * class sends changed just then. Clicks on tiles, chips, the banner and the shelves navigate
 * through go.
 */
#include "app/model/library/HomeScreenModel.h"

#include "app/model/text/DisplayText.h"

namespace ambrel {

HomeScreenModel::HomeScreenModel(QObject* parent)
    : LibraryScreenModel(parent)
{
    // The content is computed here so that it exists before any model is set; with no model it is
    // built from empty statistics.
    refresh();
}

HomeScreenModel::HomeScreenModel(AppModel& model, QObject* parent)
    : HomeScreenModel(parent)
{
    // Delegates first, so refresh has already run once before the model is attached.
    setModel(&model);
}

QString HomeScreenModel::title()
{
    return localized("Your library");
}

std::vector<LibraryScreenModel::ModelSignal> HomeScreenModel::sources() const
{
    // refresh runs again after either of these signals.
    return {&AppModel::statsChanged, &AppModel::tidyChanged};
}

bool HomeScreenModel::refresh()
{
    const LibraryStats stats = model_ ? model_->stats() : LibraryStats::empty();
    QString totals = libraryTotalsText(stats);
    std::vector<ScreenTile> tiles = categoryTiles(stats);
    // Read in place: the report holds every file of its cards, and the home refreshes with
    // every change of the totals while a scan runs.
    static const std::optional<CleanupReport> noReport;
    std::optional<CleanupBannerContent> banner
        = cleanupBanner(model_ ? model_->tidy().cleanup : noReport);
    // Returns false when nothing differs, so no changed signal goes out.
    if (totals == totalsText_ && tiles == tiles_ && banner == banner_)
        return false;
    totalsText_ = std::move(totals);
    tiles_ = std::move(tiles);
    tileList_.update(tiles_);
    banner_ = std::move(banner);
    // When there is no banner, the chip list is emptied.
    chipList_.update(banner_ ? banner_->chips : std::vector<CleanupChip>());
    return true;
}

void HomeScreenModel::openTile(int index)
{
    // An out-of-range index is ignored.
    if (index >= 0 && index < static_cast<int>(tiles_.size()))
        go(tiles_[static_cast<std::size_t>(index)].destination);
}

void HomeScreenModel::openChip(int index)
{
    if (banner_ && index >= 0 && index < static_cast<int>(banner_->chips.size()))
        go(banner_->chips[static_cast<std::size_t>(index)].destination);
}

void HomeScreenModel::review()
{
    if (banner_)
        go(banner_->reviewDestination);
}

void HomeScreenModel::showAll(int shelf)
{
    // The shelves are rebuilt on each call in the same fixed order the view shows, so index 0 is
    // Recent.
    const std::vector<HomeShelf> shelves = homeShelves();
    if (shelf >= 0 && shelf < static_cast<int>(shelves.size()))
        go(shelves[static_cast<std::size_t>(shelf)].destination);
}

QList<HomeShelf> HomeScreenModel::shelvesForView()
{
    const std::vector<HomeShelf> shelves = homeShelves();
    return {shelves.begin(), shelves.end()};
}

} // namespace ambrel
