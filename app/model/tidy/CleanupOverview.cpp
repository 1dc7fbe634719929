/*
 * Turns the tidy state into what the clean-up overview shows: which of four content states
 * applies, the savings line and the tiles. cleanupTiles makes one tile per clean-up card, each
 * keeping at most four files for thumbnails. It then appends a duplicates tile, built from the
 * identical groups or, when there are none, from a running duplicate search. TidyTileContent's
 * accessors format its optional bytes and count when read and turn its files into TidyFile values
 * for QML.
 */
#include "app/model/tidy/CleanupOverview.h"

#include "app/model/Destination.h"
#include "app/model/text/DisplayText.h"
#include "search/ByteSize.h"

namespace ambrel {

namespace {

// Cap on thumbnail files per tile, used for card tiles and the duplicates tile alike.
constexpr std::size_t maximumThumbnails = 4;

bool hasIdenticalGroups(const TidyState& tidy)
{
    // A duplicate report without identical groups counts as nothing to show; other groups in the
    // report are not consulted.
    return tidy.duplicates && !tidy.duplicates->identical.empty();
}

} // namespace

CleanupOverviewContent cleanupOverviewContent(bool indexReady, const TidyState& tidy)
{
    // Order matters: an unready index wins even when a report exists, and a missing report wins
    // over an empty one.
    if (!indexReady)
        return CleanupOverviewContent::indexing;
    if (!tidy.cleanup)
        return CleanupOverviewContent::looking;
    // A running duplicate search keeps the tiles state because cleanupTiles then adds a "Comparing
    // files…" tile, even when there are no cards.
    if (tidy.cleanup->cards.empty() && !hasIdenticalGroups(tidy) && !tidy.duplicateProgress)
        return CleanupOverviewContent::allTidy;
    return CleanupOverviewContent::tiles;
}

QString savingsText(std::optional<std::int64_t> reclaimableBytes)
{
    if (!reclaimableBytes)
        return localized("Looking…");
    // Zero and negative values read as tidy; one byte and up gets the formatted size.
    if (*reclaimableBytes < 1)
        return localized("Your folders look tidy");
    return localizedWithText(
        "You could free up %@", QString::fromStdString(ByteSize::format(*reclaimableBytes)));
}

QString TidyTileContent::countText() const
{
    // An absent count gives an empty string, while a count of 0 is still formatted.
    return count ? fileCountText(*count) : QString();
}

QString TidyTileContent::bytesText() const
{
    return bytes ? QString::fromStdString(ByteSize::format(*bytes)) : QString();
}

QString TidyTileContent::kind() const
{
    // Only the duplicates tile has no card, so it reports the fixed kind "duplicates".
    return card ? QString::fromStdString(std::string(CleanupCard::rawValue(*card)))
                : QStringLiteral("duplicates");
}

QList<TidyFile> TidyTileContent::filesForView() const
{
    QList<TidyFile> shown;
    // The list is built on every read rather than stored on the tile.
    shown.reserve(static_cast<qsizetype>(files.size()));
    for (const FileRecord& file : files)
        shown << TidyFile::of(file);
    return shown;
}

std::vector<TidyTileContent> cleanupTiles(const TidyState& tidy)
{
    std::vector<TidyTileContent> tiles;
    if (tidy.cleanup) {
        for (const CleanupCard& card : tidy.cleanup->cards) {
            const Destination destination = Destination::cleanupCard(card.kind);
            // Bytes come from the card's total and the count from all of its items, while files
            // keeps only the first four, so the count can exceed the thumbnails shown.
            TidyTileContent tile {card.kind, localizedTitle(card.kind), destination.symbol(),
                destination.tint(), localizedDetail(card.kind), card.totalBytes(),
                static_cast<std::int64_t>(card.items.size()), {}};
            for (const CleanupItem& item : card.items) {
                // The check runs before each push, so a card with four or more items contributes
                // exactly four files.
                if (tile.files.size() == maximumThumbnails)
                    break;
                tile.files.push_back(item.file);
            }
            tiles.push_back(std::move(tile));
        }
    }
    // The duplicates screen is taken as the last of Destination::tidy(); openTile in
    // CleanupOverviewModel relies on the same position.
    const Destination& duplicates = Destination::tidy().back(); // the duplicates screen
    // The tile starts without detail, bytes or count, and it is pushed only in the two branches
    // below.
    TidyTileContent tile {std::nullopt, localized("Duplicates"), duplicates.symbol(),
        duplicates.tint(), {}, std::nullopt, std::nullopt, {}};
    if (hasIdenticalGroups(tidy)) {
        const auto& identical = tidy.duplicates->identical;
        tile.detail = localized("Extra copies of the same file. Ambrel keeps one of each.");
        tile.bytes = tidy.duplicates.totals().identicalBytes;
        tile.count = tidy.duplicates.totals().extraCopies;
        // One file is taken from the front of each group, so the thumbnails come from different
        // groups; an empty group still uses up one of the four slots.
        for (std::size_t i = 0; i < identical.size() && i < maximumThumbnails; ++i) {
            if (!identical[i].files.empty())
                tile.files.push_back(identical[i].files.front());
        }
        tiles.push_back(std::move(tile));
    } else if (tidy.duplicateProgress) {
        tile.detail = localized("Comparing files…");
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

} // namespace ambrel
