// What the file browser says: the empty state and why, the count line, the sub-heading, the
// Size and Sort menus' choices, the filter bar's labels and states, the context menu's entries,
// and the list's columns.

#include "app/model/library/FileBrowserContent.h"
#include "app/model/library/FileContextMenuContent.h"

#include <QtTest>

using namespace ambrel;

// Registers the empty state's Kind so that rows can carry it in a data column.
Q_DECLARE_METATYPE(ambrel::BrowserEmptyState::Kind)

namespace {

// Builds a record whose path is made from its size, so each size in a row gives a distinct path.
FileRecord file(std::int64_t size)
{
    FileRecord record;
    record.path = "/lib/" + std::to_string(size);
    record.size = size;
    return record;
}

using Range = ListFilter::SizeRange;

// Turns size ranges into their raw names, so lists of choices compare as plain strings.
QStringList names(const std::vector<Range>& ranges)
{
    QStringList raw;
    for (Range range : ranges)
        raw << QString::fromLatin1(ListFilter::rawValue(range).data());
    return raw;
}

} // namespace

class FileBrowserContentTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Each row sets which of four conditions hold, and then gives the empty state that must
    // result. The conditions are a date range in the filter, a From filter, search chips and a
    // running scan.
    void emptyState_data()
    {
        QTest::addColumn<bool>("dateRange");
        QTest::addColumn<bool>("fromFilter");
        QTest::addColumn<bool>("chips");
        QTest::addColumn<bool>("scanning");
        QTest::addColumn<BrowserEmptyState::Kind>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("action");
        using Kind = BrowserEmptyState::Kind;
        const QString filters = "No files match these filters";
        const QString filtersHelp = "Try another date or size, or clear the filters.";
        // A date range alone gives the filters' state, and its action clears the filters.
        QTest::newRow("date range") << true << false << false << false << Kind::filters << filters
                                    << filtersHelp << "Clear Filters";
        // Only a From filter, during a search: still the filters' state, never the search's.
        QTest::newRow("only From, searching") << false << true << true << true << Kind::filters
                                              << filters << filtersHelp << "Clear Filters";
        // Chips without filters give the search state. It is titled with the typed text in curly
        // quotes and has no action.
        QTest::newRow("search") << false << false << true << false << Kind::search
                                << "No Results for \u201Cquarterly tax\u201D"
                                << "Check the spelling or try a new search."
                                << "";
        // A running scan does not displace the search state, because search outranks indexing.
        QTest::newRow("search while scanning") << false << false << true << true << Kind::search
                                               << "No Results for \u201Cquarterly tax\u201D"
                                               << "Check the spelling or try a new search."
                                               << "";
        // A running scan gives the indexing state only when nothing else holds.
        QTest::newRow("scanning") << false << false << false << true << Kind::indexing
                                  << "Indexing\u2026"
                                  << "Files appear here as Ambrel finds them."
                                  << "";
        // With no filter, search or scan, the state has an empty description and no action.
        QTest::newRow("ready") << false << false << false << false << Kind::nothing
                               << "Nothing here yet"
                               << ""
                               << "";
    }
    void emptyState()
    {
        QFETCH(bool, dateRange);
        QFETCH(bool, fromFilter);
        QFETCH(bool, chips);
        QFETCH(bool, scanning);
        QFETCH(BrowserEmptyState::Kind, kind);
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QString, action);
        ListFilter filter;
        // Only the date field is set here, and the rows without it show that a default ListFilter
        // counts as no filter.
        if (dateRange)
            filter.date = ListFilter::DateRange::pastWeek;
        // The arguments are, in order, the filter, the From flag, the chips flag, the search text
        // and the scan flag.
        const auto state = browserEmptyState(filter, fromFilter, chips, "quarterly tax", scanning);
        QCOMPARE(state.kind, kind);
        QCOMPARE(state.title, title);
        QCOMPARE(state.description, description);
        QCOMPARE(state.actionTitle, action);
        // Every kind must come with some symbol, whatever its texts.
        QVERIFY(!state.symbol.isEmpty());
    }

    // A typed text is shown as typed, quotes and percent signs included.
    void emptySearchKeepsTheText()
    {
        // Chips are on with no filter and no scan, so the search title applies. The %@ stays as
        // typed, and the straight quotes sit inside the curly ones.
        const auto state = browserEmptyState({}, false, true, "50% \"off\" %@", false);
        QCOMPARE(state.title, QString("No Results for \u201C50% \"off\" %@\u201D"));
    }

    void countText_data()
    {
        QTest::addColumn<qint64>("summaryCount");
        QTest::addColumn<qint64>("summaryBytes");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<int>("category"); // -1: none
        QTest::addColumn<QString>("expected");
        // A non-zero summary count wins: the two listed files are ignored, and the line reads the
        // summary's 1,204 files and 3.4 MB.
        QTest::newRow("from the summary")
            << qint64(1204) << qint64(3'400'000) << 0.0 << QList<qint64> {1, 2} << -1
            << "1,204 files \u00B7 3.4 MB";
        // With a zero summary, the listed files are counted and their sizes summed: 1,000,000 +
        // 500,000 gives 1.5 MB.
        QTest::newRow("summary empty, files listed")
            << qint64(0) << qint64(0) << 0.0 << QList<qint64> {1'000'000, 500'000} << -1
            << "2 files \u00B7 1.5 MB";
        QTest::newRow("one file") << qint64(1) << qint64(2'000) << 0.0 << QList<qint64> {2'000}
                                  << -1 << "1 file \u00B7 2 KB";
        // An empty list and an empty summary still give a count line.
        QTest::newRow("nothing") << qint64(0) << qint64(0) << 0.0 << QList<qint64> {} << -1
                                 << "0 files \u00B7 Zero KB";
        // For videos, a duration of 7,200 seconds adds a watching time of "2 hr".
        QTest::newRow("videos to watch")
            << qint64(3) << qint64(9'000'000) << 7200.0 << QList<qint64> {}
            << int(FileCategory::videos) << "3 files \u00B7 9 MB \u00B7 2 hr to watch";
        // The duration is always the summary's, also when the count came from the files.
        QTest::newRow("hint from the summary with files counted")
            << qint64(0) << qint64(0) << 120.0 << QList<qint64> {1'000'000}
            << int(FileCategory::music) << "1 file \u00B7 1 MB \u00B7 2 min to listen";
        // 59 seconds is under a minute, so the hint is left off.
        QTest::newRow("no hint under a minute")
            << qint64(2) << qint64(2'000'000) << 59.0 << QList<qint64> {}
            << int(FileCategory::videos) << "2 files \u00B7 2 MB";
        // Documents get no hint, however long their duration.
        QTest::newRow("no hint for documents")
            << qint64(2) << qint64(2'000'000) << 7200.0 << QList<qint64> {}
            << int(FileCategory::documents) << "2 files \u00B7 2 MB";
    }
    void countText()
    {
        QFETCH(qint64, summaryCount);
        QFETCH(qint64, summaryBytes);
        QFETCH(double, duration);
        QFETCH(QList<qint64>, sizes);
        QFETCH(int, category);
        QFETCH(QString, expected);
        QuerySummary summary;
        summary.count = summaryCount;
        summary.bytes = summaryBytes;
        summary.duration = duration;
        std::vector<FileRecord> files;
        for (qint64 size : sizes)
            files.push_back(file(size));
        std::optional<FileCategory> shown;
        // A negative category in the row means that no category is shown.
        if (category >= 0)
            shown = FileCategory(static_cast<FileCategory::Value>(category));
        QCOMPARE(browserCountText(summary, files, shown), expected);
    }

    void category_data()
    {
        QTest::addColumn<QString>("destination"); // "": none
        QTest::addColumn<bool>("chips");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("heading");
        // A category destination without chips gives that category and the heading "All Videos".
        QTest::newRow("category") << "videos" << false << int(FileCategory::videos) << "All Videos";
        // A collection of videos still yields the videos category, but its heading stays "All
        // Files".
        QTest::newRow("collection of videos")
            << "longVideos" << false << int(FileCategory::videos) << "All Files";
        // Chips override the destination: there is no category, and the heading becomes "Files".
        QTest::newRow("search results") << "videos" << true << -1 << "Files";
        QTest::newRow("recents") << "recents" << false << -1 << "All Files";
        QTest::newRow("no destination") << "" << false << -1 << "All Files";
    }
    void category()
    {
        QFETCH(QString, destination);
        QFETCH(bool, chips);
        QFETCH(int, category);
        QFETCH(QString, heading);
        std::optional<Destination> shown;
        // Maps the row's destination name to a Destination, and an empty name leaves it unset.
        if (destination == "videos")
            shown = Destination::category(FileCategory::videos);
        else if (destination == "longVideos")
            shown = Destination::collection(ShelfCollection::longVideos);
        else if (destination == "recents")
            shown = Destination::recents();
        const auto got = browserCategory(shown, chips);
        // A missing category compares as -1.
        QCOMPARE(got ? int(got->value()) : -1, category);
        QCOMPARE(browserHeadingTitle(shown, chips), heading);
    }

    void sizeChoices_data()
    {
        QTest::addColumn<bool>("hasBase");
        QTest::addColumn<qint64>("minSize"); // -1: none
        QTest::addColumn<qint64>("maxSize");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("expected");
        // The five ranges in their canonical order, which every list of choices below keeps.
        const QStringList all {
            "under1MB", "from1To10MB", "from10To100MB", "from100MBTo1GB", "over1GB"};
        // With no base query, or a base query that sets no size bound, all five ranges are
        // offered.
        QTest::newRow("no base query") << false << qint64(-1) << qint64(-1) << "" << all;
        QTest::newRow("query without sizes") << true << qint64(-1) << qint64(-1) << "" << all;
        // A minimum of 100,000,000 bytes rules out every range that ends at or below 100 MB, which
        // leaves the top two.
        QTest::newRow("large files") << true << qint64(100'000'000) << qint64(-1) << ""
                                     << QStringList {"from100MBTo1GB", "over1GB"};
        // A range already chosen is kept even when the base query excludes it, and it is placed at
        // its canonical position.
        QTest::newRow("large files keep the chosen range")
            << true << qint64(100'000'000) << qint64(-1) << "under1MB"
            << QStringList {"under1MB", "from100MBTo1GB", "over1GB"};
        QTest::newRow("over a gigabyte")
            << true << qint64(1'000'000'000) << qint64(-1) << "" << QStringList {"over1GB"};
        // A maximum of 5,000,000 keeps only the ranges that start below it: under 1 MB, and 1 to
        // 10 MB.
        QTest::newRow("at most 5 MB") << true << qint64(-1) << qint64(5'000'000) << ""
                                      << QStringList {"under1MB", "from1To10MB"};
        // With both bounds at 1,000,000 only 1 to 10 MB is left, so a size of exactly 1 MB falls
        // into that range and not into under 1 MB.
        QTest::newRow("exactly on a bound")
            << true << qint64(1'000'000) << qint64(1'000'000) << "" << QStringList {"from1To10MB"};
    }
    void sizeChoices()
    {
        QFETCH(bool, hasBase);
        QFETCH(qint64, minSize);
        QFETCH(qint64, maxSize);
        QFETCH(QString, selected);
        QFETCH(QStringList, expected);
        std::optional<SearchQuery> base;
        if (hasBase) {
            // The base query starts default-constructed, and only bounds of zero or more are set
            // on it.
            base.emplace();
            if (minSize >= 0)
                base->minSize = minSize;
            if (maxSize >= 0)
                base->maxSize = maxSize;
        }
        // The selected raw name is turned back into a range with ListFilter::sizeRange before the
        // call.
        QCOMPARE(names(ambrel::sizeChoices(base, ListFilter::sizeRange(selected.toStdString()))),
            expected);
    }

    void sortChoices_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("relevance");
        QTest::newRow("no text") << "" << false;
        // Text made only of blanks counts as no text, so relevance is not offered.
        QTest::newRow("blanks") << " \t\n" << false;
        // Surrounding spaces do not hide real text, so relevance is offered.
        QTest::newRow("text") << " tax " << true;
    }
    void sortChoices()
    {
        QFETCH(QString, text);
        QFETCH(bool, relevance);
        const auto choices = ambrel::sortChoices(text.toStdString());
        // Relevance adds a seventh choice to the six that are always present.
        QCOMPARE(choices.size(), relevance ? std::size_t(7) : std::size_t(6));
        // When relevance is offered it comes first, and the kind sort is last either way.
        QCOMPARE(choices.front() == FileSort::relevance, relevance);
        QCOMPARE(choices.back(), FileSort(FileSort::kind));
    }

    void filterBar()
    {
        // With a first argument of 0 or 1, the From menu stays hidden unless the second argument
        // is true. At 2 it is shown.
        QVERIFY(!showsFromMenu(0, false));
        QVERIFY(!showsFromMenu(1, false));
        QVERIFY(showsFromMenu(2, false));
        QVERIFY(showsFromMenu(0, true));
        // With no source filter the label reads "From: All", and a website filter names its host.
        QCOMPARE(fromMenuLabel(std::nullopt), QString("From: All"));
        QCOMPARE(fromMenuLabel(SourceFilter::website("example.com")), QString("From example.com"));
        QCOMPARE(dateMenuLabel(std::nullopt), QString("Any Date"));
        QCOMPARE(sizeMenuLabel(std::nullopt), QString("Any Size"));
        // Clear Filters is hidden for a default filter with a false flag. It is shown when the
        // flag is true or when a size range is set.
        QVERIFY(!showsClearFilters({}, false));
        QVERIFY(showsClearFilters({}, true));
        // The braces give no date range and a size range over 1 GB.
        QVERIFY(showsClearFilters({std::nullopt, Range::over1GB}, false));
        SearchQuery pdfs;
        pdfs.terms = {"tax"};
        // Save Search needs both a true flag and a query with terms, so a default query or a false
        // flag hides it.
        QVERIFY(showsSaveSearch(true, pdfs));
        QVERIFY(!showsSaveSearch(true, SearchQuery()));
        QVERIFY(!showsSaveSearch(false, pdfs));
    }

    void menuEntries_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("copyPaths");
        QTest::addColumn<bool>("enabled");
        // One file takes the singular "Copy Path", while zero files and several files take the
        // plural.
        QTest::newRow("one file") << 1 << "Copy Path" << true;
        QTest::newRow("three files") << 3 << "Copy Paths" << true;
        // With no file, every entry is disabled.
        QTest::newRow("no file") << 0 << "Copy Paths" << false;
    }
    void menuEntries()
    {
        QFETCH(int, count);
        QFETCH(QString, copyPaths);
        QFETCH(bool, enabled);
        QStringList titles;
        for (const auto& entry : fileContextMenuEntries(std::size_t(count))) {
            // A "| " prefix marks each entry that follows a separator, so the whole menu layout
            // compares as one string list.
            titles << (entry.separatorBefore ? "| " : "") + entry.title;
            QCOMPARE(entry.enabled, enabled);
            // Only the move-to-trash entry is marked destructive.
            QCOMPARE(entry.destructive, entry.id == "moveToTrash");
        }
        QCOMPARE(titles,
            (QStringList {"Open", "Quick Look", "Show in File Manager", "| Copy", copyPaths,
                "Copy Text", "| Move to Trash"}));
    }

    void menuPreviewPath_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("cursor");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("expected");
        // The cursor /c is among the files, so it wins over the clicked /b.
        QTest::newRow("the cursor among the files") << QStringList {"/a", "/b", "/c"} << "/c"
                                                    << "/b"
                                                    << "/c";
        // The cursor /z is outside the set, so the clicked file is used instead.
        QTest::newRow("cursor elsewhere: the clicked file")
            << QStringList {"/a", "/b", "/c"} << "/z"
            << "/b"
            << "/b";
        // An empty set gives no path, even though a file was clicked.
        QTest::newRow("no paths") << QStringList {} << "/z"
                                  << "/b"
                                  << "";
    }
    void menuPreviewPath()
    {
        QFETCH(QStringList, paths);
        QFETCH(QString, cursor);
        QFETCH(QString, clicked);
        QFETCH(QString, expected);
        // Turns the row's paths into the std::set of strings that the function takes.
        std::set<std::string> set;
        for (const auto& path : paths)
            set.insert(path.toStdString());
        const auto got = ambrel::menuPreviewPath(set, cursor.toStdString(), clicked.toStdString());
        // A missing path compares as an empty string.
        QCOMPARE(got ? QString::fromStdString(*got) : QString(), expected);
    }

    void listColumns()
    {
        QStringList titles;
        for (const auto& column : fileListColumns())
            titles << column.title;
        QCOMPARE(titles, (QStringList {"Name", "Kind", "Size", "Date", "From"}));
        // The Name column takes the room left and never shrinks below its minimum.
        QCOMPARE(fileListColumnWidths(1000), (std::vector<double> {560, 130, 80, 120, 110}));
        // At 300 the remainder would be negative, so Name holds at its 200 minimum and the columns
        // together run past the width.
        QCOMPARE(fileListColumnWidths(300), (std::vector<double> {200, 130, 80, 120, 110}));
    }
};

// Runs the test class under a QCoreApplication, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(FileBrowserContentTest)
#include "FileBrowserContentTest.moc"
