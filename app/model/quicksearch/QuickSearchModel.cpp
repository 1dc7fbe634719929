/*
 * Holds the quick-search panel's state and derives what the view reads from it: the rows are the
 * recent searches (shown only while the field is blank) followed by results_, and the selected
 * kind, hints and section texts are computed on each read. Each public operation opens a
 * ChangeScope; the outermost scope snapshots the observed values on entry and, on exit, pushes
 * results_ into the result list and emits one signal for each value that differs. Searches and
 * example checks run through environment_.runInBackground and come back through the handoff, where
 * generation counters drop answers older than one already applied. The history is read from
 * settings at construction and written back whole after each edit.
 */
#include "app/model/quicksearch/QuickSearchModel.h"

#include "app/model/AppSettings.h"
#include "app/model/text/DisplayText.h"
#include "app/model/text/FileDisplay.h"
#include "index/store/IndexStore.h"
#include "search/Calendar.h"

#include <QPointer>

#include <algorithm>

namespace ambrel {

// --- Result rows ---

QVariant QuickSearchResultList::data(const QModelIndex& index, int role) const
{
    // Only the details role is added here; every other role is answered by the file list.
    if (role != DetailsRole)
        return FileListModel::data(index, role);
    if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(records().size()))
        return {};
    // The details line is computed from the record on each read, not stored.
    return QuickSearchModel::detailsLine(records()[static_cast<std::size_t>(index.row())]);
}

QHash<int, QByteArray> QuickSearchResultList::roleNames() const
{
    auto names = FileListModel::roleNames();
    names.insert(DetailsRole, "details");
    return names;
}

// --- Observation ---

struct QuickSearchModel::Snapshot {
    // Every value the view observes, derived ones (rows, selected kind, suggestions) included, so
    // emitChanges can compare before with after.
    std::string text;
    SearchQuery query;
    std::vector<Row> rows;
    int selectedIndex = 0;
    QString selectedKind;
    std::vector<Example> examples;
    QString suggestions;
    int focusToken = 0;
    int fillToken = 0;
};

class QuickSearchModel::ChangeScope {
public:
    explicit ChangeScope(QuickSearchModel& model)
        : model_(model)
    {
        // Only the outermost scope takes a snapshot; nested scopes, such as setText inside
        // prepare, just raise the depth, so one operation sends each signal at most once.
        if (model_.scopeDepth_++ == 0)
            model_.scopeStart_ = std::make_unique<Snapshot>(model_.snapshot());
    }
    ~ChangeScope()
    {
        if (--model_.scopeDepth_ != 0)
            return;
        // Moved into a local first, so a signal handler that opens a new scope and replaces
        // scopeStart_ cannot free the snapshot still being compared.
        auto before = std::move(model_.scopeStart_);
        model_.emitChanges(*before);
    }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

private:
    QuickSearchModel& model_;
};

QuickSearchModel::Snapshot QuickSearchModel::snapshot() const
{
    return {text_, query_, rows(), selectedIndex_, selectedKind(), examples_, suggestions(),
        focusToken_, fillToken_};
}

void QuickSearchModel::emitChanges(const Snapshot& before)
{
    // The result list is updated on every outermost exit and before any signal, so handlers
    // already see the new file rows.
    resultList_->update(results_);
    const Snapshot now = snapshot();
    if (now.text != before.text)
        emit textChanged();
    if (!(now.query == before.query))
        emit queryChanged();
    if (now.rows != before.rows)
        emit rowsChanged();
    if (now.selectedIndex != before.selectedIndex)
        emit selectedIndexChanged();
    // Fires when either the kind or the index differs, since both select which row the hints and
    // kind describe.
    if (now.selectedKind != before.selectedKind || now.selectedIndex != before.selectedIndex)
        emit selectedRowChanged();
    if (now.examples != before.examples) {
        // The example list is rebuilt only when the examples differ; examples compare by query
        // text alone.
        updateExampleList();
        emit examplesChanged();
    }
    if (now.suggestions != before.suggestions)
        emit suggestionsChanged();
    if (now.focusToken != before.focusToken)
        emit focusTokenChanged();
    if (now.fillToken != before.fillToken)
        emit fillTokenChanged();
}

