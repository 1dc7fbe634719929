#pragma once
// AppModel: the one model every screen reads. It runs on the main thread and owns the index
// store, the indexing engine and the trash service for the life of the process.
//
// Observation. Every observed field has one NOTIFY signal, sent only when an assignment changes
// the value. Writes happen inside a change scope: the signals of one entry point (a setter with
// the property observers it sets off, an operation, the continuation of background work) wait
// until the outermost scope closes, so a view never sees half of a change. The list models for
// QML follow their vectors by identity when the scope closes, before the signals go out.
//
// Property observers chain one change into the next: a new destination clears the search text,
// the selection and the filters and reloads; a new From filter, list filter or sort reloads; a
// new search text schedules a debounced search (AppModelLoad.cpp).
//
// Work off the main thread (loads, the wait for a scan) runs through the environment's
// background runner and comes back as a posted call that is dropped once the model is gone. A
// reload asked for during a change starts when the change's scope closes, so one change makes one
// load; a load superseded by a newer one is dropped by its generation when it lands.
//
// What QML reads. Directly, through the AppModel singleton: the search field (its text, whether
// it searches, whether results are pending), the file lists as list models (the list, the home
// shelves), the shown count, the list's date and size filters and sort, whether onboarding
// shows, the toast, the view state (layout, card size, selection, preview, inspector) and the
// few operations its controls call. Everything else it reads through the screen faces
// (ScreenFace and its subclasses: the main window, the file browser, the inspector, the
// selection of a file view, the library and tidy screens), which follow this model's change
// signals and read its C++ getters; the getters without a property are for them, the platform
// layer and the tests.
//
// The files: AppModel.cpp (state, observers, lifecycle, toasts), AppModelFactory.cpp (launch
// overrides and opening the store), AppModelLoad.cpp (search and load), AppModelActions.cpp
// (actions), AppModelTidy.cpp (tidy flow).

#include "app/model/AnalysisRuns.h"
#include "app/model/AppEnvironment.h"
#include "app/model/CollectionSummary.h"
#include "app/model/Destination.h"
#include "app/model/HomeShelves.h"
#include "app/model/LoadRequest.h"
#include "app/model/MainThreadHandoff.h"
#include "app/model/ProgressThrottle.h"
#include "app/model/SavedSearch.h"
#include "app/model/TidyState.h"
#include "app/model/Toast.h"
#include "app/model/lists/FileListModel.h"
#include "core/FileRecord.h"
#include "core/FileSort.h"
#include "core/LibraryStats.h"
#include "index/indexer/IndexConfiguration.h"
#include "index/indexer/Indexer.h"
#include "index/store/IndexStore.h"
#include "index/store/QuerySummary.h"
#include "index/store/SourceCount.h"
#include "index/tidy/TrashService.h"
#include "search/ListFilter.h"
#include "search/QueryParser.h"
#include "search/SearchQuery.h"
#include "search/SourceFilter.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ambrel {

// The index could not be opened (busy, not an index, or still broken after being set aside).
// The message is the text shown to the user.
class IndexOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AppModel : public QObject {
    Q_OBJECT

