#pragma once
// SidebarContent: the rows of the main window's sidebar — Library (home, recents and the six
// browsable categories), Smart Folders (screenshots, large files, downloads), Tidy Up (clean-up
// and duplicates) and, only while there are any, Saved Searches — each with its title, symbol,
// tint, badge and whether it is the current destination.
//
// Badges: a category or smart folder shows its number of files from the library statistics
// (none for 0); Clean Up shows the bytes tidying could free once a clean-up report exists and
// that is more than 0; Duplicates the number of extra identical copies once a duplicate report
// exists and that is more than 0 (look-alike photos do not count). A row is highlighted when
// the current destination equals its own; a destination without a row (a clean-up card, a
// download source, a collection) highlights none.

#include "app/model/Destination.h"
#include "app/model/SavedSearch.h"
#include "app/model/TidyState.h"
#include "core/LibraryStats.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ambrel {

// One row as QML reads it: `modelData.title`, `modelData.selected`, ...
struct SidebarRow {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)
    Q_PROPERTY(QString tint MEMBER tint CONSTANT)
    Q_PROPERTY(QString badge MEMBER badge CONSTANT)
    Q_PROPERTY(bool selected MEMBER selected CONSTANT)
    // The id of a saved search's row's search; empty for every other row.
    Q_PROPERTY(QString savedSearchId READ savedSearchId CONSTANT)

public:
    // Stable within the sidebar: "library.2", "tidy.0", "saved.<id>".
    QString id;
    Destination destination;
    QString title;
    QString symbol;
    QString tint;
    QString badge; // empty: none drawn
    bool selected = false;

    QString savedSearchId() const;
    std::string key() const { return id.toStdString(); }
    bool operator==(const SidebarRow&) const = default;
};

struct SidebarSection {
    QString title;
    std::vector<SidebarRow> rows;

    bool operator==(const SidebarSection&) const = default;
};

// What the sidebar reads of the model.
struct SidebarInput {
    std::optional<Destination> destination;
    std::vector<SavedSearch> savedSearches;
    LibraryStats stats;
    // The extra copies in the duplicate report's identical groups, when a report exists. The
    // count, not the report: the sidebar is worked out again on every click, and at a million
    // files a report of tens of thousands of groups took that long to copy.
    std::optional<std::int64_t> extraCopies;
    // The bytes tidying could free; none before the first clean-up report.
    std::optional<std::int64_t> reclaimableBytes;
};

std::vector<SidebarSection> sidebarSections(const SidebarInput& input);

// The badge of one destination's row.
QString sidebarBadge(const Destination& destination, const SidebarInput& input);

// The destination of the row with this id in these sections; none for an unknown id.
std::optional<Destination> sidebarDestination(
    const std::vector<SidebarSection>& sections, const QString& rowId);

// The id of the row `step` rows below (+) or above (-) the highlighted one, across sections,
// held at the first and last rows, as Up, Down, Home and End move the sidebar's selection. With
// no row highlighted a step down starts at the first row and a step up at the last. Empty when
// the sidebar has no rows.
QString sidebarRowAfter(const std::vector<SidebarSection>& sections, int step);

} // namespace ambrel
