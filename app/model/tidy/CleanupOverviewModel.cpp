/*
 * Backs the overview screen. update recomputes the savings line, the content state and the tiles
 * from the app model, and passes the tiles to the list model only when they differ from the last
 * ones. appeared starts both analyses, and openTile maps a tile index to the screen it opens.
 */
#include "app/model/tidy/CleanupOverviewModel.h"

namespace ambrel {

namespace {

bool sameTiles(const std::vector<TidyTileContent>& a, const std::vector<TidyTileContent>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const TidyTileContent& x, const TidyTileContent& y) {
            // symbol and tint are not compared; cleanupTiles takes both from the destination for
            // the card kind, which is compared.
            return x.card == y.card && x.title == y.title && x.detail == y.detail
                && x.bytes == y.bytes && x.count == y.count && x.files == y.files;
        });
}

} // namespace

QString CleanupOverviewModel::content() const
{
    // The tiles case falls out of the switch, so a value outside the enum also reads as "tiles".
    switch (content_) {
    case CleanupOverviewContent::indexing:
        return QStringLiteral("indexing");
    case CleanupOverviewContent::looking:
        return QStringLiteral("looking");
    case CleanupOverviewContent::allTidy:
        return QStringLiteral("allTidy");
    case CleanupOverviewContent::tiles:
        break;
    }
    return QStringLiteral("tiles");
}

void CleanupOverviewModel::update()
{
    if (!model()) {
        // Without a model the screen shows "Looking…" and the indexing notice, and the previous
        // tiles are left as they are.
        savings_ = savingsText(std::nullopt);
        content_ = CleanupOverviewContent::indexing;
        return;
    }
    savings_ = savingsText(model()->reclaimableBytes());
    content_ = cleanupOverviewContent(indexReady(), model()->tidy());
    std::vector<TidyTileContent> tiles = cleanupTiles(model()->tidy());
    // Equal tile lists return early, so tileList_ receives no update when an analysis reports
    // unchanged results.
    if (sameTiles(tiles, tiles_))
        return;
    tiles_ = std::move(tiles);
    // tileList_ is fed from tiles_ after the move, so openTile's indices match the rows QML shows.
    tileList_.update(tiles_);
}

void CleanupOverviewModel::appeared()
{
    if (!model())
        return;
    model()->analyzeCleanup(false);
    model()->findDuplicates(false);
}

void CleanupOverviewModel::openTile(int index)
{
    // Indices outside the current tiles are ignored.
    if (!model() || index < 0 || static_cast<std::size_t>(index) >= tiles_.size())
        return;
    const auto& card = tiles_[static_cast<std::size_t>(index)].card;
    // A tile without a card is the duplicates tile, opened through the last tidy destination, as
    // in cleanupTiles.
    model()->setDestination(card ? Destination::cleanupCard(*card) : Destination::tidy().back());
}

} // namespace ambrel
