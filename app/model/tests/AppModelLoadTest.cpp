// The search and load pipeline over a real index: what each destination loads, the limits, the
// sort switches of a search, the list filters and From choices, supersession of loads, the
// pending selection, a store that fails on every call, and that no store query runs on the
// main thread.

#include "app/model/AppModel.h"
#include "app/model/tests/ListModelCheck.h"
#include "app/model/tests/ModelFixture.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QThread>

#include <algorithm>
#include <atomic>

#include <sqlite3.h>

using namespace ambrel;
using namespace ambrel::test;

namespace {

using Paths = std::vector<std::string>;

// Statements run by connections opened after the trace was installed, counted by thread.
std::atomic<bool> tracing {false};
// Atomic because the trace callback runs on whichever thread steps a statement, main or worker.
std::atomic<int> mainThreadStatements {0};
std::atomic<int> workerStatements {0};
// Set in initTestCase; the callback compares each statement's thread against it.
QThread* mainThread = nullptr;

// The sqlite3_trace_v2 callback; with SQLITE_TRACE_STMT it fires as each statement starts, and the
// counters move only while tracing is on.
int countStatement(unsigned, void*, void*, void*)
{
    if (tracing)
        ++(QThread::currentThread() == mainThread ? mainThreadStatements : workerStatements);
    return 0;
}

// Registered as an auto-extension in initTestCase before the shared library is built, so SQLite
// runs it on each new connection and the fixture's connections carry the trace.
int traceConnection(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &countStatement, nullptr);
    return SQLITE_OK;
}

// Turns names relative to the library into its absolute paths, keeping their order, since the
// expected lists are compared in order.
Paths under(const TemporaryLibrary& library, std::initializer_list<const char*> relative)
{
    Paths paths;
    for (const char* item : relative)
        paths.push_back(library.path(item));
    return paths;
}

std::vector<std::string> sources(const std::vector<SourceCount>& counts)
{
    std::vector<std::string> names;
    for (const auto& count : counts)
        names.push_back(count.source + (count.host ? "@" + *count.host : std::string()));
    return names;
}

std::vector<std::string> collectionNames(const std::vector<CollectionSummary>& collections)
{
    std::vector<std::string> names;
    for (const auto& collection : collections)
        names.emplace_back(collection.collection.rawValue());
    return names;
}

} // namespace

// Lets the destination column of the data rows carry Destination values.
Q_DECLARE_METATYPE(ambrel::Destination)

class AppModelLoadTest : public QObject {
    Q_OBJECT

private:
    // Built once in initTestCase and shared by the tests; those that need other contents, such as
    // listsAreCapped and storeFailingOnEveryCallGivesEmptyLists, build a TemporaryLibrary of their
    // own.
    std::unique_ptr<TemporaryLibrary> library;

