#pragma once
// QuickSearchModel: the state and the rules of the floating quick-search panel. It holds the
// field's text, the query parsed from it, up to eight matching files, the three newest recent
// searches, the example chips, the selected row, and two counters by which it asks the view to
// focus the field or to move the caret to the end. One instance lives as long as the process;
// the panel's controller creates it and calls `prepare` for every showing.
//
// Searching. A change of the text starts a 60 ms timer; a burst of keystrokes ends in one
// refresh for the whole text. A refresh parses the text on the main thread and reads the index
// off it: the newest files for a blank text, nothing (and no read at all) for a text that parses
// to the empty query (stop words only), else the best eight matches. A refresh's files are
// applied only while the field still holds the text it started from, and never after a newer
// refresh's files were applied: refreshes that overlap (the one of `prepare`, the debounced one,
// the one after an index change) land in the order they were asked for, so an older read that
// finishes last cannot bring back a file the newer one no longer found.
//
// Recent searches live in the setting "quickSearchHistory" (newest first, at most ten), read once
// at creation and written whole after every change. Example chips are offered only when they
// find something: each example not among the three newest recent searches is searched (limit
// one) off the main thread, and those with a hit are shown, the first six; when none hits, the
// first six candidates are shown all the same.
//
// QML reads the properties below (every rule the view applies is computed here) and calls the
// invokable operations. Main thread only.

#include "app/model/AppEnvironment.h"
#include "app/model/MainThreadHandoff.h"
#include "app/model/lists/FileListModel.h"
#include "app/model/lists/ValueListModel.h"
#include "app/model/quicksearch/QuickSearchExample.h"
#include "app/model/quicksearch/QuickSearchHint.h"
#include "app/model/text/ChipLabel.h"
#include "core/FileRecord.h"
#include "search/QueryParser.h"
#include "search/SearchHistory.h"
#include "search/SearchQuery.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel {

class AppSettings;
class IndexStore;

// What can be done with a file from the panel: open it (a program is shown in the file manager
// instead), show it in the main window, or show it in the file manager.
enum class QuickSearchAction { open, showInAmbrel, showInFileManager };

// The panel's file rows: the records with the details line each row shows under the name.
class QuickSearchResultList : public FileListModel {
    Q_OBJECT

public:
    enum Role { DetailsRole = SelectedRole + 1 };

    using FileListModel::FileListModel;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

class QuickSearchModel : public QObject {
    Q_OBJECT

    Q_PROPERTY(QString text READ textForView WRITE setTextFromView NOTIFY textChanged)
    Q_PROPERTY(bool blank READ isBlank NOTIFY textChanged)
    Q_PROPERTY(QStringList recentSearches READ recentSearchesForView NOTIFY rowsChanged)
    Q_PROPERTY(ambrel::QuickSearchResultList* results READ resultList CONSTANT)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY rowsChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    // "search", "file", or "" when no row is selected.
    Q_PROPERTY(QString selectedKind READ selectedKind NOTIFY selectedRowChanged)
    // "examples", "chips" or "": what shows under the field.
    Q_PROPERTY(QString suggestions READ suggestions NOTIFY suggestionsChanged)
    // Each {id, text, symbol}, as a list that changes by row: the chips that stay keep their
    // places when the examples that find nothing leave.
    Q_PROPERTY(ambrel::IdentityListModel* examples READ exampleList CONSTANT)
    // The labels of the parsed query's chips, in order.
    Q_PROPERTY(QStringList queryChips READ queryChipsForView NOTIFY queryChanged)
    Q_PROPERTY(QString fileSectionTitle READ fileSectionTitle NOTIFY textChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY textChanged)
    // Each {key, label}: what Return does with the selected row, then the close hint.
    Q_PROPERTY(QList<ambrel::QuickSearchHint> footerHints READ footerHintsForView NOTIFY
            selectedRowChanged)
    Q_PROPERTY(int focusToken READ focusToken NOTIFY focusTokenChanged)
    Q_PROPERTY(int fillToken READ fillToken NOTIFY fillTokenChanged)

public:
    // The index reads a refresh makes; each may throw, which counts as no files. Called off the
    // main thread.
    struct Reads {
        // The best matches of a query, at most `limit`.
        std::function<std::vector<FileRecord>(const SearchQuery&, int limit)> search;
        // The newest files, at most `limit`.
        std::function<std::vector<FileRecord>(int limit)> recentFiles;

        // IndexStore::search in relevance order and IndexStore::recentFiles.
        static Reads over(std::shared_ptr<IndexStore> store);
    };

    // One example query offered under an empty field.
    struct Example {
        const char* query; // English text, the key of its translation
        const char* systemImage; // symbol name

        QString text() const; // in the user's language
        friend bool operator==(const Example& a, const Example& b)
        {
            return std::string_view(a.query) == b.query;
        }
    };
    // The nine examples, in the order they are offered.
    static const std::vector<Example>& allExamples();

    // A row of the list: a recent search, or a file.
    struct Row {
        enum class Kind { search, file };
        Kind kind = Kind::search;
        std::string text; // the recent search
        FileRecord file;

        static Row search(std::string text) { return {Kind::search, std::move(text), {}}; }
        static Row forFile(FileRecord file) { return {Kind::file, {}, std::move(file)}; }
        bool operator==(const Row&) const = default;
    };

    // A key hint of the footer.
    using Hint = QuickSearchHint;