    // Search and lists
    Q_PROPERTY(QString searchText READ searchTextForView WRITE setSearchTextFromView NOTIFY
            searchTextChanged)
    Q_PROPERTY(bool searching READ isSearching NOTIFY searchTextChanged)
    Q_PROPERTY(bool searchPending READ searchPending NOTIFY searchPendingChanged)
    Q_PROPERTY(bool loadPending READ loadPending NOTIFY loadPendingChanged)
    Q_PROPERTY(ambrel::FileListModel* files READ fileList CONSTANT)
    Q_PROPERTY(qint64 shownCount READ shownCount NOTIFY shownCountChanged)
    Q_PROPERTY(ambrel::FileListModel* homeRecents READ homeRecentList CONSTANT)
    Q_PROPERTY(ambrel::FileListModel* homeDownloads READ homeDownloadList CONSTANT)
    Q_PROPERTY(ambrel::FileListModel* homeScreenshots READ homeScreenshotList CONSTANT)
    Q_PROPERTY(
        QString listDateFilter READ listDateFilter WRITE setListDateFilter NOTIFY listFilterChanged)
    Q_PROPERTY(
        QString listSizeFilter READ listSizeFilter WRITE setListSizeFilter NOTIFY listFilterChanged)
    Q_PROPERTY(QString sort READ sortForView WRITE setSortFromView NOTIFY sortChanged)
    // Index
    Q_PROPERTY(bool showsOnboarding READ showsOnboarding NOTIFY showsOnboardingChanged)
    // Toast
    Q_PROPERTY(bool hasToast READ hasToast NOTIFY toastChanged)
    Q_PROPERTY(QString toastMessage READ toastMessage NOTIFY toastChanged)
    Q_PROPERTY(QString toastSymbol READ toastSymbol NOTIFY toastChanged)
    Q_PROPERTY(bool toastCanUndo READ toastCanUndo NOTIFY toastChanged)
    // View state
    Q_PROPERTY(QString layout READ layoutForView WRITE setLayoutFromView NOTIFY layoutChanged)
    Q_PROPERTY(double cardSize READ cardSize WRITE setCardSize NOTIFY cardSizeChanged)
    Q_PROPERTY(QStringList selection READ selectionForView NOTIFY selectionChanged)
    Q_PROPERTY(QUrl previewUrl READ previewUrl WRITE setPreviewUrl NOTIFY previewURLChanged)
    Q_PROPERTY(bool showsInspector READ showsInspector WRITE setShowsInspector NOTIFY
            showsInspectorChanged)

public:
    enum class Layout { grid, list };

    struct IndexState {
        enum class Phase { scanning, waiting, ready };
        Phase phase = Phase::waiting;
        std::int64_t filesSeen = 0; // meaningful while scanning

        static IndexState scanning(std::int64_t filesSeen) { return {Phase::scanning, filesSeen}; }
        static IndexState waiting() { return {Phase::waiting, 0}; }
        static IndexState ready() { return {Phase::ready, 0}; }
        // Same phase, and for scanning the same count.
        bool operator==(const IndexState& other) const
        {
            return phase == other.phase
                && (phase != Phase::scanning || filesSeen == other.filesSeen);
        }
    };

    struct TextProgress {
        std::int64_t remaining = 0; // files still waiting for their text
        bool paused = false; // held back by the background-work policy
        bool operator==(const TextProgress&) const = default;
    };

    // Timings of the model's timers, in seconds.
    static constexpr double searchDebounce = 0.12;
    static constexpr double reloadDelay = 1.0;
    static constexpr double toastDuration = 2.2;
    static constexpr double undoToastDuration = 6.0;

    // Sets every property to its initial value, reads the saved searches and creates the
    // indexing engine and the trash service over the store. Starts nothing.
    AppModel(std::shared_ptr<IndexStore> store, IndexConfiguration configuration,
        bool showsOnboarding, AppEnvironment environment, QObject* parent = nullptr);
    // Drops every result still on its way; stops the indexing engine.
    ~AppModel() override;

    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

    // The model of this process from its settings and launch arguments (the twelve Ambrel*
    // overrides), over the opened index. When the index cannot be opened, calls the
    // environment's `fatal` with the message and returns nothing if that returns.
    static std::unique_ptr<AppModel> makeDefault(AppEnvironment environment);

    // Opens the index at `path`. A database the store reports corrupt is set aside (renamed,
    // with its -wal and -shm files, to "<path>.broken-<time>") and opened once more, and
    // `setAside`, when given, receives what the user is told of that; a busy or locked
    // database, a file that is no SQLite database, another program's database, an index made by
    // a newer Ambrel and any other failure are left as they are, byte for byte. Throws
    // IndexOpenError with the message for the user.
    static std::shared_ptr<IndexStore> openIndexStore(
        const std::string& path, IndexStore::Options options = {}, std::string* setAside = nullptr);

    // --- Index lifecycle ---

