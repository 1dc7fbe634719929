#pragma once

// Destination: what the main window shows — the home screen, a list of files (recents, a
// category, a smart folder, the downloads of one source, a saved search, a smart collection),
// the downloads screen or one of the tidy screens. Every surface that navigates writes one into
// the model, and a destination carries everything a screen needs to present it without knowing
// its case: a localized title, a symbol name, a tint name, a breadcrumb trail and, where it
// stands for a list of files, the search that yields them.
//
// Symbols are the names the views map to icons ("house", "doc.text"); tints are colour names
// ("blue", "secondary" for the secondary foreground colour, "accent" for the accent colour).
// A plain value, safe on any thread.

#include "app/model/SavedSearch.h"
#include "core/FileCategory.h"
#include "index/tidy/CleanupCard.h"
#include "search/QueryParser.h"
#include "search/SearchQuery.h"
#include "search/ShelfCollection.h"
#include "search/SourceFilter.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace ambrel {

struct Breadcrumb;

class Destination {
public:
    // Declaration order; the position is also the first number fed to the hash.
    enum class Case : std::uint8_t {
        home,
        recents,
        category,
        screenshots,
        largeFiles,
        downloads,
        source,
        saved,
        collection,
        cleanup,
        cleanupCard,
        duplicates,
    };

    // The home screen.
    Destination() = default;

    static Destination home() { return Destination(Case::home); }
    static Destination recents() { return Destination(Case::recents); }
    static Destination category(FileCategory category);
    static Destination screenshots() { return Destination(Case::screenshots); }
    static Destination largeFiles() { return Destination(Case::largeFiles); }
    static Destination downloads() { return Destination(Case::downloads); }
    static Destination source(SourceFilter source);
    static Destination saved(SavedSearch search);
    static Destination collection(ShelfCollection collection);
    static Destination cleanup() { return Destination(Case::cleanup); }
    static Destination cleanupCard(CleanupCard::Kind kind);
    static Destination duplicates() { return Destination(Case::duplicates); }

    Case which() const { return case_; }
    // The payload of each case with one; nothing for every other case.
    std::optional<FileCategory> categoryValue() const;
    std::optional<SourceFilter> sourceValue() const;
    const SavedSearch* savedSearch() const;
    std::optional<ShelfCollection> collectionValue() const;
    std::optional<CleanupCard::Kind> cleanupCardKind() const;

    // The search a list destination stands for: a category, the screenshots, large files of at
    // least 100 MB, the downloads of a source or a smart collection. Nothing for the others,
    // which the load pipeline handles itself. A collection's date windows are read from the
    // parser's calendar and clock; the short form uses the user's calendar and the system clock.
    std::optional<SearchQuery> query() const;
    std::optional<SearchQuery> query(const QueryParser& parser) const;

    QString title() const;
    QString symbol() const;
    QString tint() const;
    // The trail shown before the title in the browser header.
    std::vector<Breadcrumb> breadcrumbs() const;

    // The sidebar sections: home, recents and the six browsable categories; screenshots,
    // large files and downloads; clean-up and duplicates. `all` joins them for the Go menu.
    static const std::vector<Destination>& library();
    static const std::vector<Destination>& smartFolders();
    static const std::vector<Destination>& tidy();
    static const std::vector<Destination>& all();

    // Same case and equal payloads; a saved search by all three of its fields.
    bool operator==(const Destination& other) const;
    std::size_t hash() const;

private:
    using Payload = std::variant<std::monostate, FileCategory, SourceFilter, SavedSearch,
        ShelfCollection, CleanupCard::Kind>;

    // Without a payload nothing is moved in: GCC warns of a moved-from empty variant as read
    // uninitialized.
    explicit Destination(Case which)
        : case_(which)
    {
    }
    Destination(Case which, Payload payload)
        : case_(which)
        , payload_(std::move(payload))
    {
    }

    Case case_ = Case::home;
    Payload payload_;
};

// One step of a breadcrumb trail: plain text without a destination, a link with one.
// QML reads `modelData.title` and `modelData.link` (a click leads somewhere).
struct Breadcrumb {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(bool link READ link CONSTANT)

public:
    QString title;
    std::optional<Destination> destination;

    bool link() const { return destination.has_value(); }

    bool operator==(const Breadcrumb&) const = default;
};

// The tint of a smart collection on its own (the collection folders).
QString collectionTint(ShelfCollection collection);

} // namespace ambrel

template<> struct std::hash<ambrel::Destination> {
    std::size_t operator()(const ambrel::Destination& destination) const
    {
        return destination.hash();
    }
};
