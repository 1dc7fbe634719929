/*
 * Turns library statistics and a clean-up report into the home screen's values as plain functions:
 * the totals text, one tile per browsable category, the optional banner with at most
 * cleanupChipLimit chips, and the fixed list of shelves.
 */
#include "app/model/library/HomeContent.h"

#include "app/model/text/DisplayText.h"
#include "search/ByteSize.h"

#include <algorithm>

namespace ambrel {

namespace {

QString bytesText(std::int64_t bytes)
{
    return QString::fromStdString(ByteSize::format(bytes));
}

} // namespace

QString libraryTotalsText(const LibraryStats& stats)
{
    const LibraryStats::Bucket total = stats.total();
    // The placeholders are filled in order: the file count first, then the byte size.
    return localizedWithTexts(
        "%@ · %@ in your folders", {fileCountText(total.count), bytesText(total.bytes)});
}

std::vector<ScreenTile> categoryTiles(const LibraryStats& stats)
{
    std::vector<ScreenTile> tiles;
    // The tiles follow browsableCases' order; each one's caption is left empty.
    for (FileCategory category : FileCategory::browsableCases()) {
        const LibraryStats::Bucket bucket = stats.bucket(category);
        const Destination destination = Destination::category(category);
        tiles.push_back({localizedTitle(category), destination.symbol(), destination.tint(),
            countNumberText(bucket.count) + QStringLiteral(" · ") + bytesText(bucket.bytes), {},
            destination});
    }
    return tiles;
}

std::optional<CleanupBannerContent> cleanupBanner(const std::optional<CleanupReport>& report)
{
    // No banner is made when there is no report or when its total is zero or less.
    if (!report || report->totalBytes() <= 0)
        return std::nullopt;
    std::vector<const CleanupCard*> cards;
    for (const auto& card : report->cards)
        cards.push_back(&card);
    // Sorts pointers rather than copies of the cards. stable_sort keeps ties in report order:
    // sizes 5, 9, 5 become 9, then the first 5, then the second.
    std::stable_sort(cards.begin(), cards.end(), [](const CleanupCard* a, const CleanupCard* b) {
        return a->totalBytes() > b->totalBytes();
    });
    CleanupBannerContent banner {localized("Clean Up"),
        localizedWithText("You could free up %@", bytesText(report->totalBytes())),
        localized("Review"), Destination::cleanup(), {}};
    // At most cleanupChipLimit chips; a report with fewer cards gives fewer chips.
    for (std::size_t i = 0; i < cards.size() && i < cleanupChipLimit; ++i) {
        const Destination destination = Destination::cleanupCard(cards[i]->kind);
        banner.chips.push_back(
            {cards[i]->kind, localizedTitle(cards[i]->kind), destination.symbol(),
                destination.tint(), bytesText(cards[i]->totalBytes()), destination});
    }
    return banner;
}

std::vector<HomeShelf> homeShelves()
{
    // showAll indexes into this fixed order.
    return {
        {localized("Recent"), Destination::recents()},
        {localized("Recently Downloaded"), Destination::downloads()},
        {localized("Screenshots"), Destination::screenshots()},
    };
}

} // namespace ambrel
