/*
 * Implements the report types' kind names, byte totals, card lookup and hashes. rawValue maps each
 * kind to its name, and kindFromRawValue reads a name back by trying every kind in allKinds, so a
 * new kind needs an entry in both the array and the switch. Card totals add up their items'
 * indexed sizes, and the report total adds up the card totals. Each hash reads only fields that
 * the defaulted equality also compares, and Reason's hash mixes in only the payload its case
 * carries.
 */
#include "index/tidy/CleanupReport.h"

#include "core/Hasher.h"

namespace ambrel {

const std::array<CleanupCard::Kind, 5>& CleanupCard::allKinds()
{
    static constexpr std::array<Kind, 5> kinds {
        Kind::installers, Kind::screenshots, Kind::videos, Kind::downloads, Kind::apps};
    return kinds;
}

std::string_view CleanupCard::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::installers:
        return "installers";
    case Kind::screenshots:
        return "screenshots";
    case Kind::videos:
        return "videos";
    case Kind::downloads:
        return "downloads";
    case Kind::apps:
        return "apps";
    }
    // Reached only for a value outside the enumerators. The empty name it returns matches no kind
    // in kindFromRawValue, since every listed name is non-empty.
    return {};
}

std::optional<CleanupCard::Kind> CleanupCard::kindFromRawValue(std::string_view raw)
{
    // A linear scan over the five kinds, in card order. An unknown name gives none rather than a
    // default kind.
    for (const Kind kind : allKinds()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

std::int64_t CleanupCard::totalBytes() const
{
    std::int64_t bytes = 0;
    // Sizes are the indexed ones, so the total is what the index says would be freed.
    for (const CleanupItem& item : items)
        bytes += item.file.size;
    return bytes;
}

std::int64_t CleanupReport::totalBytes() const
{
    std::int64_t bytes = 0;
    for (const CleanupCard& card : cards)
        bytes += card.totalBytes();
    return bytes;
}

// Returns a copy of the first matching card's items. Because a report never holds an empty card,
// an empty optional means the rule proposed nothing.
std::optional<std::vector<CleanupItem>> CleanupReport::cardItems(CleanupCard::Kind kind) const
{
    for (const CleanupCard& card : cards) {
        if (card.kind == kind)
            return card.items;
    }
    return std::nullopt;
}

} // namespace ambrel

std::size_t std::hash<ambrel::CleanupItem::Reason>::operator()(
    const ambrel::CleanupItem::Reason& reason) const noexcept
{
    using Case = ambrel::CleanupItem::Reason::Case;
    ambrel::Hasher hasher;
    hasher.add(std::uint64_t(reason.kind));
    // installed mixes in the app name, neverOpenedApp mixes in nothing, and each dated case mixes
    // in its date, matching the payloads the Reason contract names.
    if (reason.kind == Case::installed)
        hasher.add(reason.app);
    else if (reason.kind != Case::neverOpenedApp)
        hasher.add(reason.date);
    return hasher.result();
}

std::size_t std::hash<ambrel::CleanupItem>::operator()(
    const ambrel::CleanupItem& item) const noexcept
{
    ambrel::Hasher hasher;
    hasher.add(std::uint64_t(std::hash<ambrel::FileRecord> {}(item.file)));
    hasher.add(std::uint64_t(std::hash<ambrel::CleanupItem::Reason> {}(item.reason)));
    return hasher.result();
}

std::size_t std::hash<ambrel::CleanupCard>::operator()(
    const ambrel::CleanupCard& card) const noexcept
{
    ambrel::Hasher hasher;
    hasher.add(ambrel::CleanupCard::rawValue(card.kind));
    // The item count goes in ahead of the per-item hashes, which are added in the card's item
    // order.
    hasher.add(std::uint64_t(card.items.size()));
    for (const auto& item : card.items)
        hasher.add(std::uint64_t(std::hash<ambrel::CleanupItem> {}(item)));
    return hasher.result();
}