    static constexpr double debounce = 0.06;
    static constexpr int resultLimit = 8;
    static constexpr int shownRecentSearches = 3;
    static constexpr int shownExamples = 6;
    static constexpr const char* historyKey = "quickSearchHistory";

    // Reads the history from the settings. Uses the environment's scheduler, clock, background
    // runner and settings.
    QuickSearchModel(const AppEnvironment& environment, Reads reads, QObject* parent = nullptr);
    ~QuickSearchModel() override;

    QuickSearchModel(const QuickSearchModel&) = delete;
    QuickSearchModel& operator=(const QuickSearchModel&) = delete;

    // --- State ---

    const std::string& text() const { return text_; }
    // Schedules a search when the text changed.
    void setText(std::string text);
    const SearchQuery& query() const { return query_; }
    const std::vector<FileRecord>& results() const { return results_; }
    int selectedIndex() const { return selectedIndex_; }
    const std::vector<Example>& examples() const { return examples_; }
    int focusToken() const { return focusToken_; }
    int fillToken() const { return fillToken_; }
    const SearchHistory& history() const { return history_; }

    // Set by the controller: what a click on a file row does.
    std::function<void(const FileRecord&, QuickSearchAction)> onOpen;

    // --- Derived ---

    // Nothing but spaces and tabs (Unicode space separators); a line break is not blank.
    bool isBlank() const;
    static bool isBlank(std::string_view text);
    // The three newest recent searches while the text is blank, else none.
    std::vector<std::string> recentSearches() const;
    // The recent searches, then the files.
    std::vector<Row> rows() const;
    // The row at the selected index; none when the index is past the rows.
    std::optional<Row> selectedRow() const;

    // --- Operations ---

    // Readies the model for one showing: the text, focus in the field, results now, examples.
    void prepare(std::string text);
    // Moves the selection by +1 or -1, staying within the rows.
    void moveSelection(int step);
    // Writes a text into the field as if typed and asks for the caret at its end.
    void fill(std::string text);
    // Records a search in the history and stores the history.
    void remember(std::string_view text);
    // Forgets one recent search and stores the history.
    void forget(std::string_view text);
    // Forgets every recent search and stores the history.
    void clearHistory();
    // Parses the text and reads the matching files; keeps the selected row selected when asked
    // and the row is still there.
    void refresh(bool keepSelection);
    // Works out which examples find something.
    void refreshExamples();
    // Refreshes 60 ms after the last call.
    void scheduleSearch();

    // --- Rules the view shows ---

    // Under a file's name: its quoted excerpt when it matched by its text, else its folder,
    // size, date and (for a download) source, joined by " · ".
    static QString detailsLine(const FileRecord& file);
    // The key hints for the selected row (none counts as a file row), then "esc" "Close".
    static std::vector<Hint> footerHints(const std::optional<Row>& selected);
    QString fileSectionTitle() const;
    QString emptyText() const;
    QString suggestions() const;
    // "search", "file", or "" when no row is selected.
    QString selectedKind() const;
    int rowCount() const;

    QuickSearchResultList* resultList() const { return resultList_; }

    // --- For QML ---

    Q_INVOKABLE void fill(const QString& text) { fill(text.toStdString()); }
    Q_INVOKABLE void forget(const QString& text) { forget(text.toStdString()); }
    Q_INVOKABLE void clearHistoryFromView() { clearHistory(); }
    // A click on the file row at `index` among the results.
    Q_INVOKABLE void openResult(int index);

signals:
    void textChanged();
    void queryChanged();
    void rowsChanged();
    void selectedIndexChanged();
    void selectedRowChanged();
    void examplesChanged();
    void suggestionsChanged();
    void focusTokenChanged();
    void fillTokenChanged();

private:
    // Sends the change signals of one entry point once its outermost scope closes, for the
    // values that differ from those at its start.
    class ChangeScope;
    struct Snapshot;
    Snapshot snapshot() const;
    void emitChanges(const Snapshot& before);

    void setSelectedIndex(int index);
    void applyResults(std::vector<FileRecord> files, const std::optional<Row>& anchor);
    void storeHistory();

    QString textForView() const { return QString::fromStdString(text_); }
    void setTextFromView(const QString& text) { setText(text.toStdString()); }
    QStringList recentSearchesForView() const;
    IdentityListModel* exampleList() { return &exampleList_; }
    void updateExampleList();
    QStringList queryChipsForView() const;
    QList<QuickSearchHint> footerHintsForView() const;

    AppEnvironment environment_;
    Reads reads_;
    QueryParser parser_;
    std::shared_ptr<MainThreadHandoff> handoff_;

    std::string text_;
    SearchQuery query_;
    std::vector<FileRecord> results_;
    int selectedIndex_ = 0;
    std::vector<Example> examples_;
    int focusToken_ = 0;
    int fillToken_ = 0;
    SearchHistory history_;
    TaskHandle searchTask_;

    // Refreshes in the order asked: the newest asked, and the newest whose files were applied.
    std::uint64_t refreshRequested_ = 0;
    std::uint64_t refreshApplied_ = 0;
    std::uint64_t examplesRequested_ = 0;
    std::uint64_t examplesApplied_ = 0;

    int scopeDepth_ = 0;
    std::unique_ptr<Snapshot> scopeStart_;

    QuickSearchResultList* resultList_;
    ValueListModel<QuickSearchExample> exampleList_;
};

} // namespace ambrel
