/*
 * Describes the places the app can show. A Destination is a case plus an optional payload
 * (category, source, saved search, collection or cleanup card kind); the static factories build
 * it, and typed accessors read it back, returning nothing for other cases. From the case, query
 * builds the SearchQuery the place lists, title, symbol and tint give its label and look,
 * breadcrumbs gives its parent trail, and hash with operator== let it serve as a key. The look
 * tables are indexed by enum value, so their rows must keep each enum's declaration order. The
 * fixed lists are built once and then shared.
 */
#include "app/model/Destination.h"

#include "app/model/text/DisplayText.h"
#include "app/model/text/SourceLook.h"
#include "core/Hasher.h"

#include <array>

namespace ambrel {

namespace {

// A symbol name and a tint name, both pointing at string literals.
struct Look {
    const char* symbol;
    const char* tint;
};

// In FileCategory's declaration order.
constexpr std::array<Look, 7> categoryLooks {{
    {"photo", "blue"},
    {"film", "purple"},
    {"music.note", "pink"},
    {"doc.text", "orange"},
    {"archivebox", "brown"},
    {"square.grid.2x2", "teal"},
    {"doc", "gray"},
}};

// In ShelfCollection's declaration order.
constexpr std::array<Look, 19> collectionLooks {{
    {"camera.viewfinder", "indigo"},
    {"iphone", "orange"},
    {"arrow.down.circle", "green"},
    {"externaldrive", "pink"},
    {"record.circle", "purple"},
    {"iphone", "orange"},
    {"arrow.down.circle", "green"},
    {"timer", "yellow"},
    {"arrow.down.circle", "green"},
    {"timer", "yellow"},
    {"clock.arrow.circlepath", "teal"},
    {"doc.richtext", "red"},
    {"rectangle.on.rectangle", "orange"},
    {"tablecells", "mint"},
    {"arrow.down.circle", "green"},
    {"shippingbox", "brown"},
    {"arrow.down.circle", "green"},
    {"externaldrive", "pink"},
    {"clock.arrow.circlepath", "teal"},
}};

// In CleanupCard::Kind's declaration order.
constexpr std::array<Look, 5> cardLooks {{
    {"shippingbox", "orange"},
    {"camera.viewfinder", "indigo"},
    {"film.stack", "purple"},
    {"arrow.down.circle", "green"},
    {"square.grid.2x2", "teal"},
}};

template<typename Array, typename Index> const Look& lookOf(const Array& table, Index index)
{
    // The index is the enum's value cast to size_t, so row n must belong to value n. For example,
    // category index 6 reads the seventh row, {"doc", "gray"}.
    return table[static_cast<std::size_t>(index)];
}

// The look of the cases without payload (and of a saved search).
Look plainLook(Destination::Case which)
{
    using Case = Destination::Case;
    // Only payload-free cases and saved get a real look here. The payload cases break out to the
    // {"doc", "secondary"} fallback, which symbol and tint never reach because they handle those
    // cases first.
    switch (which) {
    case Case::home:
        return {"house", "secondary"};
    case Case::recents:
        return {"clock", "secondary"};
    case Case::screenshots:
        return {"camera.viewfinder", "indigo"};
    case Case::largeFiles:
        return {"externaldrive", "red"};
    case Case::downloads:
        return {"arrow.down.circle", "green"};
    case Case::cleanup:
        return {"sparkles", "yellow"};
    case Case::duplicates:
        return {"doc.on.doc", "pink"};
    case Case::saved:
        return {"magnifyingglass", "secondary"};
    case Case::category:
    case Case::source:
    case Case::collection:
    case Case::cleanupCard:
        break;
    }
    return {"doc", "secondary"};
}

// This value goes into minSize for the Large Files case.
constexpr std::int64_t largeFileSize = 100'000'000; // bytes

} // namespace

Destination Destination::category(FileCategory category)
{
    // Each case carries a payload of a different type. The accessors below find the payload by
    // type alone, so two cases must never share a payload type.
    return Destination(Case::category, category);
}

Destination Destination::source(SourceFilter source)
{
    return Destination(Case::source, std::move(source));
}

Destination Destination::saved(SavedSearch search)
{
    return Destination(Case::saved, std::move(search));
}

Destination Destination::collection(ShelfCollection collection)
{
    return Destination(Case::collection, collection);
}

Destination Destination::cleanupCard(CleanupCard::Kind kind)
{
    return Destination(Case::cleanupCard, kind);
}

std::optional<FileCategory> Destination::categoryValue() const
{
    if (const auto* value = std::get_if<FileCategory>(&payload_))
        return *value;
    return std::nullopt;
}

std::optional<SourceFilter> Destination::sourceValue() const
{
    if (const auto* value = std::get_if<SourceFilter>(&payload_))
        return *value;
    return std::nullopt;
}

const SavedSearch* Destination::savedSearch() const
{
    // Returns a pointer into this Destination's payload, or null for any other case.
    return std::get_if<SavedSearch>(&payload_);
}

std::optional<ShelfCollection> Destination::collectionValue() const
{
    if (const auto* value = std::get_if<ShelfCollection>(&payload_))
        return *value;
    return std::nullopt;
}

std::optional<CleanupCard::Kind> Destination::cleanupCardKind() const
{
    if (const auto* value = std::get_if<CleanupCard::Kind>(&payload_))
        return *value;
    return std::nullopt;
}

std::optional<SearchQuery> Destination::query() const
{
    // Builds a default QueryParser on every call.
    return query(QueryParser());
}

std::optional<SearchQuery> Destination::query(const QueryParser& parser) const
{
    SearchQuery query;
    // Payload cases dereference their accessor without a check, relying on the factories to set
    // case_ and payload_ together. Each returned query fills one field and leaves the rest
    // default; for example, largeFiles sets only minSize, to 100'000'000. Cases with no query of
    // their own return nullopt.
    switch (case_) {
    case Case::category:
        query.kinds = {FileKind::category(*categoryValue())};
        return query;
    case Case::screenshots:
        query.kinds = {FileKind::screenshot()};
        return query;
    case Case::largeFiles:
        query.minSize = largeFileSize;
        return query;
    case Case::source:
        query.source = sourceValue();
        return query;
    case Case::collection:
        // A collection builds its own query, using the same parser.
        return collectionValue()->query(parser);
    case Case::home:
    case Case::recents:
    case Case::downloads:
    case Case::saved:
    case Case::cleanup:
    case Case::cleanupCard:
    case Case::duplicates:
        break;
    }
    return std::nullopt;
}

QString Destination::title() const
{
    switch (case_) {
    case Case::home:
        return localized("Home");
    case Case::recents:
        return localized("Recents");
    case Case::category:
        return localizedTitle(*categoryValue());
    case Case::screenshots:
        return localized("Screenshots");
    case Case::largeFiles:
        return localized("Large Files");
    case Case::downloads:
        return localized("Downloaded From");
    case Case::source: {
        const SourceFilter& source = std::get<SourceFilter>(payload_);
        // anyDownload, and any kind the inner switch does not return for, reads "All Downloads".
        switch (source.kind) {
        case SourceFilter::Case::known:
            return sourceDisplayName(source.value);
        case SourceFilter::Case::website:
            // A host reads the same in every language.
            return QString::fromStdString(source.value);
        case SourceFilter::Case::anyDownload:
            break;
        }
        return localized("All Downloads");
    }
    case Case::saved:
        // The user's own name for it.
        return QString::fromStdString(savedSearch()->name);
    case Case::collection:
        return localizedTitle(*collectionValue());
    case Case::cleanup:
        return localized("Clean Up");
    case Case::cleanupCard:
        return localizedTitle(*cleanupCardKind());
    case Case::duplicates:
        return localized("Duplicates");
    }
    return {};
}

QString Destination::symbol() const
{
    switch (case_) {
    case Case::category:
        // A category is looked up by categoryValue()->value(), and a collection by its
        // ShelfCollection::Value.
        return QString::fromLatin1(lookOf(categoryLooks, categoryValue()->value()).symbol);
    case Case::source:
        // A source's look comes from sourceSymbol and sourceTint, not from a table here.
        return sourceSymbol(std::get<SourceFilter>(payload_));
    case Case::collection:
        return QString::fromLatin1(
            lookOf(collectionLooks, ShelfCollection::Value(*collectionValue())).symbol);
    case Case::cleanupCard:
        return QString::fromLatin1(lookOf(cardLooks, *cleanupCardKind()).symbol);
    default:
        return QString::fromLatin1(plainLook(case_).symbol);
    }
}

QString Destination::tint() const
{
    switch (case_) {
    case Case::category:
        return QString::fromLatin1(lookOf(categoryLooks, categoryValue()->value()).tint);
    case Case::source:
        return sourceTint(std::get<SourceFilter>(payload_));
    case Case::collection:
        // collectionTint reads the same table row as the collection's symbol.
        return collectionTint(*collectionValue());
    case Case::cleanupCard:
        return QString::fromLatin1(lookOf(cardLooks, *cleanupCardKind()).tint);
    default:
        return QString::fromLatin1(plainLook(case_).tint);
    }
}

std::vector<Breadcrumb> Destination::breadcrumbs() const
{
    // There is at most one crumb. It pairs a parent title with a destination to go to, or with
    // nullopt where the parent is only a heading. A collection's parent is the category its
    // collection reports, titled and linked to that category.
    switch (case_) {
    case Case::recents:
    case Case::category:
        return {{localized("Library"), home()}};
    case Case::screenshots:
    case Case::largeFiles:
        return {{localized("Smart Folders"), std::nullopt}};
    case Case::source:
        return {{localized("Downloaded From"), downloads()}};
    case Case::saved:
        return {{localized("Saved Searches"), std::nullopt}};
    case Case::collection: {
        const FileCategory owner = collectionValue()->category();
        return {{localizedTitle(owner), category(owner)}};
    }
    case Case::home:
    case Case::downloads:
    case Case::cleanup:
    case Case::cleanupCard:
    case Case::duplicates:
        break;
    }
    return {};
}

const std::vector<Destination>& Destination::library()
{
    // Home and Recents come first, then one category per browsable case in browsableCases order.
    // The list is built once, on the first call.
    static const std::vector<Destination> list = [] {
        std::vector<Destination> destinations {home(), recents()};
        for (FileCategory browsable : FileCategory::browsableCases())
            destinations.push_back(category(browsable));
        return destinations;
    }();
    return list;
}

const std::vector<Destination>& Destination::smartFolders()
{
    static const std::vector<Destination> list {screenshots(), largeFiles(), downloads()};
    return list;
}

const std::vector<Destination>& Destination::tidy()
{
    static const std::vector<Destination> list {cleanup(), duplicates()};
    return list;
}

const std::vector<Destination>& Destination::all()
{
    static const std::vector<Destination> list = [] {
        // The order is library, then smart folders, then tidy. Sources, saved searches,
        // collections and cleanup cards never appear in this list.
        std::vector<Destination> destinations = library();
        destinations.insert(destinations.end(), smartFolders().begin(), smartFolders().end());
        destinations.insert(destinations.end(), tidy().begin(), tidy().end());
        return destinations;
    }();
    return list;
}

bool Destination::operator==(const Destination& other) const
{
    return case_ == other.case_ && payload_ == other.payload_;
}

std::size_t Destination::hash() const
{
    Hasher hasher;
    // The case goes in first, so payload-free cases still hash apart. Payload fields are added
    // after it.
    hasher.add(static_cast<std::uint64_t>(case_));
    switch (case_) {
    case Case::category:
        hasher.add(categoryValue()->rawValue());
        break;
    case Case::source:
        hasher.add(static_cast<std::uint64_t>(std::get<SourceFilter>(payload_).hash()));
        break;
    case Case::saved: {
        const SavedSearch& search = *savedSearch();
        // A saved search adds its id, name and text.
        hasher.add(search.id);
        hasher.add(search.name);
        hasher.add(search.text);
        break;
    }
    case Case::collection:
        hasher.add(collectionValue()->rawValue());
        break;
    case Case::cleanupCard:
        hasher.add(static_cast<std::uint64_t>(*cleanupCardKind()));
        break;
    default:
        break;
    }
    return hasher.result();
}

QString collectionTint(ShelfCollection collection)
{
    // Collection index 13 reads the fourteenth row, so its tint is "mint".
    return QString::fromLatin1(lookOf(collectionLooks, ShelfCollection::Value(collection)).tint);
}

} // namespace ambrel
