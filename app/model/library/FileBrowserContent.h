#pragma once
// FileBrowserContent: what the file browser's header, filter bar and empty state say — the
// count line, the sub-heading, the empty state and why, which size ranges and sort orders the
// menus offer, the menus' labels and when the From menu and "Clear Filters" show — and the
// columns of the file list. Search results are told from a destination's list by whether the
// browser has chips.

#include "app/model/Destination.h"
#include "core/FileCategory.h"
#include "core/FileRecord.h"
#include "core/FileSort.h"
#include "index/store/QuerySummary.h"
#include "search/ListFilter.h"
#include "search/SearchQuery.h"
#include "search/SourceFilter.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ambrel {

class QueryParser;

// QML reads `emptyState.title`, `emptyState.symbol`, ...
struct BrowserEmptyState {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString description MEMBER description CONSTANT)
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)
    Q_PROPERTY(QString actionTitle MEMBER actionTitle CONSTANT)

public:
    enum class Kind { filters, search, nothing, indexing };

    Kind kind = Kind::nothing;
    QString title;
    QString description; // empty: none
    QString symbol;
    QString actionTitle; // empty: no button; "Clear Filters" clears the list filters

    bool operator==(const BrowserEmptyState&) const = default;
};

// The first that applies: a date or size range or a From filter is set ("No files match these
// filters", with "Clear Filters"), also during a search; search results ("No Results for
// “text”"); the index scanning ("Indexing…"); otherwise "Nothing here yet".
BrowserEmptyState browserEmptyState(const ListFilter& listFilter, bool hasFromFilter,
    bool showsChips, const std::string& searchText, bool scanning);

// The category of the shown list: none for search results; a category destination's own, a
// collection's category; none for every other destination.
std::optional<FileCategory> browserCategory(
    const std::optional<Destination>& destination, bool showsChips);

// "Files" for search results, "All Images" for the images category, else "All Files".
QString browserHeadingTitle(const std::optional<Destination>& destination, bool showsChips);

// "12 files · 3.4 MB · 1 hr to watch": the summary's count and bytes, or the listed files' when
// the summary counts none; the duration hint of the list's category from the summary.
QString browserCountText(const QuerySummary& summary, const std::vector<FileRecord>& files,
    std::optional<FileCategory> category);

// The size ranges the Size menu offers, in order: those that can hold files of `base` (the
// search while searching, else the destination's own query; none offers all), and always the
// selected one.
std::vector<ListFilter::SizeRange> sizeChoices(
    const std::optional<SearchQuery>& base, std::optional<ListFilter::SizeRange> selected);

// Every sort order; relevance only while the search text holds more than blanks.
std::vector<FileSort> sortChoices(const std::string& searchText);

// The From menu shows with two sources or more, or while a From filter is set (so it can be
// taken off).
bool showsFromMenu(std::size_t choiceCount, bool hasFromFilter);
// "From: All", else the filter's chip title ("From Gmail").
QString fromMenuLabel(const std::optional<SourceFilter>& filter);
QString dateMenuLabel(std::optional<ListFilter::DateRange> range);
QString sizeMenuLabel(std::optional<ListFilter::SizeRange> range);

// "Clear Filters" shows while a date or size range or a From filter is set.
bool showsClearFilters(const ListFilter& listFilter, bool hasFromFilter);

// "Save Search" shows for search results whose parsed query asks for anything.
bool showsSaveSearch(bool showsChips, const SearchQuery& query);

// QML reads `modelData.id` and `modelData.title` of each column.
struct FileListColumn {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)

public:
    QString id; // "name", "kind", "size", "date", "from"
    QString title;
    double minimumWidth = 0;
    double idealWidth = 0;

    bool operator==(const FileListColumn&) const = default;
};

// Name, Kind, Size, Date, From, left to right; none sorts the list.
const std::vector<FileListColumn>& fileListColumns();

// The columns' widths for the list's width: each at its ideal width, the Name column taking
// what is left over (never below its minimum), every column at least its minimum.
std::vector<double> fileListColumnWidths(double width);

} // namespace ambrel