    // Once per model: follows the indexer's events, reloads, and unless onboarding is showing
    // or indexing is held starts indexing. `finished` runs on the main thread when the first full
    // scan has ended, or at once when indexing waits or start already ran.
    void start(std::function<void()> finished = {});
    // Starts the indexer when start ran, onboarding is not showing, nothing holds it back and it
    // has not started yet.
    void startIndexingIfAllowed();
    // While held, indexing waits as it does for onboarding; letting go starts it when allowed.
    // The application holds it until its window's first frame, so the first full scan does not
    // compete with the home screen's first load and the window's making.
    void holdIndexing(bool held);
    // Records that onboarding is done, hides it and starts indexing when allowed.
    Q_INVOKABLE void finishOnboarding();
    // Deletes every row and scans again; `finished` runs when that scan has ended.
    void rebuildIndex(std::function<void()> finished = {});
    // Maps one indexer event onto the model.
    void handleIndexerEvent(const Indexer::Event& event);
    // One reload a second after the first index change of a burst.
    void scheduleReload();

    // The search field holds more than white space.
    bool isSearching() const;

    // Shows a message at the bottom of the window for 2.2 s, or 6.0 s with an undo batch, and
    // announces it.
    void showToast(std::string message, std::string symbol,
        std::optional<TrashService::Batch> undo = std::nullopt);
    // Drops files that left the index from every list, the selection and the tidy reports, and
    // schedules a reload.
    void forgetPaths(const std::set<std::string>& paths);

    // --- Search and load (AppModelLoad.cpp) ---

    // Parses the search text 0.12 s after the last change and reloads.
    void scheduleSearch();
    // Loads every list of the current destination off the main thread and applies the result,
    // unless a newer reload superseded it.
    void reload();
    // Copies one load's result into the model; a pending selection is selected once a load
    // holds its path.
    void apply(LoadRequest::Result result);

    // --- Observed state ---

    // Absent reads as home everywhere.
    const std::optional<Destination>& destination() const { return destination_; }
    void setDestination(std::optional<Destination> destination);
    const std::optional<SourceFilter>& fromFilter() const { return fromFilter_; }
    void setFromFilter(std::optional<SourceFilter> filter);
    const ListFilter& listFilter() const { return listFilter_; }
    void setListFilter(ListFilter filter);
    const std::string& searchText() const { return searchText_; }
    void setSearchText(std::string text);
    const SearchQuery& query() const { return query_; }
    void setQuery(SearchQuery query);
    const std::vector<SavedSearch>& savedSearches() const { return savedSearches_; }
    void setSavedSearches(std::vector<SavedSearch> searches);
    const std::vector<FileRecord>& files() const { return files_; }
    void setFiles(std::vector<FileRecord> files);
    const QuerySummary& listSummary() const { return listSummary_; }
    void setListSummary(QuerySummary summary);
    std::int64_t shownCount() const { return shownCount_; }
    void setShownCount(std::int64_t count);
    const std::vector<CollectionSummary>& collections() const { return collections_; }
    void setCollections(std::vector<CollectionSummary> collections);
    const std::vector<SourceCount>& fromChoices() const { return fromChoices_; }
    void setFromChoices(std::vector<SourceCount> choices);
    const std::vector<SourceCount>& downloadSources() const { return downloadSources_; }
    void setDownloadSources(std::vector<SourceCount> sources);
    std::int64_t distinctSourceCount() const { return distinctSourceCount_; }
    void setDistinctSourceCount(std::int64_t count);
    const std::vector<FileRecord>& recentDownloads() const { return recentDownloads_; }
    void setRecentDownloads(std::vector<FileRecord> records);
    const LibraryStats& stats() const { return stats_; }
    void setStats(LibraryStats stats);
    const HomeShelves& home() const { return home_; }
    void setHome(HomeShelves home);
    const IndexState& indexState() const { return indexState_; }
    void setIndexState(IndexState state);
    const TextProgress& textProgress() const { return textProgress_; }
    void setTextProgress(TextProgress progress);
    const std::optional<Toast>& toast() const { return toast_; }
    void setToast(std::optional<Toast> toast);
    const TidyState& tidy() const { return tidy_; }
    void setTidy(TidyState tidy);
    // Changes the tidy state in place and marks it changed. Its reports hold every clean-up item
    // and duplicate group: copying and comparing the whole state for a flag or a landed report
    // would cost the interface thread time that grows with the library.
    void changeTidy(const std::function<void(TidyState&)>& change);
    // The duplicate search's counts, while it runs: changes only `tidy().duplicateProgress`
    // and sends duplicateProgressChanged, not tidyChanged, so that what follows the reports
    // and the keep choices is not worked out again for every count.
    void setDuplicateProgress(TidyState::Progress progress);
    Layout layout() const { return layout_; }
    void setLayout(Layout layout);
    double cardSize() const { return cardSize_; }
    void setCardSize(double size);
    FileSort sort() const { return sort_; }
    void setSort(FileSort sort);
    const std::set<std::string>& selection() const { return selection_; }
    void setSelection(std::set<std::string> selection);
    // A file URL, as FileRecord::url() writes it.
    const std::optional<std::string>& previewURL() const { return previewURL_; }
    void setPreviewURL(std::optional<std::string> url);
    bool showsInspector() const { return showsInspector_; }
    void setShowsInspector(bool shows);
    bool showsOnboarding() const { return showsOnboarding_; }
    bool started() const { return started_; }
    const std::optional<std::string>& pendingSelection() const { return pendingSelection_; }
    void setPendingSelection(std::optional<std::string> path);
    bool indexingStarted() const { return indexingStarted_; }
    // Typed text whose results are not in the lists yet: from the change of the search text to
    // the first load applied after its debounce ran. The lists still hold what they held.
    bool searchPending() const { return searchPending_; }
    // A destination opened whose first load has not landed yet: from the change of the
    // destination to the first load applied after it. The file list, its totals, collections and
    // From choices are emptied at the change, so another destination's never show under this
    // one's title, and the screens say nothing about an empty list until the load has answered.
    bool loadPending() const { return loadPending_; }
    // Whether any load has landed since the model was made: the screen shown at launch has
    // its lists.
    bool hasLoaded() const { return loadsApplied_ > 0; }

