/*
 * Presents an AppModel to the file browser view, together with the flag for whether the browser
 * shows search chips. Each getter computes its value when it is read, mostly by passing model
 * values and showsChips_ to free functions. Each getter returns an empty or false value while no
 * model is set. followModel passes the model's change signals and changed to follow, so every
 * derived property is re-read together. The invokable methods check their index and then write
 * back through the model's setters.
 */
#include "app/model/library/FileBrowserModel.h"

#include "app/model/text/DisplayText.h"
#include "app/model/text/SourceLook.h"

namespace ambrel {

FileBrowserModel::FileBrowserModel(QObject* parent)
    : ScreenFace(parent)
{
}

// Every derived property here notifies through changed. A getter that starts reading a further
// model value needs that value's change signal added to this list, or the view will not re-read it
// when the value changes.
void FileBrowserModel::followModel()
{
    follow(
        {&AppModel::destinationChanged, &AppModel::fromFilterChanged, &AppModel::listFilterChanged,
            &AppModel::searchTextChanged, &AppModel::queryChanged, &AppModel::filesChanged,
            &AppModel::listSummaryChanged, &AppModel::collectionsChanged,
            &AppModel::fromChoicesChanged, &AppModel::indexStateChanged, &AppModel::sortChanged,
            &AppModel::searchPendingChanged, &AppModel::loadPendingChanged},
        &FileBrowserModel::changed);
}

void FileBrowserModel::setShowsChips(bool shows)
{
    // Returning early when the value is unchanged avoids emitting changed, which would make the
    // view re-read every property.
    if (showsChips_ == shows)
        return;
    showsChips_ = shows;
    // Both signals are emitted: the showsChips property notifies on its own signal, while
    // breadcrumbs, counts, menus and the other derived properties notify on changed.
    emit showsChipsChanged();
    emit changed();
}

QList<Breadcrumb> FileBrowserModel::breadcrumbs() const
{
    // In search-results mode (showsChips_) there are no breadcrumbs. There are also none without a
    // model or an open destination.
    if (!model_ || showsChips_ || !model_->destination())
        return {};
    const auto crumbs = model_->destination()->breadcrumbs();
    // Copies the destination's breadcrumbs into a QList by iterator range.
    return {crumbs.begin(), crumbs.end()};
}

void FileBrowserModel::openBreadcrumb(int index)
{
    // A negative index is rejected before the size check, so the cast to std::size_t below never
    // wraps. With three crumbs, index 3 returns at the size check.
    if (!model_ || showsChips_ || !model_->destination() || index < 0)
        return;
    const auto crumbs = model_->destination()->breadcrumbs();
    if (index >= static_cast<int>(crumbs.size()))
        return;
    // The destination is copied out of a local list and then moved into the model. An entry whose
    // destination tests false leaves the model as it is.
    if (auto destination = crumbs[static_cast<std::size_t>(index)].destination)
        model_->setDestination(std::move(destination));
}

QString FileBrowserModel::countText() const
{
    // showsCounts is false without a model, so model_ is dereferenced only after this check.
    if (!showsCounts())
        return {};
    return browserCountText(model_->listSummary(), model_->files(),
        browserCategory(model_->destination(), showsChips_));
}

QString FileBrowserModel::headingTitle() const
{
    // Without a model, the title is computed as though no destination were open.
    return browserHeadingTitle(model_ ? model_->destination() : std::nullopt, showsChips_);
}

bool FileBrowserModel::showsSaveSearch() const
{
    return model_ && ambrel::showsSaveSearch(showsChips_, model_->query());
}

bool FileBrowserModel::showsCollections() const
{
    return model_ && !showsChips_ && !model_->collections().empty();
}

BrowserEmptyState FileBrowserModel::emptyState() const
{
    if (!model_)
        return {};
    // The empty state depends on the list filter, whether a From filter is set, chip mode, the
    // typed text, and whether the index is still in its scanning phase.
    return browserEmptyState(model_->listFilter(), model_->fromFilter().has_value(), showsChips_,
        model_->searchText(), model_->indexState().phase == AppModel::IndexState::Phase::scanning);
}

bool FileBrowserModel::showsEmptyState() const
{
    // Stays false while either a search or a destination load is pending.
    return model_ && !model_->searchPending() && !model_->loadPending();
}

bool FileBrowserModel::showsCounts() const
{
    return model_ && !model_->loadPending();
}

namespace {

// The UTF-8 conversion takes an explicit length because a string_view need not end in a null
// character. The third field is left at its default.
MenuChoice choice(std::string_view value, const QString& title)
{
    return {QString::fromUtf8(value.data(), qsizetype(value.size())), title, {}};
}

} // namespace

QList<MenuChoice> FileBrowserModel::dateChoices() const
{
    // Date choices do not depend on the model. "Any Date" comes first with an empty value, then
    // each range in the order allDateRanges gives.
    QList<MenuChoice> choices {choice({}, localized("Any Date"))};
    for (ListFilter::DateRange range : ListFilter::allDateRanges())
        choices.append(choice(ListFilter::rawValue(range), localizedTitle(range)));
    return choices;
}

QList<MenuChoice> FileBrowserModel::sizeChoices() const
{
    QList<MenuChoice> choices {choice({}, localized("Any Size"))};
    if (!model_)
        return choices;
    // The query that decides which size ranges are offered is the search query while searching.
    // Otherwise it is the open destination's query, parsed with the model's parser. Otherwise
    // there is none.
    std::optional<SearchQuery> base;
    if (model_->isSearching())
        base = model_->query();
    else if (model_->destination())
        base = model_->destination()->query(model_->parser());
    for (ListFilter::SizeRange range : ambrel::sizeChoices(base, model_->listFilter().size))
        choices.append(choice(ListFilter::rawValue(range), localizedTitle(range)));
    return choices;
}

QList<MenuChoice> FileBrowserModel::sortChoices() const
{
    QList<MenuChoice> choices;
    if (!model_)
        return choices;
    // Which sorts are offered depends on the typed search text.
    for (FileSort sort : ambrel::sortChoices(model_->searchText()))
        choices.append(choice(sort.rawValue(), localizedTitle(sort)));
    return choices;
}

QList<MenuChoice> FileBrowserModel::fromChoices() const
{
    QList<MenuChoice> choices;
    if (!model_)
        return choices;
    for (const SourceCount& source : model_->fromChoices()) {
        // A source with a host is titled by that host, otherwise by its display name. Two spaces
        // and the count follow the title.
        const QString title
            = source.host ? QString::fromStdString(*source.host) : sourceDisplayName(source.source);
        // The value is left empty because chooseFrom selects by index. The order of these items
        // must therefore match model_->fromChoices().
        choices.append(MenuChoice {{}, title + QStringLiteral("  ") + countNumberText(source.count),
            sourceSymbol(source.key())});
    }
    return choices;
}

void FileBrowserModel::chooseFrom(int index)
{
    if (!model_)
        return;
    // Any negative index clears the From filter, so all sources show. An index past the end
    // changes nothing.
    if (index < 0) {
        model_->setFromFilter(std::nullopt);
        return;
    }
    const auto& sources = model_->fromChoices();
    if (index < static_cast<int>(sources.size()))
        model_->setFromFilter(sources[static_cast<std::size_t>(index)].key());
}

QString FileBrowserModel::dateLabel() const
{
    return dateMenuLabel(model_ ? model_->listFilter().date : std::nullopt);
}

QString FileBrowserModel::sizeLabel() const
{
    return sizeMenuLabel(model_ ? model_->listFilter().size : std::nullopt);
}

QString FileBrowserModel::sortLabel() const
{
    return model_ ? localizedTitle(model_->sort()) : QString();
}

QString FileBrowserModel::fromLabel() const
{
    return fromMenuLabel(model_ ? model_->fromFilter() : std::nullopt);
}

bool FileBrowserModel::dateActive() const
{
    return model_ && model_->listFilter().date.has_value();
}

bool FileBrowserModel::sizeActive() const
{
    return model_ && model_->listFilter().size.has_value();
}

bool FileBrowserModel::fromActive() const
{
    return model_ && model_->fromFilter().has_value();
}

bool FileBrowserModel::showsFromMenu() const
{
    return model_
        && ambrel::showsFromMenu(model_->fromChoices().size(), model_->fromFilter().has_value());
}

bool FileBrowserModel::showsClearFilters() const
{
    return model_
        && ambrel::showsClearFilters(model_->listFilter(), model_->fromFilter().has_value());
}

void FileBrowserModel::clearListFilters()
{
    // The member form only guards against a missing model before calling the free function.
    if (model_)
        ambrel::clearListFilters(*model_);
}

void clearListFilters(AppModel& model)
{
    // Setting a default ListFilter resets the whole list filter. The From filter is cleared after
    // it, as a second setter call.
    model.setListFilter({});
    model.setFromFilter(std::nullopt);
}

} // namespace ambrel