// --- Reads and examples ---

QuickSearchModel::Reads QuickSearchModel::Reads::over(std::shared_ptr<IndexStore> store)
{
    // Each lambda holds its own shared_ptr to the store, so the store lives as long as any copy of
    // the reads.
    return {[store](const SearchQuery& query, int limit) {
                return store->search(query, FileSort::relevance, limit);
            },
        [store](int limit) { return store->recentFiles(limit); }};
}

QString QuickSearchModel::Example::text() const
{
    return localized(query);
}

const std::vector<QuickSearchModel::Example>& QuickSearchModel::allExamples()
{
    // The order matters: until the first example check answers, the constructor shows the first
    // six.
    static const std::vector<Example> examples {
        {"pdfs from gmail", "envelope"},
        {"screenshots with wifi password", "text.viewfinder"},
        {"downloaded yesterday", "arrow.down.circle"},
        {"photos from my iphone", "iphone"},
        {"videos over 1 GB", "externaldrive"},
        {"presentations from last month", "calendar"},
        {"screenshots from last week", "camera.viewfinder"},
        {"pdfs downloaded this week", "arrow.down.doc"},
        {"installers older than 3 months", "shippingbox"},
    };
    return examples;
}

namespace {

std::vector<std::string> storedHistory(const AppSettings& settings)
{
    const QVariant value = settings.value(QString::fromLatin1(QuickSearchModel::historyKey));
    std::vector<std::string> entries;
    // The settings file writes a list of one text as that text alone.
    if (value.typeId() == QMetaType::QString) {
        entries.push_back(value.toString().toStdString());
        return entries;
    }
    // Any other type, or any entry that is not text, discards the whole history rather than
    // keeping part of it.
    if (value.typeId() != QMetaType::QStringList && value.typeId() != QMetaType::QVariantList)
        return {};
    for (const QVariant& entry : value.toList()) {
        if (entry.typeId() != QMetaType::QString)
            return {};
        entries.push_back(entry.toString().toStdString());
    }
    return entries;
}

// Runs a read, counting a failure as no files.
template<typename Read> std::vector<FileRecord> filesOrNone(Read read)
{
    try {
        // An exception of any type counts as no files.
        return read();
    } catch (...) {
        return {};
    }
}

} // namespace

// --- Creation ---

QuickSearchModel::QuickSearchModel(const AppEnvironment& environment, Reads reads, QObject* parent)
    : QObject(parent)
    , environment_(environment)
    , reads_(std::move(reads))
    , parser_(Calendar::current(), environment_.clock)
    , handoff_(std::make_shared<MainThreadHandoff>(this))
    , history_(environment_.settings ? storedHistory(*environment_.settings)
                                     : std::vector<std::string>())
    , resultList_(new QuickSearchResultList(this))
    , exampleList_(this)
{
    const auto& all = allExamples();
    // Shows the first six examples until refreshExamples reports which ones find something.
    examples_.assign(all.begin(), all.begin() + shownExamples);
    updateExampleList();
}

QuickSearchModel::~QuickSearchModel()
{
    // The background work captures `this` without a guard and comes back only through handoff_, so
    // the handoff is ended before the model goes; the debounced task also checks a QPointer.
    handoff_->end();
    if (searchTask_)
        searchTask_->cancel();
}

// --- Derived ---

bool QuickSearchModel::isBlank(std::string_view text)
{
    // Decoded from UTF-8 so multi-byte space separators count. Tab is listed on its own because it
    // is not a space separator; an empty text is blank, since all_of over nothing is true.
    const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return std::all_of(decoded.begin(), decoded.end(),
        [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; });
}