    // --- Plain state ---

    IndexStore& store() const { return *store_; }
    const std::shared_ptr<IndexStore>& sharedStore() const { return store_; }
    IndexingEngine& indexer() const { return *indexer_; }
    const QueryParser& parser() const { return parser_; }
    const AppEnvironment& environment() const { return environment_; }
    // What the user is told of the index's opening once the window shows (a damaged index was
    // set aside and a new one made); empty when there is nothing to tell.
    const std::string& indexNotice() const { return indexNotice_; }
    // Set by the main window; the model never calls it.
    std::function<void()> openMainWindow;
    // Set by the quick-search panel; called after each coalesced reload.
    std::function<void()> onIndexChanged;

    // --- Adapters for QML ---

    FileListModel* fileList() const { return fileList_; }
    FileListModel* homeRecentList() const { return homeRecentList_; }
    FileListModel* homeDownloadList() const { return homeDownloadList_; }
    FileListModel* homeScreenshotList() const { return homeScreenshotList_; }
    FileListModel* recentDownloadList() const { return recentDownloadList_; }

    // Actions

    // The saved searches in the settings; none when the stored list is missing or is not a
    // valid list as a whole.
    static std::vector<SavedSearch> loadSavedSearches(const AppSettings& settings);
    // Stores the list, replacing what was stored.
    void persistSavedSearches(const std::vector<SavedSearch>& searches);

    // The file URL of each listed file, in list order.
    std::vector<std::string> fileURLs() const;
    // The record of the one selected path, from the list, else the home shelves; none unless
    // exactly one path is selected.
    std::optional<FileRecord> selectedFile() const;
    // The records of the selected paths that the list and the home shelves hold, each once.
    std::vector<FileRecord> selectedFiles() const;
    // Drops one facet from the parsed search and reloads; the search text stays as typed.
    void removeFacet(const QueryFacet& facet);
    Q_INVOKABLE void removeChip(int index);
    // Shows a file in its list (its downloads, its category, or recents) and selects it.
    void revealFile(const FileRecord& file);
    // Shows a file among the results of a search text and selects it; a blank text reveals it
    // in its list instead.
    void revealFileInSearch(const FileRecord& file, const std::string& text);
    // Keeps the trimmed search text as a saved search (reusing one with the same text) and
    // shows it.
    Q_INVOKABLE void saveCurrentSearch();
    // Removes every saved search with that id; leaves it for home when it is shown.
    void deleteSavedSearch(const SavedSearch& search);
    Q_INVOKABLE void deleteSavedSearchById(const QString& id);
    // Steps the grid's card side by 28 points, within 96 to 280.
    void adjustCardSize(int steps);
    // Closes the preview, or opens it on a selected file, else the first listed one.
    Q_INVOKABLE void togglePreview();
    // Puts the text of those files on the clipboard (stored, else read now), one blank line
    // between files, and says how many files gave text. Only the newest request's outcome is
    // applied, so the clipboard ends with the text last asked for.
    void copyRecognizedText(const std::set<std::string>& paths);
    Q_INVOKABLE void copyRecognizedTextOf(const QStringList& paths);

