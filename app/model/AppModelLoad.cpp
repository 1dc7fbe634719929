// The search and load pipeline of AppModel: the debounced search, reload and apply.

#include "app/model/AppModel.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace ambrel {

void AppModel::scheduleSearch()
{
    ChangeScope scope(*this);
    assign(searchPending_, true, Field::searchPending);
    if (searchTask_)
        searchTask_->cancel();
    searchTask_ = environment_.scheduler->schedule(
        searchDebounce, [self = QPointer<AppModel>(this), text = searchText_] {
            if (!self)
                return;
            ChangeScope scope(*self);
            self->setQuery(self->parser_.parse(text));
            self->setSelection({});
            self->setFromFilter(std::nullopt);
            if (self->isSearching() && self->sort_ == FileSort::newest)
                self->setSort(FileSort::relevance);
            else if (!self->isSearching() && self->sort_ == FileSort::relevance)
                self->setSort(FileSort::newest);
            self->reload();
        });
}

void AppModel::reload()
{
    // The load starts when the entry point's outermost change scope closes, with the state the
    // whole change left: reloads asked for on the way would only be superseded by the last.
    ChangeScope scope(*this);
    reloadRequested_ = true;
}

void AppModel::startLoad()
{
    reloadRequested_ = false;
    LoadRequest request;
    if (destination_)
        request.destination = *destination_;
    if (isSearching())
        request.query = query_;
    request.sort = sort_;
    request.fromFilter = fromFilter_;
    request.listFilter = listFilter_;
    request.downloadsFolder = indexer_->configuration().downloadsFolder();
    request.parser = parser_;
    // Every reload supersedes the ones before it: their results are dropped when they land.
    const std::uint64_t generation = ++loadGeneration_;
    runInBackground([request = std::move(request), store = store_] { return request.run(*store); },
        [this, generation](LoadRequest::Result result) {
            if (generation == loadGeneration_)
                apply(std::move(result));
        });
}

void AppModel::apply(LoadRequest::Result result)
{
    ChangeScope scope(*this);
    setStats(std::move(result.stats));
    if (result.home)
        setHome(std::move(*result.home));
    setFiles(std::move(result.files));
    setListSummary(std::move(result.summary));
    setShownCount(result.shownCount);
    setCollections(std::move(result.collections));
    setFromChoices(std::move(result.fromChoices));
    if (result.downloadSources) {
        setDownloadSources(std::move(*result.downloadSources));
        setDistinctSourceCount(result.distinctSourceCount);
    }
    setRecentDownloads(std::move(result.recentDownloads));
    // Only the latest load lands, and it was started after the last change of destination.
    assign(loadPending_, false, Field::loadPending);
    ++loadsApplied_;
    // Only a load started after the debounce ran lands here (older ones are dropped), so once
    // no search waits for its debounce the lists show the typed text's results.
    const bool searchWaits = searchTask_ && searchTask_->isPending();
    if (!searchWaits)
        assign(searchPending_, false, Field::searchPending);
    if (!pendingSelection_)
        return;
    const std::string path = *pendingSelection_;
    if (std::none_of(files_.begin(), files_.end(),
            [&](const FileRecord& record) { return record.path == path; }))
        return;
    setSelection({path});
    // A debounced search still to run clears the selection and loads again (a reveal clears
    // the search field): the path stays pending so that load selects it once more.
    if (!searchWaits)
        setPendingSelection(std::nullopt);
}

} // namespace ambrel
