/*
 * Turns the model's SidebarInput into the sidebar's sections and works out each row's badge. It
 * then answers two questions the window asks of the built rows: which destination a row id stands
 * for, and which row a keyboard step lands on. A row's id comes from its section prefix and
 * position, or from its saved search's id. So sidebarDestination and sidebarRowAfter work only on
 * sections that sidebarSections returned.
 */
#include "app/model/window/SidebarContent.h"

#include "app/model/text/DisplayText.h"
#include "search/ByteSize.h"

#include <algorithm>

namespace ambrel {

namespace {

QString countBadge(std::int64_t count)
{
    // Zero or negative counts give an empty badge, so none is drawn.
    return count > 0 ? countNumberText(count) : QString();
}

SidebarRow row(QString id, const Destination& destination, const SidebarInput& input)
{
    // With no destination, home fills in for the comparison, but the has_value test still leaves
    // every row unselected.
    const Destination current = input.destination.value_or(Destination::home());
    return {std::move(id), destination, destination.title(), destination.symbol(),
        destination.tint(), sidebarBadge(destination, input),
        input.destination.has_value() && current == destination};
}

SidebarSection section(const char* title, const char* prefix,
    const std::vector<Destination>& destinations, const SidebarInput& input)
{
    // An id is the prefix plus the index in the given list, e.g. the third Library destination is
    // "library.2"; it stays the same only while that list keeps its order.
    SidebarSection made {localized(title), {}};
    for (std::size_t i = 0; i < destinations.size(); ++i)
        made.rows.push_back(
            row(QStringLiteral("%1.%2").arg(QLatin1String(prefix)).arg(i), destinations[i], input));
    return made;
}

} // namespace

QString SidebarRow::savedSearchId() const
{
    const auto search = destination.savedSearch();
    return search ? QString::fromStdString(search->id) : QString();
}

QString sidebarBadge(const Destination& destination, const SidebarInput& input)
{
    switch (destination.which()) {
    case Destination::Case::category:
        // Precondition: a destination of the category case carries a category value, since it is
        // dereferenced here without a check.
        return countBadge(input.stats.bucket(*destination.categoryValue()).count);
    case Destination::Case::screenshots:
        return countBadge(input.stats.screenshots.count);
    case Destination::Case::largeFiles:
        return countBadge(input.stats.largeFiles.count);
    case Destination::Case::downloads:
        return countBadge(input.stats.downloads.count);
    case Destination::Case::cleanup:
        // No report yet and nothing to free both show no badge; otherwise ByteSize formats the
        // byte count.
        if (input.reclaimableBytes && *input.reclaimableBytes > 0)
            return QString::fromStdString(ByteSize::format(*input.reclaimableBytes));
        return {};
    case Destination::Case::duplicates:
        // An extraCopies of 0 also gives no badge, through countBadge.
        return input.extraCopies ? countBadge(*input.extraCopies) : QString();
    case Destination::Case::home:
    case Destination::Case::recents:
    case Destination::Case::source:
    case Destination::Case::saved:
    case Destination::Case::collection:
    case Destination::Case::cleanupCard:
        // These destinations never carry a badge.
        break;
    }
    return {};
}

std::vector<SidebarSection> sidebarSections(const SidebarInput& input)
{
    // The three fixed sections always come first, in this order, whatever their destination lists
    // hold.
    std::vector<SidebarSection> sections {
        section("Library", "library", Destination::library(), input),
        section("Smart Folders", "smart", Destination::smartFolders(), input),
        section("Tidy Up", "tidy", Destination::tidy(), input),
    };
    // Saved Searches appears only when there is at least one; its row ids use the search's id
    // rather than a position.
    if (!input.savedSearches.empty()) {
        SidebarSection saved {localized("Saved Searches"), {}};
        for (const SavedSearch& search : input.savedSearches)
            saved.rows.push_back(row(QStringLiteral("saved.") + QString::fromStdString(search.id),
                Destination::saved(search), input));
        sections.push_back(std::move(saved));
    }
    return sections;
}

std::optional<Destination> sidebarDestination(
    const std::vector<SidebarSection>& sections, const QString& rowId)
{
    // Scans sections and rows in order and returns the first row whose id matches.
    for (const SidebarSection& section : sections) {
        for (const SidebarRow& row : section.rows) {
            if (row.id == rowId)
                return row.destination;
        }
    }
    return std::nullopt;
}

QString sidebarRowAfter(const std::vector<SidebarSection>& sections, int step)
{
    // Flattens all sections into one list so that a step can cross from one section into the next.
    std::vector<const SidebarRow*> rows;
    int highlighted = -1;
    for (const SidebarSection& section : sections) {
        for (const SidebarRow& row : section.rows) {
            // If several rows were selected, the last one counts.
            if (row.selected)
                highlighted = static_cast<int>(rows.size());
            rows.push_back(&row);
        }
    }
    if (rows.empty())
        return {};
    const qint64 last = static_cast<qint64>(rows.size()) - 1;
    // Worked: with 13 rows, highlighted 12 and step +1, clamp(13, 0, 12) gives 12, so the
    // selection stays on the last row. With no highlight, step -1 gives row 12 and step 0 or more
    // gives row 0. The qint64 arithmetic keeps a large step from overflowing int.
    const qint64 at = highlighted < 0 ? (step < 0 ? last : 0)
                                      : std::clamp(qint64(highlighted) + step, qint64(0), last);
    return rows[static_cast<std::size_t>(at)]->id;
}

} // namespace ambrel