    // Tidy flow

    // An unforced analysis runs only when more than this many seconds passed since the previous
    // run of the same analysis ended.
    static constexpr double tidyRefreshInterval = 15.0;
    // The duplicate search's counts reach the screens at most once per this many seconds.
    static constexpr double progressInterval = 0.25;

    // Runs the analyses the shown destination needs: both for the clean-up screens, the
    // clean-up analysis for home, the duplicate search for duplicates. Nothing while searching.
    void refreshTidyForDestination(bool force);
    // Starts a clean-up analysis when the index is ready and none runs; unless forced, only
    // for a stale report whose analysis ended more than 15 s ago (or never ran).
    void analyzeCleanup(bool force = false);
    // The same for the identical-file and look-alike search.
    void findDuplicates(bool force = false);
    // The bytes tidying could free: the clean-up cards plus the extra identical copies that no
    // card holds. None before the first clean-up report.
    std::optional<std::int64_t> reclaimableBytes() const;
    // The files of the groups that are not kept (the user's choice while it names a member,
    // else the suggested keep), group after group.
    std::vector<FileRecord> duplicatesToRemove(const std::vector<DuplicateGroup>& groups) const;
    // Moves the files to the Trash as one batch; beeps when any failed, forgets the moved ones
    // and offers Undo in a toast. Each file moves only while it is still as listed (see
    // TrashService::Removal); the toast says how many were skipped for having changed.
    // `origin` names the screen that started the move, which shows its progress.
    void moveToTrash(std::vector<FileRecord> files, std::string origin = {});
    // The same for extra copies of the duplicate report's groups: a copy moves only while the
    // copy kept in its group is still in place as the search saw it.
    void moveExtraCopiesToTrash(std::vector<FileRecord> files, std::string origin = {});
    // The same for paths, taking records from the lists or the index; the files the user
    // picked go as they are now.
    void moveToTrashByPath(const std::set<std::string>& paths);
    Q_INVOKABLE void moveToTrashFromView(const QStringList& paths);
    // Puts a batch back (the newest logged one when none is given), marks the reports stale,
    // reloads and says how many files came back.
    void undoTrash(std::optional<TrashService::Batch> batch);
    // The toast's Undo: puts back the toast's batch.
    Q_INVOKABLE void undoToast();
    // Puts back the newest logged batch.
    void putBackLastTrashed() { undoTrash(std::nullopt); }

