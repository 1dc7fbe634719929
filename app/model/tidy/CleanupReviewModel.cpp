/*
 * Backs the review list for one clean-up card. setKind chooses the card, update pulls that card's
 * items from the tidy report and rebuilds the rows, and a ReviewSelection tracks which paths are
 * ticked. shown_ holds the rows without tick state; showRows copies them and fills in the ticks
 * from the selection before passing them to rows_, so a tick change does not rebuild row details.
 * Moving goes through ask with the selected files.
 */
#include "app/model/tidy/CleanupReviewModel.h"

#include "app/model/text/DisplayText.h"
#include "search/ByteSize.h"

namespace ambrel {

QString CleanupReviewModel::kind() const
{
    return kind_ ? QString::fromStdString(std::string(CleanupCard::rawValue(*kind_))) : QString();
}

void CleanupReviewModel::setKind(const QString& raw)
{
    // An unrecognised raw kind gives no kind, and the following update then leaves the list empty.
    const auto kind = CleanupCard::kindFromRawValue(raw.toStdString());
    if (kind == kind_)
        return;
    kind_ = kind;
    // Clearing the selection lets the first update for the new card initialise it from that card's
    // paths.
    selection_ = {};
    emit kindChanged();
    update();
}

QString CleanupReviewModel::title() const
{
    return kind_ ? localizedTitle(*kind_) : QString();
}

QString CleanupReviewModel::detail() const
{
    return kind_ ? localizedDetail(*kind_) : QString();
}

QString CleanupReviewModel::backTitle() const
{
    return localized("Clean Up");
}

QString CleanupReviewModel::emptyTitle() const
{
    return localized("Nothing left here");
}

QString CleanupReviewModel::summary() const
{
    // Summed over every item, ticked or not.
    std::int64_t bytes = 0;
    for (const CleanupItem& item : items_)
        bytes += item.file.size;
    return reviewSummaryText(items_.size(), bytes);
}

QString CleanupReviewModel::selectionTitle() const
{
    return selectionButtonTitle(selection_.selected.size(), items_.size());
}

QString CleanupReviewModel::moveTitle() const
{
    return moveSelectedTitle(totalSize(selectedFileList()));
}

bool CleanupReviewModel::canMove() const
{
    // Also false while a move is in progress.
    return !selection_.selected.empty() && !moving();
}

std::vector<FileRecord> CleanupReviewModel::selectedFileList() const
{
    return selectedFiles(items_, selection_.selected);
}

std::vector<std::string> CleanupReviewModel::itemPaths() const
{
    std::vector<std::string> paths;
    for (const CleanupItem& item : items_)
        paths.push_back(item.file.path);
    return paths;
}

std::vector<FileRecord> CleanupReviewModel::offeredFiles() const
{
    std::vector<FileRecord> files;
    for (const CleanupItem& item : items_)
        files.push_back(item.file);
    return files;
}

void CleanupReviewModel::update()
{
    std::vector<CleanupItem> items;
    if (model() && kind_ && model()->tidy().cleanup)
        items = model()->tidy().cleanup->cardItems(*kind_).value_or(std::vector<CleanupItem> {});
    const bool isMoving = moving();
    // A change in the moving state alone still emits selectionChanged, so readers of canMove see
    // the new value even when the items are unchanged.
    const bool movingChanged = isMoving != wasMoving_;
    wasMoving_ = isMoving;
    // Identical items return early only once the selection is initialised, or when there is
    // nothing to select; otherwise the rows are rebuilt.
    if (items == items_ && (selection_.initialised || items_.empty())) {
        if (movingChanged)
            emit selectionChanged();
        return;
    }
    // The old paths are read before items_ is replaced, so they can be compared with the new ones.
    const std::vector<std::string> before = itemPaths();
    items_ = std::move(items);
    // Without a model the reason labels are computed against time 0.
    const double now = model() ? model()->environment().clock() : 0;
    const Calendar calendar = Calendar::current();
    shown_.clear();
    for (const CleanupItem& item : items_) {
        // TidyTileContent is not involved here; TidyFile::of fills row.folder, which the detail
        // line on the next line uses.
        CleanupReviewRow row {TidyFile::of(item.file), {}, false};
        row.detail = reviewRowDetail(reasonLabel(item.reason, now, calendar), row.folder);
        shown_.push_back(std::move(row));
    }
    const std::vector<std::string> after = itemPaths();
    // The selection follows the paths only when they change or on first use, so ticks survive
    // reports that change other item fields but keep the same paths.
    if (after != before || !selection_.initialised)
        selection_.follow(after);
    showRows();
    emit itemsChanged();
    emit selectionChanged();
}

void CleanupReviewModel::showRows()
{
    std::vector<CleanupReviewRow> rows = shown_;
    for (CleanupReviewRow& row : rows)
        row.ticked = selection_.selected.contains(row.path.toStdString());
    rows_.update(rows);
}

void CleanupReviewModel::appeared()
{
    update();
    if (model())
        model()->analyzeCleanup(false);
}

void CleanupReviewModel::setTicked(int index, bool ticked)
{
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size())
        return;
    // The copy makes a no-op, such as unticking an unticked row, emit nothing and leave the rows
    // untouched.
    const ReviewSelection before = selection_;
    selection_.setTicked(items_[static_cast<std::size_t>(index)].file.path, ticked);
    if (!(selection_ == before)) {
        showRows();
        emit selectionChanged();
    }
}

void CleanupReviewModel::toggleAll()
{
    const ReviewSelection before = selection_;
    selection_.toggleAll(itemPaths());
    if (!(selection_ == before)) {
        showRows();
        emit selectionChanged();
    }
}

void CleanupReviewModel::moveSelected()
{
    if (canMove())
        ask(selectedFileList());
}

void CleanupReviewModel::goBack()
{
    if (model())
        model()->setDestination(Destination::tidy().front()); // the overview
}

} // namespace ambrel
