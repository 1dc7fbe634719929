/*
 * Holds the application's observable state and batches its change notifications. Each setter opens
 * a ChangeScope and records its Field. When the outermost scope closes, it starts any requested
 * load and then flushes: the list models get the selection and rows first, then one signal goes
 * out per changed field, in Field order. The index lifecycle runs the engine's event queue through
 * the main-thread handoff. Threads of their own wait on the engine's futures and post results
 * back. The destructor then ends the handoff, analyses, engine and waiters, in that order.
 */
#include "app/model/AppModel.h"

#include "app/model/AppSettings.h"
#include "app/model/lists/FileListModel.h"
#include "app/model/text/DisplayText.h"

#include <QPointer>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <exception>
#include <iterator>
#include <thread>
#include <utility>

namespace ambrel {

namespace {

// Copies the records whose path is not in paths, keeping their order. An empty paths set gives
// back a full copy.
std::vector<FileRecord> withoutPaths(
    const std::vector<FileRecord>& records, const std::set<std::string>& paths)
{
    std::vector<FileRecord> kept;
    kept.reserve(records.size());
    for (const auto& record : records) {
        if (paths.count(record.path) == 0)
            kept.push_back(record);
    }
    return kept;
}

} // namespace

AppModel::ChangeScope::ChangeScope(AppModel& model)
    : model_(model)
{
    ++model_.scopeDepth_;
}

// Only the scope that brings the depth back to zero acts. So setDestination, whose nested setters
// each open a scope, ends in one load request and one flush.
AppModel::ChangeScope::~ChangeScope()
{
    if (--model_.scopeDepth_ != 0)
        return;
    // Starting the load before flushing lets whatever startLoad itself marks changed go out in the
    // same flush.
    if (model_.reloadRequested_)
        model_.startLoad();
    model_.flushChanges();
}

// The engine and trash service work over the same store the model reads, and the saved searches
// come from the settings.
AppModel::AppModel(std::shared_ptr<IndexStore> store, IndexConfiguration configuration,
    bool showsOnboarding, AppEnvironment environment, QObject* parent)
    : QObject(parent)
    , environment_(std::move(environment))
    , showsOnboarding_(showsOnboarding)
    , handoff_(std::make_shared<MainThreadHandoff>(this))
    , store_(std::move(store))
    , parser_(Calendar::current(), environment_.clock)
    , fileList_(new FileListModel(this))
    , homeRecentList_(new FileListModel(this))
    , homeDownloadList_(new FileListModel(this))
    , homeScreenshotList_(new FileListModel(this))
    , recentDownloadList_(new FileListModel(this))
{
    indexer_ = environment_.makeIndexer(store_, configuration);
    trashService_ = std::make_unique<TrashService>(*store_, environment_.trash);
    savedSearches_ = loadSavedSearches(*environment_.settings);
    // Every list's select handler feeds setSelection, so a selection made in any of the five lists
    // becomes the one model-wide selection that flushChanges pushes back into all of them.
    const auto select = [this](std::set<std::string> paths) { setSelection(std::move(paths)); };
    for (auto* list :
        {fileList_, homeRecentList_, homeDownloadList_, homeScreenshotList_, recentDownloadList_})
        list->setSelectHandler(select);
}

AppModel::~AppModel()
{
    // The handoff is ended first, before the sources that post through it (the notifier, analyses
    // and waiters) are stopped.
    handoff_->end();
    if (duplicateProgressThrottle_)
        duplicateProgressThrottle_->stop();
    // A quit while an analysis runs: it stops between its pieces of work, and none is left
    // reading the index or hashing files while the process tears down what it uses.
    analyses_.stopAndWait();
    // Clearing the notifier keeps the engine from calling a lambda that captures this while it
    // shuts down.
    if (indexer_)
        indexer_->events().setNotifier({});
    // Stopping the engine ends the futures that the waiting threads hold.
    indexer_.reset();
    // Joined last: each waiter returns once its future ends, which resetting the engine brings
    // about, so these joins can finish.
    for (auto& waiter : waiters_)
        waiter.join();
}

// --- Change scopes ---

void AppModel::flushChanges()
{
    // A signal handler that calls a setter reaches here again through its own scope. The guard
    // turns that into a no-op, and the loop below picks up what the handler marked.
    if (flushing_)
        return;
    flushing_ = true;
    while (changed_.any()) {
        // Copying and then resetting before acting lets changes made by the list updates and
        // signal handlers land in changed_ for another round, rather than being lost.
        const auto fields = changed_;
        changed_.reset();
        const auto has = [&](Field field) { return fields.test(static_cast<std::size_t>(field)); };
        // The list models first, so a view that reacts to a signal reads rows in step; the
        // selection before the rows, so new rows arrive with their selected state.
        if (has(Field::selection)) {
            for (auto* list : {fileList_, homeRecentList_, homeDownloadList_, homeScreenshotList_,
                     recentDownloadList_})
                list->updateSelection(selection_);
        }
        if (has(Field::files))
            fileList_->update(files_);
        if (has(Field::home)) {
            homeRecentList_->update(home_.recents);
            homeDownloadList_->update(home_.downloads);
            homeScreenshotList_->update(home_.screenshots);
        }
        if (has(Field::recentDownloads))
            recentDownloadList_->update(recentDownloads_);
        // Signals go out only after every list model is up to date, one per changed field, in
        // Field order.
        for (std::size_t index = 0; index < fields.size(); ++index) {
            if (fields.test(index))
                emitChange(static_cast<Field>(index));
        }
    }
    flushing_ = false;
}

void AppModel::emitChange(Field field)
{
    // The signal of each field, one row per field in the order of Field: a missing, extra or
    // misplaced row does not compile.
    static constexpr std::pair<Field, void (AppModel::*)()> table[] = {
        {Field::destination, &AppModel::destinationChanged},
        {Field::fromFilter, &AppModel::fromFilterChanged},
        {Field::listFilter, &AppModel::listFilterChanged},
        {Field::searchText, &AppModel::searchTextChanged},
        {Field::query, &AppModel::queryChanged},
        {Field::savedSearches, &AppModel::savedSearchesChanged},
        {Field::files, &AppModel::filesChanged},
        {Field::listSummary, &AppModel::listSummaryChanged},
        {Field::shownCount, &AppModel::shownCountChanged},
        {Field::collections, &AppModel::collectionsChanged},
        {Field::fromChoices, &AppModel::fromChoicesChanged},
        {Field::downloadSources, &AppModel::downloadSourcesChanged},
        {Field::distinctSourceCount, &AppModel::distinctSourceCountChanged},
        {Field::recentDownloads, &AppModel::recentDownloadsChanged},
        {Field::stats, &AppModel::statsChanged},
        {Field::home, &AppModel::homeChanged},
        {Field::indexState, &AppModel::indexStateChanged},
        {Field::textProgress, &AppModel::textProgressChanged},
        {Field::toast, &AppModel::toastChanged},
        {Field::tidy, &AppModel::tidyChanged},
        {Field::duplicateProgress, &AppModel::duplicateProgressChanged},
        {Field::layout, &AppModel::layoutChanged},
        {Field::cardSize, &AppModel::cardSizeChanged},
        {Field::sort, &AppModel::sortChanged},
        {Field::selection, &AppModel::selectionChanged},
        {Field::previewURL, &AppModel::previewURLChanged},
        {Field::showsInspector, &AppModel::showsInspectorChanged},
        {Field::showsOnboarding, &AppModel::showsOnboardingChanged},
        {Field::started, &AppModel::startedChanged},
        {Field::pendingSelection, &AppModel::pendingSelectionChanged},
        {Field::indexingStarted, &AppModel::indexingStartedChanged},
        {Field::searchPending, &AppModel::searchPendingChanged},
        {Field::loadPending, &AppModel::loadPendingChanged},
    };
    static_assert(std::size(table) == static_cast<std::size_t>(Field::count));
    static_assert([] {
        for (std::size_t index = 0; index < std::size(table); ++index) {
            if (table[index].first != static_cast<Field>(index))
                return false;
        }
        return true;
    }());
    // The field's value is its row, as the static_asserts guarantee, so field must be below
    // Field::count.
    const auto signal = table[static_cast<std::size_t>(field)].second;
    emit(this->*signal)();
}

// --- Setters and property observers ---

void AppModel::setDestination(std::optional<Destination> destination)
{
    ChangeScope scope(*this);
    // The same destination again changes nothing and returns before any of the resets below.
    if (!assign(destination_, std::move(destination), Field::destination))
        return;
    // Only text with a non-whitespace character counts as a search to clear.
    if (isSearching())
        setSearchText({});
    setSelection({});
    setFromFilter(std::nullopt);
    setListFilter({});
    // The last destination's list is not this one's: it goes now, not when the load lands.
    setFiles({});
    setCollections({});
    setListSummary({});
    setShownCount(0);
    setFromChoices({});
    // All these resets and the load they lead to reach the views as a single flush when the scope
    // closes.
    assign(loadPending_, true, Field::loadPending);
    reload();
    refreshTidyForDestination(false);
}

void AppModel::setFromFilter(std::optional<SourceFilter> filter)
{
    ChangeScope scope(*this);
    // An unchanged filter neither clears the selection nor reloads.
    if (!assign(fromFilter_, std::move(filter), Field::fromFilter))
        return;
    setSelection({});
    reload();
}

void AppModel::setListFilter(ListFilter filter)
{
    ChangeScope scope(*this);
    if (!assign(listFilter_, filter, Field::listFilter))
        return;
    setSelection({});
    reload();
}

void AppModel::setSort(FileSort sort)
{
    ChangeScope scope(*this);
    // Only a changed sort reloads.
    if (assign(sort_, sort, Field::sort))
        reload();
}

void AppModel::setSearchText(std::string text)
{
    ChangeScope scope(*this);
    // Only changed text schedules a search.
    if (assign(searchText_, std::move(text), Field::searchText))
        scheduleSearch();
}

void AppModel::setQuery(SearchQuery query)
{
    ChangeScope scope(*this);
    assign(query_, std::move(query), Field::query);
}

void AppModel::setSavedSearches(std::vector<SavedSearch> searches)
{
    ChangeScope scope(*this);
    assign(savedSearches_, std::move(searches), Field::savedSearches);
}

void AppModel::setFiles(std::vector<FileRecord> files)
{
    ChangeScope scope(*this);
    assign(files_, std::move(files), Field::files);
}

void AppModel::setListSummary(QuerySummary summary)
{
    ChangeScope scope(*this);
    assign(listSummary_, std::move(summary), Field::listSummary);
}

void AppModel::setShownCount(std::int64_t count)
{
    ChangeScope scope(*this);
    assign(shownCount_, count, Field::shownCount);
}

void AppModel::setCollections(std::vector<CollectionSummary> collections)
{
    ChangeScope scope(*this);
    assign(collections_, std::move(collections), Field::collections);
}

void AppModel::setFromChoices(std::vector<SourceCount> choices)
{
    ChangeScope scope(*this);
    assign(fromChoices_, std::move(choices), Field::fromChoices);
}

void AppModel::setDownloadSources(std::vector<SourceCount> sources)
{
    ChangeScope scope(*this);
    assign(downloadSources_, std::move(sources), Field::downloadSources);
}

void AppModel::setDistinctSourceCount(std::int64_t count)
{
    ChangeScope scope(*this);
    assign(distinctSourceCount_, count, Field::distinctSourceCount);
}

void AppModel::setRecentDownloads(std::vector<FileRecord> records)
{
    ChangeScope scope(*this);
    assign(recentDownloads_, std::move(records), Field::recentDownloads);
}

void AppModel::setStats(LibraryStats stats)
{
    ChangeScope scope(*this);
    assign(stats_, std::move(stats), Field::stats);
}

void AppModel::setHome(HomeShelves home)
{
    ChangeScope scope(*this);
    assign(home_, std::move(home), Field::home);
}

void AppModel::setIndexState(IndexState state)
{
    ChangeScope scope(*this);
    assign(indexState_, state, Field::indexState);
}

void AppModel::setTextProgress(TextProgress progress)
{
    ChangeScope scope(*this);
    assign(textProgress_, progress, Field::textProgress);
}

void AppModel::setToast(std::optional<Toast> toast)
{
    ChangeScope scope(*this);
    assign(toast_, std::move(toast), Field::toast);
}

void AppModel::setTidy(TidyState tidy)
{
    ChangeScope scope(*this);
    // Only a real change to tidy_ resets reclaimable_.
    if (assign(tidy_, std::move(tidy), Field::tidy))
        reclaimable_.reset();
}

void AppModel::changeTidy(const std::function<void(TidyState&)>& change)
{
    ChangeScope scope(*this);
    change(tidy_);
    markChanged(Field::tidy);
    reclaimable_.reset();
}

void AppModel::setDuplicateProgress(TidyState::Progress progress)
{
    ChangeScope scope(*this);
    // Ignored when no duplicate progress is shown. An equal value marks nothing, and a new one
    // marks duplicateProgress rather than tidy.
    if (!tidy_.duplicateProgress || *tidy_.duplicateProgress == progress)
        return;
    tidy_.duplicateProgress = progress;
    markChanged(Field::duplicateProgress);
}

void AppModel::setLayout(Layout layout)
{
    ChangeScope scope(*this);
    assign(layout_, layout, Field::layout);
}

void AppModel::setCardSize(double size)
{
    ChangeScope scope(*this);
    assign(cardSize_, size, Field::cardSize);
}

void AppModel::setSelection(std::set<std::string> selection)
{
    ChangeScope scope(*this);
    assign(selection_, std::move(selection), Field::selection);
}

void AppModel::setPreviewURL(std::optional<std::string> url)
{
    ChangeScope scope(*this);
    assign(previewURL_, std::move(url), Field::previewURL);
}

void AppModel::setShowsInspector(bool shows)
{
    ChangeScope scope(*this);
    assign(showsInspector_, shows, Field::showsInspector);
}

void AppModel::setShowsOnboarding(bool shows)
{
    ChangeScope scope(*this);
    assign(showsOnboarding_, shows, Field::showsOnboarding);
}

void AppModel::setStarted(bool started)
{
    ChangeScope scope(*this);
    assign(started_, started, Field::started);
}

void AppModel::setPendingSelection(std::optional<std::string> path)
{
    ChangeScope scope(*this);
    assign(pendingSelection_, std::move(path), Field::pendingSelection);
}

void AppModel::setIndexingStarted(bool started)
{
    ChangeScope scope(*this);
    assign(indexingStarted_, started, Field::indexingStarted);
}

bool AppModel::isSearching() const
{
    // True when any byte is not one of the six ASCII whitespace characters. For example, " \t" is
    // not a search, while " a" is.
    return std::any_of(searchText_.begin(), searchText_.end(), [](char c) {
        return c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f';
    });
}

// --- Index lifecycle ---

void AppModel::start(std::function<void()> finished)
{
    ChangeScope scope(*this);
    // A second call only runs finished.
    if (started_) {
        if (finished)
            finished();
        return;
    }
    setStarted(true);
    auto drainPosted = std::make_shared<std::atomic<bool>>(false);
    // The notifier may fire on any engine thread. The flag lets at most one drain be posted at a
    // time. It is cleared before draining, so an event that arrives mid-drain posts another drain.
    indexer_->events().setNotifier([handoff = handoff_, drainPosted, this] {
        if (!drainPosted->exchange(true)) {
            handoff->post([this, drainPosted] {
                drainPosted->store(false);
                drainIndexerEvents();
            });
        }
    });
    // Picks up events queued before the notifier was set.
    drainIndexerEvents();
    reload();
    // Onboarding or a hold postpones indexing. In that case finished runs at once, and
    // startIndexingIfAllowed starts the engine later.
    if (!showsOnboarding_ && !indexingHeld_) {
        setIndexingStarted(true);
        awaitEngine(indexer_->start(), std::move(finished));
    } else if (finished) {
        finished();
    }
}

void AppModel::startIndexingIfAllowed()
{
    ChangeScope scope(*this);
    // indexingStarted_ makes this start the engine at most once.
    if (!started_ || showsOnboarding_ || indexingHeld_ || indexingStarted_)
        return;
    setIndexingStarted(true);
    awaitEngine(indexer_->start(), {});
}

void AppModel::holdIndexing(bool held)
{
    // Releasing a hold is what starts an indexing that the hold kept back. Holding after indexing
    // began does not stop it.
    indexingHeld_ = held;
    startIndexingIfAllowed();
}

void AppModel::finishOnboarding()
{
    ChangeScope scope(*this);
    environment_.settings->setValue(QStringLiteral("didFinishOnboarding"), true);
    setShowsOnboarding(false);
    startIndexingIfAllowed();
}

void AppModel::rebuildIndex(std::function<void()> finished)
{
    // Not gated by started_, onboarding or a hold. finished is posted back just as it is for
    // start.
    awaitEngine(indexer_->rebuild(), std::move(finished));
}

void AppModel::awaitEngine(std::future<void> future, std::function<void()> finished)
{
    // The engine's futures end when a scan has ended, which takes minutes on a first run: a
    // thread of its own waits, so no worker of the load pool is held.
    waiters_.emplace_back(
        [future = std::move(future), handoff = handoff_, finished = std::move(finished)]() mutable {
            std::string failure;
            try {
                // An exception the engine stored in the future becomes a warning logged on the
                // main thread instead of escaping the waiter thread. finished still runs either
                // way.
                future.get();
            } catch (const std::exception& error) {
                failure = error.what();
            } catch (...) {
                failure = "unknown error";
            }
            handoff->post([failure = std::move(failure), finished = std::move(finished)] {
                if (!failure.empty())
                    qWarning("Indexing stopped: %s", failure.c_str());
                if (finished)
                    finished();
            });
        });
}

void AppModel::drainIndexerEvents()
{
    ChangeScope scope(*this);
    // tryTake gives nothing once the queue is empty. The enclosing scope folds every event's
    // changes into one flush.
    while (auto event = indexer_->events().tryTake())
        handleIndexerEvent(*event);
}

void AppModel::handleIndexerEvent(const Indexer::Event& event)
{
    ChangeScope scope(*this);
    using Kind = Indexer::Event::Kind;
    switch (event.kind) {
    case Kind::scanStarted:
        setIndexState(IndexState::scanning(0));
        break;
    case Kind::scanProgress:
        setIndexState(IndexState::scanning(event.filesSeen));
        break;
    // A finished scan marks both tidy results stale and refreshes them for the destination, on top
    // of reloading the lists.
    case Kind::scanFinished:
        setIndexState(IndexState::ready());
        reload();
        markTidyStale();
        refreshTidyForDestination(true);
        break;
    case Kind::textProgress:
        setTextProgress({event.remaining, event.paused});
        break;
    case Kind::filesChanged:
        // Batches of changes mark tidy stale only as far as the event reaches, and they coalesce
        // into one delayed reload.
        markTidyStaleFor(event);
        scheduleReload();
        break;
    case Kind::storeFailed:
        // What could not be written waits for the next event or scan; the user should still
        // learn that the index is not keeping up (a full disk, a read-only or locked file).
        // The database's own words go to the log only.
        qWarning("Could not update the index: %s", event.message.c_str());
        showToast((localized("Could not update the index.") + " " + failureCauseText(event.cause))
                      .toStdString(),
            "exclamationmark.triangle");
        break;
    }
}

void AppModel::markTidyStale()
{
    // Called for every batch of changed files while the indexer runs.
    if (tidy_.cleanupIsStale && tidy_.duplicatesAreStale)
        return;
    changeTidy([](TidyState& tidy) {
        tidy.cleanupIsStale = true;
        tidy.duplicatesAreStale = true;
    });
}

void AppModel::scheduleReload()
{
    // While a reload is pending, further calls do nothing, so a burst of changes within
    // reloadDelay gives one reload.
    if (pendingReload_)
        return;
    pendingReload_
        = environment_.scheduler->schedule(reloadDelay, [self = QPointer<AppModel>(this)] {
              if (!self)
                  return;
              ChangeScope scope(*self);
              // Cleared before reloading, so a change that arrives during the reload schedules a
              // new one.
              self->pendingReload_.reset();
              self->reload();
              if (self->onIndexChanged)
                  self->onIndexChanged();
              self->refreshTidyForDestination(false);
          });
}

// --- Toasts and forgetting ---

void AppModel::showToast(
    std::string message, std::string symbol, std::optional<TrashService::Batch> undo)
{
    ChangeScope scope(*this);
    // A toast offering undo stays for undoToastDuration instead of toastDuration.
    const double duration = undo ? undoToastDuration : toastDuration;
    setToast(Toast {message, std::move(symbol), std::move(undo)});
    if (environment_.announce)
        environment_.announce(message);
    // Cancelling the previous timer keeps it from clearing this newer toast early.
    if (toastTask_)
        toastTask_->cancel();
    toastTask_ = environment_.scheduler->schedule(duration, [self = QPointer<AppModel>(this)] {
        if (self)
            self->setToast(std::nullopt);
    });
}

void AppModel::forgetPaths(const std::set<std::string>& paths)
{
    // Drops the paths from every list, the selection and the tidy state in one flush, so views
    // lose them at once. The scheduled reload then brings everything in line with the store.
    ChangeScope scope(*this);
    setFiles(withoutPaths(files_, paths));
    setHome({withoutPaths(home_.recents, paths), withoutPaths(home_.downloads, paths),
        withoutPaths(home_.screenshots, paths)});
    setRecentDownloads(withoutPaths(recentDownloads_, paths));
    std::set<std::string> selection;
    // Both std::sets are sorted, as set_difference requires.
    std::set_difference(selection_.begin(), selection_.end(), paths.begin(), paths.end(),
        std::inserter(selection, selection.end()));
    setSelection(std::move(selection));
    TidyState tidy = tidy_;
    tidy.removePaths(paths);
    setTidy(std::move(tidy));
    scheduleReload();
}

} // namespace ambrel
