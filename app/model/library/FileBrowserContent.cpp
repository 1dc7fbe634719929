/*
 * Derives the file browser's texts and menu contents from plain inputs: the list filters, whether
 * chips show (search results), the destination, the search text and the query summary. The
 * functions keep no state of their own; only the column table is built once and kept.
 */
#include "app/model/library/FileBrowserContent.h"

#include "app/model/text/DisplayText.h"
#include "search/ByteSize.h"

#include <algorithm>
#include <cctype>

namespace ambrel {

namespace {

// Empty text counts as blank, since all_of over no characters is true.
bool isBlank(const std::string& text)
{
    return std::all_of(
        text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

} // namespace

BrowserEmptyState browserEmptyState(const ListFilter& listFilter, bool hasFromFilter,
    bool showsChips, const std::string& searchText, bool scanning)
{
    using Kind = BrowserEmptyState::Kind;
    // The order of checks sets the priority: filters, then search, then scanning; only the filters
    // state has a button.
    if (!listFilter.isEmpty() || hasFromFilter)
        return {Kind::filters, localized("No files match these filters"),
            localized("Try another date or size, or clear the filters."),
            QStringLiteral("line.3.horizontal.decrease.circle"), localized("Clear Filters")};
    if (showsChips)
        return {Kind::search,
            localizedWithText("No Results for \u201C%@\u201D", QString::fromStdString(searchText)),
            localized("Check the spelling or try a new search."), QStringLiteral("magnifyingglass"),
            {}};
    if (scanning)
        return {Kind::indexing, localized("Indexing\u2026"),
            localized("Files appear here as Ambrel finds them."), QStringLiteral("magnifyingglass"),
            {}};
    return {Kind::nothing, localized("Nothing here yet"), {}, QStringLiteral("tray"), {}};
}

std::optional<FileCategory> browserCategory(
    const std::optional<Destination>& destination, bool showsChips)
{
    // Search results have no category even while a destination is still set.
    if (showsChips || !destination)
        return std::nullopt;
    if (auto category = destination->categoryValue())
        return category;
    // A collection's list takes the category the collection belongs to.
    if (auto collection = destination->collectionValue())
        return collection->category();
    return std::nullopt;
}

QString browserHeadingTitle(const std::optional<Destination>& destination, bool showsChips)
{
    if (showsChips)
        return localized("Files");
    if (destination) {
        if (auto category = destination->categoryValue())
            return allTitle(*category);
    }
    return localized("All Files");
}

QString browserCountText(const QuerySummary& summary, const std::vector<FileRecord>& files,
    std::optional<FileCategory> category)
{
    std::int64_t count = summary.count;
    std::int64_t bytes = summary.bytes;
    // A summary counting nothing falls back to the listed files: three files of 10, 20 and 30
    // bytes give a count of 3 and 60 bytes. With no files, the summary's count stays and the bytes
    // become 0.
    if (summary.count <= 0) {
        if (!files.empty())
            count = static_cast<std::int64_t>(files.size());
        bytes = 0;
        for (const auto& file : files)
            bytes += file.size;
    }
    QStringList parts {fileCountText(count), QString::fromStdString(ByteSize::format(bytes))};
    if (category) {
        // The hint is added only when the category has one for the summary's duration.
        if (auto hint = durationHint(*category, summary.duration))
            parts << *hint;
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

std::vector<ListFilter::SizeRange> sizeChoices(
    const std::optional<SearchQuery>& base, std::optional<ListFilter::SizeRange> selected)
{
    std::vector<ListFilter::SizeRange> choices;
    for (ListFilter::SizeRange range : ListFilter::allSizeRanges()) {
        // With no base query every range is offered, and the selected range always is, so it can
        // be seen and changed back.
        bool offered = !base || range == selected;
        if (!offered) {
            // A range is offered when it overlaps the query's bounds: a range of 100 to 1000 bytes
            // passes for a minimum size of 500, but not for a maximum size of 50. An open upper
            // bound passes any minimum, and a missing lower bound counts as 0.
            const auto lower = ListFilter::minBytes(range).value_or(0);
            const auto upper = ListFilter::maxBytes(range);
            offered = (!base->minSize || !upper || *base->minSize <= *upper)
                && (!base->maxSize || *base->maxSize >= lower);
        }
        if (offered)
            choices.push_back(range);
    }
    return choices;
}

std::vector<FileSort> sortChoices(const std::string& searchText)
{
    std::vector<FileSort> choices;
    for (FileSort sort : FileSort::allCases()) {
        // Every other order is always offered; relevance is dropped for blank text.
        if (sort != FileSort::relevance || !isBlank(searchText))
            choices.push_back(sort);
    }
    return choices;
}

bool showsFromMenu(std::size_t choiceCount, bool hasFromFilter)
{
    // One source with no From filter hides the menu.
    return choiceCount >= 2 || hasFromFilter;
}

QString fromMenuLabel(const std::optional<SourceFilter>& filter)
{
    return filter ? chipTitle(*filter) : localized("From: All");
}

QString dateMenuLabel(std::optional<ListFilter::DateRange> range)
{
    return range ? localizedTitle(*range) : localized("Any Date");
}

QString sizeMenuLabel(std::optional<ListFilter::SizeRange> range)
{
    return range ? localizedTitle(*range) : localized("Any Size");
}

bool showsClearFilters(const ListFilter& listFilter, bool hasFromFilter)
{
    return !listFilter.isEmpty() || hasFromFilter;
}

bool showsSaveSearch(bool showsChips, const SearchQuery& query)
{
    return showsChips && !query.isEmpty();
}

const std::vector<FileListColumn>& fileListColumns()
{
    // Built on the first call and kept, so the titles are localized once, at that call.
    static const std::vector<FileListColumn> columns {
        {QStringLiteral("name"), localized("Name"), 200, 340},
        {QStringLiteral("kind"), localized("Kind"), 80, 130},
        {QStringLiteral("size"), localized("Size"), 60, 80},
        {QStringLiteral("date"), localized("Date"), 90, 120},
        {QStringLiteral("from"), localized("From"), 60, 110},
    };
    return columns;
}

std::vector<double> fileListColumnWidths(double width)
{
    const auto& columns = fileListColumns();
    std::vector<double> widths;
    double others = 0;
    // Starts at 1 to skip Name; the other ideal widths sum to 130 + 80 + 120 + 110 = 440.
    for (std::size_t i = 1; i < columns.size(); ++i) {
        widths.push_back(columns[i].idealWidth);
        others += columns[i].idealWidth;
    }
    // Name takes what is left, at least 200: width 800 gives 360, more than its ideal 340; width
    // 500 gives 200, and the columns then total 640.
    widths.insert(widths.begin(), std::max(columns[0].minimumWidth, width - others));
    return widths;
}

} // namespace ambrel