    // How far the moves to the Trash started from one screen have come; none while none runs.
    struct TrashProgress {
        std::int64_t done = 0; // files handled: moved, failed or skipped
        std::int64_t total = 0;
        friend bool operator==(const TrashProgress&, const TrashProgress&) = default;
    };
    std::optional<TrashProgress> trashProgress(const std::string& origin) const;

signals:
    void destinationChanged();
    void fromFilterChanged();
    void listFilterChanged();
    void searchTextChanged();
    void queryChanged();
    void savedSearchesChanged();
    void filesChanged();
    void listSummaryChanged();
    void shownCountChanged();
    void collectionsChanged();
    void fromChoicesChanged();
    void downloadSourcesChanged();
    void distinctSourceCountChanged();
    void recentDownloadsChanged();
    void statsChanged();
    void homeChanged();
    void indexStateChanged();
    void textProgressChanged();
    void toastChanged();
    void tidyChanged();
    // A move to the Trash started, advanced or ended (sent at most every 100 ms per move).
    void trashProgressChanged();
    void duplicateProgressChanged();
    void layoutChanged();
    void cardSizeChanged();
    void sortChanged();
    void selectionChanged();
    void previewURLChanged();
    void showsInspectorChanged();
    void showsOnboardingChanged();
    void startedChanged();
    void pendingSelectionChanged();
    void indexingStartedChanged();
    void searchPendingChanged();
    void loadPendingChanged();

private:
    // The observed fields, in declaration order; the order their signals go out in.
    enum class Field {
        destination,
        fromFilter,
        listFilter,
        searchText,
        query,
        savedSearches,
        files,
        listSummary,
        shownCount,
        collections,
        fromChoices,
        downloadSources,
        distinctSourceCount,
        recentDownloads,
        stats,
        home,
        indexState,
        textProgress,
        toast,
        tidy,
        duplicateProgress,
        layout,
        cardSize,
        sort,
        selection,
        previewURL,
        showsInspector,
        showsOnboarding,
        started,
        pendingSelection,
        indexingStarted,
        searchPending,
        loadPending,
        count,
    };

    // Holds back change signals until the outermost scope of an entry point closes. Open one
    // at the top of every entry point that writes state, including continuations of background
    // work.
    class ChangeScope {
    public:
        explicit ChangeScope(AppModel& model);
        ~ChangeScope();
        ChangeScope(const ChangeScope&) = delete;
        ChangeScope& operator=(const ChangeScope&) = delete;

    private:
        AppModel& model_;
    };

    // Stores `value` and marks the field changed when it differs; true when it did.
    template<typename T> bool assign(T& stored, T value, Field field)
    {
        if (stored == value)
            return false;
        stored = std::move(value);
        markChanged(field);
        return true;
    }
    void markChanged(Field field) { changed_.set(static_cast<std::size_t>(field)); }
    void flushChanges();
    void emitChange(Field field);

    // Runs `work` through the environment's background runner and hands its result to `apply`
    // on the main thread, inside a change scope, unless the model is gone by then. `work` must
    // not throw and must touch no model state; both must be copyable.
    template<typename Work, typename Apply> void runInBackground(Work work, Apply apply)
    {
        environment_.runInBackground(postingResult(std::move(work), std::move(apply)));
    }
    // The same for an analysis of the whole library, at the priority such work runs at.
    // `work` takes the stop asked for when the model goes; what it returns then is dropped.
    template<typename Work, typename Apply> void runAnalysis(Work work, Apply apply)
    {
        const auto& run = environment_.runAnalysisInBackground
            ? environment_.runAnalysisInBackground
            : environment_.runInBackground;
        run(analyses_.track(
            postingResult([work = std::move(work), stop = analyses_.token()] { return work(stop); },
                std::move(apply))));
    }
    template<typename Work, typename Apply>
    std::function<void()> postingResult(Work work, Apply apply)
    {
        return [handoff = handoff_, work = std::move(work), apply = std::move(apply), this] {
            auto result = work();
            handoff->post([apply, result = std::move(result), this]() mutable {
                ChangeScope scope(*this);
                apply(std::move(result));
            });
        };
    }

    // Both tidy reports are out of date.
    void markTidyStale();
    // The reports that what the indexer wrote can change are out of date.
    void markTidyStaleFor(const Indexer::Event& written);
    // Starts the load a reload asked for, from a snapshot of the state.
    void startLoad();
    // Indexer events and waiting for the engine's futures off the main thread.
    void drainIndexerEvents();
    void awaitEngine(std::future<void> future, std::function<void()> finished);

    // QML accessors.
    QString searchTextForView() const;
    void setSearchTextFromView(const QString& text);
    QString listDateFilter() const;
    void setListDateFilter(const QString& raw);
    QString listSizeFilter() const;
    void setListSizeFilter(const QString& raw);
    QString sortForView() const;
    void setSortFromView(const QString& raw);
    bool hasToast() const { return toast_.has_value(); }
    QString toastMessage() const;
    QString toastSymbol() const;
    bool toastCanUndo() const { return toast_ && toast_->undo.has_value(); }
    QString layoutForView() const;
    void setLayoutFromView(const QString& raw);
    QStringList selectionForView() const;
    QUrl previewUrl() const;
    void setPreviewUrl(const QUrl& url);

