// The search and load pipeline of AppModel: the debounced search, reload and apply.

#include "app/model/AppModel.h"

#include <QPointer>

#include <utility>

namespace ambrel {

void AppModel::scheduleSearch()
{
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

void AppModel::reload() { }

} // namespace ambrel