bool QuickSearchModel::isBlank() const
{
    return isBlank(text_);
}

std::vector<std::string> QuickSearchModel::recentSearches() const
{
    if (!isBlank())
        return {};
    const auto& entries = history_.entries;
    // At most three, taken from the front of the entries.
    const auto count = std::min<std::size_t>(entries.size(), shownRecentSearches);
    return {entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::vector<QuickSearchModel::Row> QuickSearchModel::rows() const
{
    std::vector<Row> rows;
    // Searches come first, so the file at results index i is row recentSearches().size() + i.
    for (auto& text : recentSearches())
        rows.push_back(Row::search(std::move(text)));
    for (const auto& file : results_)
        rows.push_back(Row::forFile(file));
    return rows;
}

std::optional<QuickSearchModel::Row> QuickSearchModel::selectedRow() const
{
    auto all = rows();
    // The index can outlive the rows, for instance after the results shrink; out of range gives
    // none rather than clamping.
    if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<int>(all.size()))
        return std::nullopt;
    return std::move(all[static_cast<std::size_t>(selectedIndex_)]);
}

// --- Operations ---

void QuickSearchModel::setText(std::string text)
{
    // An unchanged text opens no scope and does not restart the debounce.
    if (text == text_)
        return;
    ChangeScope scope(*this);
    text_ = std::move(text);
    scheduleSearch();
}

void QuickSearchModel::setSelectedIndex(int index)
{
    ChangeScope scope(*this);
    // No range check here; callers clamp, and selectedRow treats an index past the rows as none.
    selectedIndex_ = index;
}

void QuickSearchModel::scheduleSearch()
{
    // Cancelling the pending task restarts the 60 ms wait, so a burst of keystrokes ends in one
    // refresh.
    if (searchTask_)
        searchTask_->cancel();
    searchTask_ = environment_.scheduler->schedule(debounce, [self = QPointer(this)] {
        if (self)
            self->refresh(false);
    });
}

void QuickSearchModel::prepare(std::string text)
{
    ChangeScope scope(*this);
    // Setting the text inside the outer scope holds back its signals until prepare ends; the
    // refresh below runs at once, and the debounced one that setText schedules lands later with a
    // newer generation.
    setText(std::move(text));
    ++focusToken_;
    refresh(false);
    refreshExamples();
}

void QuickSearchModel::moveSelection(int step)
{
    const int count = rowCount();
    if (count == 0)
        return;
    // Clamped at both ends: with 5 rows, row 4 plus 1 stays 4 and row 0 minus 1 stays 0.
    setSelectedIndex(std::clamp(selectedIndex_ + step, 0, count - 1));
}

void QuickSearchModel::fill(std::string text)
{
    ChangeScope scope(*this);
    setText(std::move(text));
    // Raising fillToken_ is how the view is asked to put the caret at the end.
    ++fillToken_;
}

void QuickSearchModel::remember(std::string_view text)
{
    ChangeScope scope(*this);
    history_.record(text);
    storeHistory();
}

void QuickSearchModel::forget(std::string_view text)
{
    ChangeScope scope(*this);
    history_.remove(text);
    storeHistory();
    // Removing a search can leave one row fewer: with three searches, no files and row 2 selected,
    // the selection falls to row 1; with no rows left it is 0.
    setSelectedIndex(std::min(selectedIndex_, std::max(rowCount() - 1, 0)));
}

void QuickSearchModel::clearHistory()
{
    ChangeScope scope(*this);
    history_.clear();
    storeHistory();
    setSelectedIndex(0);
}

void QuickSearchModel::storeHistory()
{
    // Without settings the history lives only in memory.
    if (!environment_.settings)
        return;
    QStringList entries;
    for (const auto& entry : history_.entries)
        entries << QString::fromStdString(entry);
    environment_.settings->setValue(QString::fromLatin1(historyKey), entries);
}

void QuickSearchModel::refresh(bool keepSelection)
{
    ChangeScope scope(*this);
    // A copy of the text the refresh started from; the posted result is dropped once the field
    // holds anything else.
    const std::string text = text_;
    // The selected row is captured now so applyResults can find the same row among the new files.
    std::optional<Row> anchor = keepSelection ? selectedRow() : std::nullopt;
    query_ = parser_.parse(text);
    const std::uint64_t generation = ++refreshRequested_;

    const bool blank = isBlank(text);
    environment_.runInBackground([handoff = handoff_, reads = reads_, query = query_, blank, text,
                                     anchor = std::move(anchor), generation, this]() mutable {
        std::vector<FileRecord> files;
        // Blank text reads the newest files; a query that parses empty (stop words only) makes no
        // read and yields no files; any other reads the best matches.
        if (blank)
            files = filesOrNone([&] { return reads.recentFiles(resultLimit); });
        else if (!query.isEmpty())
            files = filesOrNone([&] { return reads.search(query, resultLimit); });
        handoff->post([files = std::move(files), anchor = std::move(anchor), text, generation,
                          this]() mutable {
            // Dropped when the field moved on, and when a newer refresh already landed.
            if (text != text_ || generation < refreshApplied_)
                return;
            refreshApplied_ = generation;
            applyResults(std::move(files), anchor);
        });
    });
}

void QuickSearchModel::applyResults(std::vector<FileRecord> files, const std::optional<Row>& anchor)
{
    ChangeScope scope(*this);
    results_ = std::move(files);
    if (!anchor) {
        // Without an anchor the selection goes back to the top row.
        selectedIndex_ = 0;
        return;
    }
    // A selected recent search keeps its index: the searches come before the files and the file
    // list does not change them.
    if (anchor->kind == Row::Kind::search)
        return;
    const auto found = std::find_if(results_.begin(), results_.end(),
        [&](const FileRecord& file) { return file.path == anchor->file.path; });
    // With three recent searches shown and the anchored file at results index 2, the selection
    // becomes row 5; if the file is gone it becomes 0.
    selectedIndex_ = found == results_.end()
        ? 0
        : static_cast<int>(recentSearches().size() + (found - results_.begin()));
}

void QuickSearchModel::refreshExamples()
{
    // The newest three entries are the recent searches shown, and examples whose translated text
    // matches one of them are skipped.
    std::vector<std::string> newest(history_.entries.begin(),
        history_.entries.begin()
            + static_cast<std::ptrdiff_t>(
                std::min<std::size_t>(history_.entries.size(), shownRecentSearches)));
    const SearchHistory recent(newest);

    std::vector<Example> candidates;
    std::vector<SearchQuery> queries;
    for (const Example& example : allExamples()) {
        const std::string text = example.text().toStdString();
        if (recent.contains(text))
            continue;
        candidates.push_back(example);
        // Queries are parsed here, on the main thread, and handed to the background task by value.
        queries.push_back(parser_.parse(text));
    }
    const std::uint64_t generation = ++examplesRequested_;

    environment_.runInBackground([handoff = handoff_, reads = reads_, queries = std::move(queries),
                                     candidates = std::move(candidates), generation, this] {
        std::vector<Example> found;
        for (std::size_t i = 0; i < queries.size(); ++i) {
            // A limit of one is enough to tell whether an example finds anything; a failing read
            // counts as no hit.
            if (!filesOrNone([&] { return reads.search(queries[i], 1); }).empty())
                found.push_back(candidates[i]);
        }
        // If two of the candidates hit, those two are shown; if none hits, the first six
        // candidates are shown.
        std::vector<Example> shown = found.empty() ? candidates : found;
        if (shown.size() > shownExamples)
            shown.resize(shownExamples);
        handoff->post([shown = std::move(shown), generation, this] {
            // Same ordering rule as refresh, with no text check, since the examples do not depend
            // on the field.
            if (generation < examplesApplied_)
                return;
            examplesApplied_ = generation;
            ChangeScope scope(*this);
            examples_ = shown;
        });
    });
}

void QuickSearchModel::openResult(int index)
{
    // Ignores an index outside the results and does nothing without an onOpen handler.
    if (index < 0 || index >= static_cast<int>(results_.size()) || !onOpen)
        return;
    // Copied before the call, so a handler that changes results_ does not invalidate the record it
    // was given.
    const FileRecord file = results_[static_cast<std::size_t>(index)];
    onOpen(file, QuickSearchAction::open);
}

// --- Rules the view shows ---

QString QuickSearchModel::detailsLine(const FileRecord& file)
{
    // A record with a snippet shows only the quoted excerpt, through the "%@" placeholder.
    if (file.snippet)
        return localizedWithText("“%@”", QString::fromStdString(*file.snippet));
    QStringList parts {abbreviatedFolderPath(file), sizeText(file), dateText(file)};
    if (auto source = sourceText(file))
        parts << *source;
    return parts.join(QStringLiteral(" · "));
}

std::vector<QuickSearchModel::Hint> QuickSearchModel::footerHints(
    const std::optional<Row>& selected)
{
    std::vector<Hint> hints;
    // No selection, like a file row, gets the file hints.
    if (selected && selected->kind == Row::Kind::search) {
        hints = {{QStringLiteral("↩"), localized("Search")},
            {QStringLiteral("Ctrl+↩"), localized("Search in Ambrel")}};
    } else {
        hints = {{QStringLiteral("↩"), localized("Open")},
            {QStringLiteral("Ctrl+↩"), localized("Show in Ambrel")},
            {QStringLiteral("Alt+↩"), localized("Show in File Manager")}};
    }
    hints.push_back({QStringLiteral("esc"), localized("Close")});
    return hints;
}

QString QuickSearchModel::fileSectionTitle() const
{
    return isBlank() ? localized("Recent Files") : localized("Files");
}

QString QuickSearchModel::emptyText() const
{
    return isBlank() ? localized("No recent files yet") : localized("No matching files");
}

QString QuickSearchModel::suggestions() const
{
    // Examples win while the field is blank; chips show only when the parsed query yields some;
    // else nothing shows.
    if (isBlank() && !examples_.empty())
        return QStringLiteral("examples");
    if (!chipLabels(query_).empty())
        return QStringLiteral("chips");
    return {};
}

// --- For QML ---

QStringList QuickSearchModel::recentSearchesForView() const
{
    QStringList list;
    for (const auto& text : recentSearches())
        list << QString::fromStdString(text);
    return list;
}

int QuickSearchModel::rowCount() const
{
    // Equals rows().size() without building the rows.
    return static_cast<int>(recentSearches().size() + results_.size());
}

QString QuickSearchModel::selectedKind() const
{
    const auto row = selectedRow();
    if (!row)
        return {};
    return row->kind == Row::Kind::search ? QStringLiteral("search") : QStringLiteral("file");
}

void QuickSearchModel::updateExampleList()
{
    std::vector<QuickSearchExample> rows;
    rows.reserve(examples_.size());
    for (const Example& example : examples_) {
        // The id is the English query, the text its translation, the symbol the image name.
        rows.push_back({QString::fromUtf8(example.query), example.text(),
            QString::fromUtf8(example.systemImage)});
    }
    exampleList_.update(rows);
}

QStringList QuickSearchModel::queryChipsForView() const
{
    QStringList labels;
    for (const ChipLabel& chip : chipLabels(query_))
        labels << chip.label;
    return labels;
}

QList<QuickSearchHint> QuickSearchModel::footerHintsForView() const
{
    const std::vector<Hint> hints = footerHints(selectedRow());
    return {hints.begin(), hints.end()};
}

} // namespace ambrel