    void setShowsOnboarding(bool shows);
    void setStarted(bool started);
    void setIndexingStarted(bool started);

    AppEnvironment environment_;
    std::string indexNotice_;

    // Observed.
    std::optional<Destination> destination_ {std::in_place}; // home
    std::optional<SourceFilter> fromFilter_;
    ListFilter listFilter_;
    std::string searchText_;
    SearchQuery query_;
    std::vector<SavedSearch> savedSearches_;
    std::vector<FileRecord> files_;
    QuerySummary listSummary_;
    std::int64_t shownCount_ = 0;
    std::vector<CollectionSummary> collections_;
    std::vector<SourceCount> fromChoices_;
    std::vector<SourceCount> downloadSources_;
    std::int64_t distinctSourceCount_ = 0;
    std::vector<FileRecord> recentDownloads_;
    LibraryStats stats_;
    HomeShelves home_;
    IndexState indexState_;
    TextProgress textProgress_;
    std::optional<Toast> toast_;
    TidyState tidy_;
    Layout layout_ = Layout::grid;
    double cardSize_ = 150.0;
    FileSort sort_ = FileSort::newest;
    std::set<std::string> selection_;
    std::optional<std::string> previewURL_;
    bool showsInspector_ = false;
    bool showsOnboarding_ = false;
    bool started_ = false;
    // The timers; the views show none of them, so they send no signals.
    TaskHandle searchTask_;
    TaskHandle pendingReload_;
    TaskHandle toastTask_;
    std::optional<std::string> pendingSelection_;
    bool indexingStarted_ = false;
    bool searchPending_ = false;
    bool loadPending_ = false;
    bool indexingHeld_ = false;

    // Plain.
    std::shared_ptr<MainThreadHandoff> handoff_;
    std::shared_ptr<IndexStore> store_;
    std::unique_ptr<IndexingEngine> indexer_;
    std::unique_ptr<TrashService> trashService_;
    QueryParser parser_;

    // Loads: a reload asked for in the open change scope, and the generation of the newest
    // load started; a result of an older one is dropped.
    bool reloadRequested_ = false;
    std::uint64_t loadGeneration_ = 0;
    std::uint64_t loadsApplied_ = 0;
    // Threads waiting for the engine's start and rebuild; joined when the model goes.
    std::vector<std::thread> waiters_;

    // Actions (private)

    // The newest text-copy request; the outcome of an older one is dropped when it lands.
    std::uint64_t copyTextGeneration_ = 0;

    // Tidy flow (private)

    // Files moved to the Trash while an analysis ran: taken out of its report when it lands,
    // since it may have read them before they went.
    std::set<std::string> trashedDuringCleanup_;
    std::set<std::string> trashedDuringDuplicates_;
    // The moves to the Trash on their way, by number: the screen that started each, and how
    // far it has come.
    std::map<std::uint64_t, std::pair<std::string, TrashProgress>> trashMoves_;
    std::uint64_t nextTrashMove_ = 0;
    void startTrashMove(std::vector<TrashService::Removal> removals, std::string origin);
    // Brings the running duplicate search's counts to the main thread; none between searches.
    std::shared_ptr<ProgressThrottle> duplicateProgressThrottle_;
    // The analyses started; stopped and waited for when the model goes.
    AnalysisRuns analyses_;
    // reclaimableBytes() as last worked out; emptied by every change of the tidy state, so the
    // sum is made once per report or keep choice however often the screens read it.
    mutable std::optional<std::optional<std::int64_t>> reclaimable_;

    // Change scopes.
    int scopeDepth_ = 0;
    bool flushing_ = false;
    std::bitset<static_cast<std::size_t>(Field::count)> changed_;

    FileListModel* fileList_;
    FileListModel* homeRecentList_;
    FileListModel* homeDownloadList_;
    FileListModel* homeScreenshotList_;
    FileListModel* recentDownloadList_;
};

} // namespace ambrel