    // Types a text and lets the debounced search and its loads run.
    static void search(AppModel& model, ModelEnvironment& environment, const std::string& text)
    {
        model.setSearchText(text);
        // Advancing the scheduler by exactly searchDebounce lets the debounced search fire before
        // the jobs settle.
        environment.scheduler->advance(AppModel::searchDebounce);
        QVERIFY(environment.jobs->settle());
    }

private slots:
    void initTestCase()
    {
        mainThread = QThread::currentThread();
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&traceConnection));
        library = std::make_unique<TemporaryLibrary>();
    }

    // reload fills the home shelves but no file list: files stay empty and the summary default,
    // while all 13 indexed files fill the recent shelf, newest first, matching the stats total and
    // the home recent list's row count.
    void homeScreenFillsShelvesAndNoFiles()
    {
        ModelEnvironment environment;
        auto model = checkFileLists(library->model(environment));
        model->reload();
        QVERIFY(environment.jobs->settle());

        const auto& home = model->home();
        QCOMPARE(pathsOf(home.downloads),
            under(*library,
                {"Downloads/report.pdf", "Downloads/photo.jpg", "Downloads/song.mp3",
                    "Downloads/setup.zip"}));
        QCOMPARE(pathsOf(home.screenshots),
            under(*library, {"Pictures/Screenshot from 2023-11-01.png"}));
        QCOMPARE(home.recents.size(), std::size_t(13));
        QCOMPARE(home.recents.front().path, library->path("Downloads/report.pdf"));
        QVERIFY(model->files().empty());
        QCOMPARE(model->listSummary(), QuerySummary {});
        QCOMPARE(model->stats().total().count, std::int64_t(13));
        QCOMPARE(pathsOf(model->recentDownloads()),
            under(*library,
                {"Downloads/report.pdf", "Downloads/photo.jpg", "Downloads/song.mp3",
                    "Downloads/setup.zip"}));
        QCOMPARE(model->homeRecentList()->count(), 13);
    }

    // Each row gives a destination with the files it must list, in order, the collection names it
    // offers and its From choices as spelled by sources().
    void destinationLoads_data()
    {
        QTest::addColumn<Destination>("destination");
        QTest::addColumn<Paths>("files");
        QTest::addColumn<std::vector<std::string>>("collections");
        QTest::addColumn<std::vector<std::string>>("fromChoices");

        const auto& l = *library;
        QTest::newRow("recents")
            << Destination::recents()
            << under(l,
                   {"Downloads/report.pdf", "Downloads/photo.jpg", "Downloads/song.mp3",
                       "Downloads/setup.zip", "Documents/budget.pdf", "Documents/notes.txt",
                       "Documents/plan.docx", "Pictures/Screenshot from 2023-11-01.png",
                       "Pictures/holiday.jpg", "Pictures/panorama.png", "Videos/clip.mp4",
                       "Music/track.mp3", "Documents/old-report.pdf"})
            << std::vector<std::string> {} << std::vector<std::string> {"web", "slack", "gmail"};
        QTest::newRow("images") << Destination::category(FileCategory::images)
                                << under(l,
                                       {"Downloads/photo.jpg",
                                           "Pictures/Screenshot from 2023-11-01.png",
                                           "Pictures/holiday.jpg", "Pictures/panorama.png"})
                                << std::vector<std::string> {"screenshots", "downloadedImages",
                                       "largeImages"}
                                << std::vector<std::string> {"web"};
        QTest::newRow("screenshots")
            << Destination::screenshots() << under(l, {"Pictures/Screenshot from 2023-11-01.png"})
            << std::vector<std::string> {} << std::vector<std::string> {};
        QTest::newRow("large files")
            << Destination::largeFiles() << under(l, {"Downloads/setup.zip", "Videos/clip.mp4"})
            << std::vector<std::string> {} << std::vector<std::string> {"slack"};
        QTest::newRow("gmail") << Destination::source(SourceFilter::known("gmail"))
                               << under(l, {"Downloads/report.pdf"}) << std::vector<std::string> {}
                               << std::vector<std::string> {"gmail"};
        // A website source lists each host as a choice of its own.
        QTest::newRow("any website, by host")
            << Destination::source(SourceFilter::known("web"))
            << under(l, {"Downloads/photo.jpg", "Downloads/song.mp3"})
            << std::vector<std::string> {}
            << std::vector<std::string> {"web@music.example.org", "web@example.com"};
        QTest::newRow("pdf collection")
            << Destination::collection(ShelfCollection::pdfs)
            << under(
                   l, {"Downloads/report.pdf", "Documents/budget.pdf", "Documents/old-report.pdf"})
            << std::vector<std::string> {} << std::vector<std::string> {"gmail"};
        QTest::newRow("saved search")
            << Destination::saved(
                   SavedSearch {"3F2504E0-4F89-11D3-9A0C-0305E82C3301", "Reports", "report"})
            << under(l, {"Downloads/report.pdf", "Documents/old-report.pdf"})
            << std::vector<std::string> {} << std::vector<std::string> {"gmail"};
        // A saved query of the word the alone lists nothing and offers neither collections nor
        // choices.
        QTest::newRow("saved search of no words")
            << Destination::saved(
                   SavedSearch {"3F2504E0-4F89-11D3-9A0C-0305E82C3302", "Empty", "the"})
            << Paths {} << std::vector<std::string> {} << std::vector<std::string> {};
        QTest::newRow("clean-up") << Destination::cleanup() << Paths {}
                                  << std::vector<std::string> {} << std::vector<std::string> {};
        QTest::newRow("duplicates") << Destination::duplicates() << Paths {}
                                    << std::vector<std::string> {} << std::vector<std::string> {};
    }

    void destinationLoads()
    {
        QFETCH(Destination, destination);
        QFETCH(Paths, files);
        QFETCH(std::vector<std::string>, collections);
        QFETCH(std::vector<std::string>, fromChoices);

        ModelEnvironment environment;
        auto model = checkFileLists(library->model(environment));
        model->setDestination(destination);
        QVERIFY(environment.jobs->settle());

        QCOMPARE(pathsOf(model->files()), files);
        QCOMPARE(collectionNames(model->collections()), collections);
        QCOMPARE(sources(model->fromChoices()), fromChoices);
        // No list filter: the shown count is the list's own count.
        QCOMPARE(model->shownCount(), model->listSummary().count);
        QCOMPARE(model->listSummary().count, static_cast<std::int64_t>(files.size()));
        QCOMPARE(model->fileList()->count(), static_cast<int>(files.size()));
        // Loads of other screens leave the home shelves as they were: empty here.
        QVERIFY(model->home().recents.empty());
    }

    // The downloads screen lists the four downloads and, apart from them, the source tiles: three
    // tiles while distinctSourceCount gives 4.
    void downloadsScreenListsSourcesAndNewestDownloads()
    {
        ModelEnvironment environment;
        auto model = checkFileLists(library->model(environment));
        model->setDestination(Destination::downloads());
        QVERIFY(environment.jobs->settle());

        QCOMPARE(pathsOf(model->files()),
            under(*library,
                {"Downloads/report.pdf", "Downloads/photo.jpg", "Downloads/song.mp3",
                    "Downloads/setup.zip"}));
        QCOMPARE(sources(model->downloadSources()),
            (std::vector<std::string> {"web", "slack", "gmail"}));
        QCOMPARE(model->distinctSourceCount(), std::int64_t(4));

        // Another screen keeps the tiles.
        model->setDestination(Destination::recents());
        QVERIFY(environment.jobs->settle());
        QCOMPARE(model->downloadSources().size(), std::size_t(3));
    }

    // The images destination is left for a search, which finds files of any category and switches
    // the sort to relevance; the found paths are sorted before comparing so the test does not rest
    // on the ranking.
    void searchCoversTheWholeIndexAndSwitchesSort()
    {
        ModelEnvironment environment;
        auto model = checkFileLists(library->model(environment));
        model->setDestination(Destination::category(FileCategory::images));
        QVERIFY(environment.jobs->settle());

        search(*model, environment, "report");
        QCOMPARE(model->sort(), FileSort(FileSort::relevance));
        auto found = pathsOf(model->files());
        std::sort(found.begin(), found.end());
        QCOMPARE(found, under(*library, {"Documents/old-report.pdf", "Downloads/report.pdf"}));
        QVERIFY(model->collections().empty());

        // Clearing the field goes back to newest first and to the destination's list.
        search(*model, environment, "");
        // After clearing, the images list of four files and its three collections come back.
        QCOMPARE(model->sort(), FileSort(FileSort::newest));
        QCOMPARE(model->files().size(), std::size_t(4));
        QCOMPARE(model->collections().size(), std::size_t(3));
    }

    // Only newest turns into relevance while searching, and largest stays largest throughout;
    // clearing the field gives newest back from relevance even when relevance was chosen before
    // the search.
    void sortSwitch_data()
    {
        QTest::addColumn<FileSort>("before");
        QTest::addColumn<FileSort>("searching");
        QTest::addColumn<FileSort>("cleared");
        QTest::newRow("newest") << FileSort(FileSort::newest) << FileSort(FileSort::relevance)
                                << FileSort(FileSort::newest);
        QTest::newRow("largest") << FileSort(FileSort::largest) << FileSort(FileSort::largest)
                                 << FileSort(FileSort::largest);
        QTest::newRow("relevance") << FileSort(FileSort::relevance) << FileSort(FileSort::relevance)
                                   << FileSort(FileSort::newest);
    }

    void sortSwitch()
    {
        QFETCH(FileSort, before);
        QFETCH(FileSort, searching);
        QFETCH(FileSort, cleared);
        ModelEnvironment environment;
        auto model = checkFileLists(library->model(environment));
        model->setSort(before);
        search(*model, environment, "pdf");
        QCOMPARE(model->sort(), searching);
        search(*model, environment, "");
        QCOMPARE(model->sort(), cleared);
    }

    // Relevance stays the chosen sort with no search, yet the documents list newest first:
    // report.pdf at the top and old-report.pdf at the bottom.
    void relevanceWithoutSearchListsNewestFirst()
    {
        ModelEnvironment environment;
        auto model = checkFileLists(library->model(environment));
        model->setDestination(Destination::category(FileCategory::documents));
        model->setSort(FileSort::relevance);
        QVERIFY(environment.jobs->settle());
        QCOMPARE(model->sort(), FileSort(FileSort::relevance));
        QCOMPARE(model->files().front().path, library->path("Downloads/report.pdf"));
        QCOMPARE(model->files().back().path, library->path("Documents/old-report.pdf"));
    }

    // Three keystrokes 0.1 apart each restart the pause, so after the third and a further 0.1
    // nothing is parsed or loaded; 0.02 more brings the quiet time since the last keystroke to
    // 0.12 and the query is parsed once, so the debounce lies above 0.1 and at most 0.12 in the
    // scheduler's units.
    void typingParsesAndLoadsOnceAfterThePause()
    {
        ModelEnvironment environment;
        auto model = checkFileLists(library->model(environment));
        QSignalSpy queries(model.get(), &AppModel::queryChanged);
        for (const char* text : {"p", "pd", "pdf"}) {
            model->setSearchText(text);
            environment.scheduler->advance(0.1);
        }
        QCOMPARE(queries.count(), 0);
        // No load ran during the typing; after the pause exactly one does.
        QCOMPARE(environment.jobs->count(), 0);
        environment.scheduler->advance(0.02);
        QCOMPARE(queries.count(), 1);
        // The query equals what the model's own parser makes of the last text.
        QCOMPARE(model->query(), model->parser().parse("pdf"));
        QVERIFY(environment.jobs->settle());
        // The sort switch and the search's own reload make one load, of the whole change.
        QCOMPARE(environment.jobs->count(), 1);
        QCOMPARE(model->files().size(), std::size_t(3));
    }

    // From typing to the first load that started after the pause: a load that lands while the
    // pause runs holds the old query's files and leaves the search pending.
    void searchIsPendingUntilItsResultsLand()
    {
        // With jobs held, typing marks the search pending at once. The reload queues a load of the
        // old query as held job 0; running it lands the old files and the search stays pending.
        // Only after the debounce does held job 1, the search's own load, appear, and its landing
        // clears pending; the spy sees two changes, on and off.
        ModelEnvironment environment;
        auto model = checkFileLists(library->model(environment));
        QVERIFY(!model->searchPending());
        QSignalSpy pending(model.get(), &AppModel::searchPendingChanged);
        environment.jobs->hold(true);
        model->setSearchText("pdf");
        QVERIFY(model->searchPending());
        model->reload();
        QCOMPARE(environment.jobs->heldCount(), 1);
        environment.jobs->runHeld(0);
        QCoreApplication::sendPostedEvents();
        QVERIFY(model->searchPending());

        environment.scheduler->advance(AppModel::searchDebounce);
        QVERIFY(model->searchPending());
        QCOMPARE(environment.jobs->heldCount(), 2);
        environment.jobs->runHeld(1);
        QCoreApplication::sendPostedEvents();
        QVERIFY(!model->searchPending());
        QCOMPARE(model->files().size(), std::size_t(3));
        QCOMPARE(pending.count(), 2);
    }

    // !!! counts as a search of no words: the list, its summary and the From choices empty, while
    // recent downloads, stats, the home shelves and the download tiles keep what the earlier loads
    // gave.
    void searchOfNoWordsEmptiesTheListButRefreshesTheRest()
    {
        ModelEnvironment environment;
        auto model = checkFileLists(library->model(environment));
        model->reload();
        QVERIFY(environment.jobs->settle());
        model->setDestination(Destination::downloads());
        QVERIFY(environment.jobs->settle());
        const HomeShelves home = model->home();
        const auto tiles = model->downloadSources();

        search(*model, environment, "!!!");
        QVERIFY(model->isSearching());
        QVERIFY(model->files().empty());
        QCOMPARE(model->listSummary(), QuerySummary {});
        QVERIFY(model->fromChoices().empty());
        QCOMPARE(model->recentDownloads().size(), std::size_t(4));
        QCOMPARE(model->stats().total().count, std::int64_t(13));
        QCOMPARE(model->home(), home);
        QCOMPARE(model->downloadSources(), tiles);

        // Spaces only are no search: the destination's own list comes back.
        search(*model, environment, "   ");
        QVERIFY(!model->isSearching());
        QCOMPARE(model->files().size(), std::size_t(4));
    }

    // Setting a From filter clears the selection at once, before any load; afterwards the list
    // holds the one file from example.com, while the From choices and the list count of 13 still
    // describe the unfiltered recents and only the shown count drops to 1.
    void fromFilterKeepsTheChoicesOfTheUnfilteredList()
    {
        ModelEnvironment environment;
        auto model = checkFileLists(library->model(environment));
        model->setDestination(Destination::recents());
        QVERIFY(environment.jobs->settle());
        const auto choices = model->fromChoices();

        model->setSelection({library->path("Documents/notes.txt")});
        model->setFromFilter(SourceFilter::website("example.com"));
        QVERIFY(model->selection().empty());
        QVERIFY(environment.jobs->settle());
        QCOMPARE(pathsOf(model->files()), under(*library, {"Downloads/photo.jpg"}));
        QCOMPARE(model->fromChoices(), choices);
        QCOMPARE(model->shownCount(), std::int64_t(1));
        QCOMPARE(model->listSummary().count, std::int64_t(13));
    }

    // A past-week, under-1MB filter leaves five of the 13 recents: shownCount counts the filtered
    // list, listSummary the whole one.
    void listFilterNarrowsAndCountsApart()
    {
        ModelEnvironment environment;
        auto model = checkFileLists(library->model(environment));
        model->setDestination(Destination::recents());
        ListFilter filter;
        filter.date = ListFilter::DateRange::pastWeek;
        filter.size = ListFilter::SizeRange::under1MB;
        model->setListFilter(filter);
        QVERIFY(environment.jobs->settle());
        QCOMPARE(pathsOf(model->files()),
            under(*library,
                {"Downloads/report.pdf", "Downloads/photo.jpg", "Documents/budget.pdf",
                    "Documents/notes.txt", "Documents/plan.docx"}));
        QCOMPARE(model->shownCount(), std::int64_t(5));
        QCOMPARE(model->listSummary().count, std::int64_t(13));
    }

    // 2100 text documents join the library's five documents, 2105 in all; the first 30 carry a
    // source so the From choices have something to count.
    void listsAreCapped()
    {
        ModelEnvironment environment;
        TemporaryLibrary big;
        std::vector<FileRecord> extra;
        for (int i = 0; i < 2100; ++i) {
            FileRecord record;
            record.path = big.home + "/Documents/many/memo" + std::to_string(i) + ".txt";
            record.name = "memo" + std::to_string(i) + ".txt";
            record.fileExtension = "txt";
            record.category = FileCategory::documents;
            record.size = 10;
            // Each record is about 1000 days old and i units newer than the one before, so no two
            // share a time.
            record.modifiedAt = TemporaryLibrary::now - 1000 * TemporaryLibrary::day + i;
            if (i < 30)
                record.source = "gmail";
            extra.push_back(record);
        }
        big.store->upsert(extra);
        auto model = checkFileLists(big.model(environment));

        model->setDestination(Destination::category(FileCategory::documents));
        QVERIFY(environment.jobs->settle());
        // The list stops at fileLimit, yet the summary and shown count report all 2105.
        QCOMPARE(model->files().size(), std::size_t(LoadRequest::fileLimit));
        QCOMPARE(model->listSummary().count, std::int64_t(2105));
        QCOMPARE(model->shownCount(), std::int64_t(2105));

        model->setDestination(Destination::recents());
        QVERIFY(environment.jobs->settle());
        // Without a search the recents stop at recentsLimit, not fileLimit.
        QCOMPARE(model->files().size(), std::size_t(LoadRequest::recentsLimit));

        // A search of the recents is a search: it lists up to the general cap.
        search(*model, environment, "memo");
        QCOMPARE(model->files().size(), std::size_t(LoadRequest::fileLimit));

        model->setDestination(Destination::downloads());
        QVERIFY(environment.jobs->settle());
        // Each screen has its own cap: downloads use downloadsScreenLimit and both home shelves
        // shelfLimit.
        QCOMPARE(model->files().size(), std::size_t(LoadRequest::downloadsScreenLimit));

        model->setDestination(Destination::home());
        QVERIFY(environment.jobs->settle());
        QCOMPARE(model->home().recents.size(), std::size_t(LoadRequest::shelfLimit));
        QCOMPARE(model->home().downloads.size(), std::size_t(LoadRequest::shelfLimit));
    }

    void onlyTheNewestReloadIsApplied_data()
    {
        QTest::addColumn<bool>("olderFinishesLast");
        QTest::newRow("older finishes last") << true;
        QTest::newRow("older finishes first") << false;
    }

    // Two destination changes queue two held loads; whichever runs last, only the newer,
    // largeFiles, is applied and filesChanged fires once, so the older load is dropped rather than
    // briefly shown.
    void onlyTheNewestReloadIsApplied()
    {
        QFETCH(bool, olderFinishesLast);
        ModelEnvironment environment;
        auto model = checkFileLists(library->model(environment));
        environment.jobs->hold(true);
        model->setDestination(Destination::screenshots());
        model->setDestination(Destination::largeFiles());
        QCOMPARE(environment.jobs->heldCount(), 2);
        QSignalSpy files(model.get(), &AppModel::filesChanged);

        environment.jobs->runHeld(olderFinishesLast ? 1 : 0);
        environment.jobs->runHeld(olderFinishesLast ? 0 : 1);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(
            pathsOf(model->files()), under(*library, {"Downloads/setup.zip", "Videos/clip.mp4"}));
        QCOMPARE(files.count(), 1);
    }

    // A pending path waits through a load that lacks it: screenshots leave it pending and nothing
    // selected. The documents load holds it, so it becomes the selection and the pending path
    // clears; its row is found by matching the store's record against files(), and the list model
    // reports that row selected.
    void pendingSelectionWaitsForALoadThatHoldsItsPath()
    {
        ModelEnvironment environment;
        auto model = checkFileLists(library->model(environment));
        const std::string notes = library->path("Documents/notes.txt");
        model->setPendingSelection(notes);
        model->setDestination(Destination::screenshots());
        QVERIFY(environment.jobs->settle());
        QCOMPARE(model->pendingSelection(), std::optional(notes));
        QVERIFY(model->selection().empty());

        QSignalSpy rows(model->fileList(), &QAbstractItemModel::dataChanged);
        model->setDestination(Destination::category(FileCategory::documents));
        QVERIFY(environment.jobs->settle());
        QCOMPARE(model->selection(), std::set<std::string> {notes});
        QVERIFY(!model->pendingSelection());
        const int row = static_cast<int>(
            std::find(model->files().begin(), model->files().end(), *library->store->record(notes))
            - model->files().begin());
        QVERIFY(model->fileList()
                    ->data(model->fileList()->index(row), FileListModel::SelectedRole)
                    .toBool());
    }

    // A reveal clears the search field and navigates: the load of the destination selects the
    // file, and the debounced search that clearing the field scheduled must not take that
    // selection away when it runs.
    void revealFromASearchKeepsTheRevealedFileSelected()
    {
        ModelEnvironment environment;
        auto model = checkFileLists(library->model(environment));
        search(*model, environment, "holiday");
        const std::string notes = library->path("Documents/notes.txt");

        model->setPendingSelection(notes);
        model->setSearchText("");
        model->setDestination(Destination::category(FileCategory::documents));
        QVERIFY(environment.jobs->settle());
        QCOMPARE(model->selection(), std::set<std::string> {notes});

        // Running the debounced search that clearing scheduled keeps the selection and lists the
        // five documents.
        environment.scheduler->advance(AppModel::searchDebounce);
        QVERIFY(environment.jobs->settle());
        QCOMPARE(model->selection(), std::set<std::string> {notes});
        QVERIFY(!model->pendingSelection());
        QCOMPARE(model->files().size(), std::size_t(5));
    }

    // The configuration has only the Documents root and std::nullopt as its third argument; recent
    // downloads come back empty, yet the home downloads shelf still fills.
    void noDownloadsFolderMeansNoRecentDownloads()
    {
        ModelEnvironment environment;
        const IndexConfiguration withoutDownloads({library->home + "/Documents"},
            IndexConfiguration::defaultExcludedFolderNames(), std::nullopt);
        // The model is built directly from the shared store rather than through makeDefault.
        AppModel model(library->store, withoutDownloads, false, environment.make());
        checkFileLists(model);
        model.reload();
        QVERIFY(environment.jobs->settle());
        QVERIFY(model.recentDownloads().empty());
        QVERIFY(!model.home().downloads.empty());
    }

    // Dropping the three tables makes every store query fail: each destination, the download tiles
    // and a later search all end with empty lists, empty stats and zero counts rather than an
    // error.
    void storeFailingOnEveryCallGivesEmptyLists()
    {
        TemporaryLibrary broken;
        broken.store->pool().write([](DatabaseConnection& db) {
            db.executeScript("DROP TABLE file_fts; DROP TABLE fileTally; DROP TABLE file;");
        });
        ModelEnvironment environment;
        auto model = checkFileLists(broken.model(environment));
        for (const auto& destination : {Destination::home(), Destination::downloads(),
                 Destination::category(FileCategory::images), Destination::recents()}) {
            model->setDestination(destination);
            QVERIFY(environment.jobs->settle());
            QVERIFY(model->files().empty());
            // LibraryStats::empty() and a default QuerySummary are what a failed load leaves.
            QCOMPARE(model->stats(), LibraryStats::empty());
            QCOMPARE(model->listSummary(), QuerySummary {});
            QVERIFY(model->collections().empty());
            QVERIFY(model->fromChoices().empty());
            QVERIFY(model->recentDownloads().empty());
        }
        QVERIFY(model->downloadSources().empty());
        QCOMPARE(model->distinctSourceCount(), std::int64_t(0));
        search(*model, environment, "report");
        QVERIFY(model->files().empty());
        QCOMPARE(model->shownCount(), std::int64_t(0));
    }

    // Every statement a load runs is traced by thread: none may run on the main thread.
    void storeQueriesRunOffTheMainThread()
    {
        // The counters are reset and tracing turned on around three destination changes and a
        // search; after everything settles no statement ran on the main thread and at least one
        // ran on a worker.
        ModelEnvironment environment;
        auto model = checkFileLists(library->model(environment));
        mainThreadStatements = 0;
        workerStatements = 0;
        tracing = true;
        model->setDestination(Destination::home());
        model->setDestination(Destination::downloads());
        model->setDestination(Destination::category(FileCategory::images));
        search(*model, environment, "report");
        QVERIFY(environment.jobs->settle());
        tracing = false;
        QCOMPARE(mainThreadStatements.load(), 0);
        QVERIFY(workerStatements.load() > 0);
    }
};

QTEST_GUILESS_MAIN(AppModelLoadTest)
#include "AppModelLoadTest.moc"
