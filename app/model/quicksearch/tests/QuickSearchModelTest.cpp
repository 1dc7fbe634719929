// The quick-search model headless: a fake clock and scheduler, background jobs the test can hold
// and run in any order, and a store that records every read. Covers the debounce, blank and
// empty queries, stale and overlapping results, the selection rules, the history and its
// setting, the example chips, and the texts the panel shows.

#include "app/model/quicksearch/QuickSearchModel.h"
#include "app/model/tests/ListModelCheck.h"
#include "app/model/tests/ModelFixture.h"
#include "app/model/tests/ViewValue.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <mutex>

using namespace ambrel;
using namespace ambrel::test;

namespace {

// Builds a record with a fixed modifiedAt and size, so rows differ only by path. The name is the
// text after the last '/'. With no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole
// path becomes the name.
FileRecord file(const std::string& path)
{
    FileRecord record;
    record.path = path;
    record.name = path.substr(path.rfind('/') + 1);
    record.modifiedAt = 1'690'000'000;
    record.size = 1000;
    return record;
}

// Keeps the order of the given paths. Tests compare result order against it.
std::vector<FileRecord> files(std::initializer_list<const char*> paths)
{
    std::vector<FileRecord> records;
    for (const char* path : paths)
        records.push_back(file(path));
    return records;
}

// An index the test fills, recording every read. Reads run on worker threads.
class RecordingStore {
public:
    // One entry per read. `recent` tells a recent-files read from a search read. For recent reads
    // the query stays default and only the limit is recorded.
    struct Call {
        bool recent = false;
        SearchQuery query;
        int limit = 0;
    };

    // Returns the search read and the recent read as lambdas that capture this, so the store must
    // outlive any model and job that holds them. The search read uses matches_ when it is set and
    // otherwise returns found_ whatever the query.
    QuickSearchModel::Reads reads()
    {
        return {[this](const SearchQuery& query, int limit) {
                    std::lock_guard lock(mutex_);
                    calls_.push_back({false, query, limit});
                    // The call is recorded before the throw, so failing reads still show in
                    // calls().
                    if (failing_)
                        throw std::runtime_error("the index is busy");
                    return matches_ ? matches_(query) : found_;
                },
            [this](int limit) {
                std::lock_guard lock(mutex_);
                calls_.push_back({true, {}, limit});
                // Returns all of recent_ and ignores the limit, so the model's own trimming or the
                // test data decides how many files appear.
                return recent_;
            }};
    }

    // Each setter takes the lock because a held or running job may read these fields on a worker
    // thread at the same time.
    void setFound(std::vector<FileRecord> records)
    {
        std::lock_guard lock(mutex_);
        found_ = std::move(records);
    }
    void setRecent(std::vector<FileRecord> records)
    {
        std::lock_guard lock(mutex_);
        recent_ = std::move(records);
    }
    void setMatches(std::function<std::vector<FileRecord>(const SearchQuery&)> matches)
    {
        std::lock_guard lock(mutex_);
        matches_ = std::move(matches);
    }
    void setFailing(bool failing)
    {
        std::lock_guard lock(mutex_);
        failing_ = failing;
    }
    // Returns a copy taken under the lock, so the caller can iterate while workers keep appending.
    std::vector<Call> calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void clearCalls()
    {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

private:
    // Mutable so the const calls() can lock it.
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::vector<FileRecord> found_;
    std::vector<FileRecord> recent_;
    std::function<std::vector<FileRecord>(const SearchQuery&)> matches_;
    bool failing_ = false;
};

// A settings store that counts the writes of the history.
class CountingStore : public MemorySettingsStore {
public:
    explicit CountingStore(std::shared_ptr<int> writes)
        : writes_(std::move(writes))
    {
    }
    // Counts only writes to the history key, then still forwards them so the value is stored and
    // can be read back.
    void setValue(const QString& key, const QVariant& value) override
    {
        if (key == QLatin1String(QuickSearchModel::historyKey))
            ++*writes_;
        MemorySettingsStore::setValue(key, value);
    }

private:
    std::shared_ptr<int> writes_;
};

// Members are destroyed in reverse order, so the model goes first. That happens before store and
// environment, whose reads and jobs it uses.
struct Fixture {
    ModelEnvironment environment;
    RecordingStore store;
    // A shared_ptr lets the counter survive the move of CountingStore into the environment while
    // the fixture still reads the same count.
    std::shared_ptr<int> historyWrites = std::make_shared<int>(0);
    AppEnvironment appEnvironment;
    std::unique_ptr<QuickSearchModel> model;

    explicit Fixture(const QVariant& storedHistory = {})
    {
        auto settings = std::make_unique<CountingStore>(historyWrites);
        // Seeds the stored history through the base class's setValue, which skips the counter, so
        // historyWrites counts only writes made by the model.
        if (storedHistory.isValid())
            settings->MemorySettingsStore::setValue(
                QString::fromLatin1(QuickSearchModel::historyKey), storedHistory);
        appEnvironment = environment.make({}, std::move(settings));
        model = std::make_unique<QuickSearchModel>(appEnvironment, store.reads());
        checkRows(*model->resultList(), *model);
    }

    // Runs every background job and delivers its result.
    void settle() { QVERIFY(environment.jobs->settle()); }
    // Moves the fake scheduler's time in seconds. Debounced work fires only through this, never by
    // waiting.
    void advance(double seconds) { environment.scheduler->advance(seconds); }

    // Parses with the model's clock and the current calendar, so expected queries with date words
    // match what the model builds.
    SearchQuery parse(const std::string& text) const
    {
        return QueryParser(Calendar::current(), appEnvironment.clock).parse(text);
    }

    QStringList stored() const
    {
        return appEnvironment.settings->value(QString::fromLatin1(QuickSearchModel::historyKey))
            .toStringList();
    }

    // Entries go newest last, so the final argument becomes the first history entry.
    void remember(std::initializer_list<const char*> newestLast)
    {
        for (const char* text : newestLast)
            model->remember(text);
    }
};

// Prefixes search rows with "search:" so search texts and file paths can be told apart in one flat
// list.
std::vector<std::string> pathsOfRows(const std::vector<QuickSearchModel::Row>& rows)
{
    std::vector<std::string> items;
    for (const auto& row : rows)
        items.push_back(
            row.kind == QuickSearchModel::Row::Kind::search ? "search:" + row.text : row.file.path);
    return items;
}

std::vector<std::string> exampleTexts(const QuickSearchModel& model)
{
    std::vector<std::string> texts;
    for (const auto& example : model.examples())
        texts.emplace_back(example.query);
    return texts;
}

} // namespace

class QuickSearchModelTest : public QObject {
    Q_OBJECT

private slots:
    // Checks that construction reads nothing from the index, shows no results, has selection 0,
    // and offers six example chips.
    void startsEmptyWithTheFirstSixExamples()
    {
        Fixture fixture;
        QuickSearchModel& model = *fixture.model;
        QCOMPARE(model.text(), std::string());
        QVERIFY(model.query().isEmpty());
        QVERIFY(model.results().empty());
        QCOMPARE(model.selectedIndex(), 0);
        QCOMPARE(model.examples().size(), std::size_t(6));
        QCOMPARE(std::string(model.examples().front().query), std::string("pdfs from gmail"));
        QCOMPARE(std::string(model.examples().back().query),
            std::string("presentations from last month"));
        QVERIFY(fixture.store.calls().empty());
    }

    // Three keystrokes, each within 60 ms of the one before, make one read for the whole text,
    // 60 ms after the last.
    void typingIsDebounced()
    {
        Fixture fixture;
        QuickSearchModel& model = *fixture.model;
        fixture.store.setFound(files({"/h/report.pdf"}));
        // Keystrokes 50 ms apart each restart the 60 ms wait before the read.
        model.setText("r");
        fixture.advance(0.05);
        model.setText("re");
        fixture.advance(0.05);
        model.setText("rep");
        // After "rep", 50 + 50 + 59 ms have passed, but only 59 ms since the last keystroke, so no
        // read is due yet.
        fixture.advance(0.059);
        fixture.settle();
        QVERIFY(fixture.store.calls().empty());

        // One more millisecond reaches 60 ms after "rep", so one read for the final text runs.
        fixture.advance(0.001);
        fixture.settle();
        const auto calls = fixture.store.calls();
        QCOMPARE(calls.size(), std::size_t(1));
        QVERIFY(!calls[0].recent);
        QVERIFY(calls[0].query == fixture.parse("rep"));
        // Search reads ask for up to 8 files. Other tests use limit 8 to tell refresh reads from
        // example reads.
        QCOMPARE(calls[0].limit, 8);
        QVERIFY(model.query() == fixture.parse("rep"));
        QCOMPARE(pathsOf(model.results()), std::vector<std::string> {"/h/report.pdf"});

        // The same text again schedules nothing.
        model.setText("rep");
        fixture.advance(1);
        fixture.settle();
        QCOMPARE(fixture.store.calls().size(), std::size_t(1));
    }

    // Each row gives a text, which kind of read it causes, how many recent searches show, and the
    // empty-list message.
    void whatATextReads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read"); // "recent", "search" or "none"
        QTest::addColumn<int>("recentSearches");
        QTest::addColumn<QString>("emptyText");

        // Blank text reads recent files and shows recent searches.
        QTest::newRow("empty") << ""
                               << "recent" << 3 << "No recent files yet";
        QTest::newRow("spaces and tabs") << " \t  "
                                         << "recent" << 3 << "No recent files yet";
        // U+00A0 and U+3000 count as blank, just like spaces and tabs.
        QTest::newRow("no-break and ideographic spaces")
            << QString::fromUtf8("\u00a0\u3000") << "recent" << 3 << "No recent files yet";
        // A line break is not blank and yields an empty query, so no read runs and the empty text
        // is the no-match message.
        QTest::newRow("a line break is not blank") << "\n"
                                                   << "none" << 0 << "No matching files";
        // Stop words alone also parse to no query, so nothing is read.
        QTest::newRow("stop words only") << "the of and"
                                         << "none" << 0 << "No matching files";
        QTest::newRow("words") << "budget"
                               << "search" << 0 << "No matching files";
    }

    void whatATextReads()
    {
        QFETCH(QString, text);
        QFETCH(QString, read);
        QFETCH(int, recentSearches);
        QFETCH(QString, emptyText);

        Fixture fixture;
        // Five searches are remembered with "five" newest. Only three are listed, newest first.
        fixture.remember({"one", "two", "three", "four", "five"});
        QuickSearchModel& model = *fixture.model;
        model.prepare(text.toStdString());
        fixture.settle();

        const auto calls = fixture.store.calls();
        // Examples read too; the first call is the refresh's.
        std::vector<RecordingStore::Call> refreshCalls;
        for (const auto& call : calls) {
            // Example reads use limit 1 (see the examples test), so keeping recent reads and
            // limit-8 reads leaves just the refresh's call.
            if (call.recent || call.limit == 8)
                refreshCalls.push_back(call);
        }
        if (read == "none") {
            QVERIFY(refreshCalls.empty());
        } else {
            QCOMPARE(refreshCalls.size(), std::size_t(1));
            QCOMPARE(refreshCalls[0].recent, read == "recent");
        }
        QCOMPARE(static_cast<int>(model.recentSearches().size()), recentSearches);
        if (recentSearches > 0) {
            // Only the three newest are shown, in newest-first order. When any show, the file
            // section is titled "Recent Files".
            QCOMPARE(model.recentSearches(), (std::vector<std::string> {"five", "four", "three"}));
            QCOMPARE(model.fileSectionTitle(), QString("Recent Files"));
        } else {
            QCOMPARE(model.fileSectionTitle(), QString("Files"));
        }
        QCOMPARE(model.emptyText(), emptyText);
    }

    // A blank field lists up to three recent searches, then the newest files; the text query
    // stays empty.
    void blankFieldListsRecentSearchesThenRecentFiles()
    {
        Fixture fixture;
        fixture.remember({"old", "budget", "pdfs from gmail", "holiday"});
        fixture.store.setRecent(files({"/h/a.pdf", "/h/b.jpg"}));
        QuickSearchModel& model = *fixture.model;
        QSignalSpy rows(&model, &QuickSearchModel::rowsChanged);
        // prepare reads at once, without a debounce, so settle alone delivers the rows.
        model.prepare("  ");
        fixture.settle();

        QVERIFY(model.query().isEmpty());
        QCOMPARE(pathsOfRows(model.rows()),
            (std::vector<std::string> {"search:holiday", "search:pdfs from gmail", "search:budget",
                "/h/a.pdf", "/h/b.jpg"}));
        QVERIFY(rows.count() >= 1);
        // rows() holds three search rows and two files, but the result list counts only the file
        // rows.
        QCOMPARE(model.resultList()->rowCount(), 2);
        QCOMPARE(model.suggestions(), QString("examples"));
    }

    void storeFailureListsNothing()
    {
        Fixture fixture;
        // Every search read throws. The result is an empty list with no selected row, not an error
        // shown to the user.
        fixture.store.setFailing(true);
        QuickSearchModel& model = *fixture.model;
        model.prepare("budget");
        fixture.settle();
        // With no rows, selectedRow() gives nothing even though selectedIndex stays 0.
        QVERIFY(model.results().empty());
        QVERIFY(!model.selectedRow());
        // Examples that fail count as no hit, so all candidates show.
        QCOMPARE(model.examples().size(), std::size_t(6));
    }

    // A slow read for a text the user has since changed is dropped; the read for the longer text
    // applies its own files.
    void resultsForAnOldTextAreDropped()
    {
        Fixture fixture;
        QuickSearchModel& model = *fixture.model;
        // "bud" finds bud.txt, and any other query, such as "budget", finds budget.pdf.
        fixture.store.setMatches([&](const SearchQuery& query) {
            return query == fixture.parse("bud") ? files({"/h/bud.txt"}) : files({"/h/budget.pdf"});
        });
        // Holding keeps jobs queued. Both debounces fire, so two read jobs wait, in order "bud"
        // (0) then "budget" (1).
        fixture.environment.jobs->hold(true);
        model.setText("bud");
        fixture.advance(0.06);
        model.setText("budget");
        fixture.advance(0.06);
        QCOMPARE(fixture.environment.jobs->heldCount(), 2);

        // Runs the "budget" read first, and sendPostedEvents delivers its result to the model on
        // this thread.
        fixture.environment.jobs->runHeld(1);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(pathsOf(model.results()), std::vector<std::string> {"/h/budget.pdf"});
        // The late "bud" read now delivers, but the text has moved on, so its result is dropped
        // and budget.pdf stays.
        fixture.environment.jobs->runHeld(0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(pathsOf(model.results()), std::vector<std::string> {"/h/budget.pdf"});
    }

    // Overlapping refreshes of the same text land in the order they were asked for: a read
    // made before a file went to the Trash, finishing after the read made since, does not bring
    // the file back.
    void overlappingRefreshesApplyInRequestOrder()
    {
        Fixture fixture;
        QuickSearchModel& model = *fixture.model;
        fixture.store.setFound(files({"/h/a.pdf", "/h/b.pdf"}));
        model.prepare("pdf");
        fixture.settle();
        fixture.store.clearCalls();

        fixture.environment.jobs->hold(true);
        model.refresh(true); // reads a.pdf and b.pdf, slowly
        // Index of the job just queued. Jobs from earlier in the test were settled, so this and
        // the next index point at these two refreshes.
        const int older = fixture.environment.jobs->heldCount() - 1;
        QCOMPARE(pathsOf(model.results()), (std::vector<std::string> {"/h/a.pdf", "/h/b.pdf"}));
        // a.pdf goes to the Trash, and the index change refreshes again.
        fixture.store.setFound(files({"/h/b.pdf"}));
        model.refresh(true);
        const int newer = fixture.environment.jobs->heldCount() - 1;

        // The newer request finishes first and applies b.pdf only.
        fixture.environment.jobs->runHeld(newer);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(pathsOf(model.results()), std::vector<std::string> {"/h/b.pdf"});
        // The older one's store read ran against the old index state.
        fixture.store.setFound(files({"/h/a.pdf", "/h/b.pdf"}));
        // The older request finishes last. It is dropped because a later request already applied,
        // so a.pdf does not come back.
        fixture.environment.jobs->runHeld(older);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(pathsOf(model.results()), std::vector<std::string> {"/h/b.pdf"});

        // In order, both apply.
        model.refresh(true);
        model.refresh(true);
        const int count = fixture.environment.jobs->heldCount();
        // Run in request order, both apply. The second reads after the store changed to c.pdf, so
        // c.pdf ends up shown.
        fixture.environment.jobs->runHeld(count - 2);
        QCoreApplication::sendPostedEvents();
        fixture.store.setFound(files({"/h/c.pdf"}));
        fixture.environment.jobs->runHeld(count - 1);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(pathsOf(model.results()), std::vector<std::string> {"/h/c.pdf"});
    }

    // An index change keeps a selected file selected at its new place (counting the recent
    // searches above it); a file that left selects the first row; a selected recent search
    // keeps its index.
    void refreshKeepsTheSelection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selectedBefore");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("selectedAfter");

        const QStringList moved {"/h/c", "/h/a", "/h/b"};
        // Text "report" lists the files only. Selecting 1 picks /h/b, and after reordering to c,
        // a, b it sits at index 2.
        QTest::newRow("file moved") << "report" << 1 << moved << 2;
        // A blank text lists "two" and "one" above the files, so 3 is /h/b. After reordering it
        // sits at 2 + 2 = 4.
        QTest::newRow("file moved below recent searches") << "" << 3 << moved << 4;
        // /h/b is gone, so the selection falls back to the first row.
        QTest::newRow("file gone") << "report" << 1 << QStringList {"/h/a", "/h/c"} << 0;
        // Index 1 is the recent search "one". The history did not change, so it stays at 1.
        QTest::newRow("recent search stays") << "" << 1 << QStringList {"/h/c"} << 1;
        QTest::newRow("first file stays first")
            << "report" << 0 << QStringList {"/h/a", "/h/b"} << 0;
    }

    void refreshKeepsTheSelection()
    {
        QFETCH(QString, text);
        QFETCH(int, selectedBefore);
        QFETCH(QStringList, after);
        QFETCH(int, selectedAfter);

        Fixture fixture;
        fixture.remember({"one", "two"});
        fixture.store.setFound(files({"/h/a", "/h/b"}));
        fixture.store.setRecent(files({"/h/a", "/h/b"}));
        QuickSearchModel& model = *fixture.model;
        model.prepare(text.toStdString());
        fixture.settle();
        // Steps one row at a time from 0 to reach selectedBefore.
        for (int i = 0; i < selectedBefore; ++i)
            model.moveSelection(+1);
        QCOMPARE(model.selectedIndex(), selectedBefore);

        std::vector<FileRecord> next;
        for (const QString& path : after)
            next.push_back(file(path.toStdString()));
        fixture.store.setFound(next);
        fixture.store.setRecent(next);
        model.refresh(true);
        fixture.settle();
        QCOMPARE(model.selectedIndex(), selectedAfter);

        // A refresh that does not keep the selection selects the first row.
        model.moveSelection(+1);
        // refresh(false) drops the kept selection and resets it to 0.
        model.refresh(false);
        fixture.settle();
        QCOMPARE(model.selectedIndex(), 0);
    }

    void moveSelectionStaysWithinTheRows()
    {
        Fixture fixture;
        QuickSearchModel& model = *fixture.model;
        // With no rows, moving does nothing and the index stays 0.
        model.moveSelection(+1);
        QCOMPARE(model.selectedIndex(), 0); // no rows: nothing moves

        // One recent search plus two recent files gives three rows, indices 0 to 2.
        fixture.remember({"one"});
        fixture.store.setRecent(files({"/h/a", "/h/b"}));
        model.prepare("");
        fixture.settle();
        QSignalSpy changed(&model, &QuickSearchModel::selectedIndexChanged);
        // Moving up from the first row stays put and emits no change signal.
        model.moveSelection(-1);
        QCOMPARE(model.selectedIndex(), 0);
        QCOMPARE(changed.count(), 0);
        // Five steps down stop at 2. Only the two real moves (0 to 1, 1 to 2) emit a signal.
        for (int i = 0; i < 5; ++i)
            model.moveSelection(+1);
        QCOMPARE(model.selectedIndex(), 2);
        QCOMPARE(model.selectedRow()->file.path, std::string("/h/b"));
        QCOMPARE(changed.count(), 2);

        // Typing makes the recent searches go before the refresh lands: the index may point
        // past the rows, and then no row is selected.
        model.setText("b");
        // The search row left at once, leaving two file rows, so index 2 is past the end.
        QCOMPARE(model.rows().size(), std::size_t(2));
        QVERIFY(!model.selectedRow());
        QCOMPARE(model.selectedKind(), QString());
    }

    void forgetKeepsTheSelectionWithinTheRows_data()
    {
        QTest::addColumn<int>("historySize");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("selectedAfter");
        QTest::addColumn<int>("rowsAfter");

        // Five entries show three rows. Forgetting the third brings the fourth up, so there are
        // still three rows and the index stays 2.
        QTest::newRow("next entry moves up") << 5 << 2 << 2 << 3;
        // Three entries. Forgetting the last row leaves two, and the selection moves up to 1.
        QTest::newRow("last row goes") << 3 << 2 << 1 << 2;
        // The only row goes, leaving no rows with the index at 0.
        QTest::newRow("only row goes") << 1 << 0 << 0 << 0;
    }

    void forgetKeepsTheSelectionWithinTheRows()
    {
        QFETCH(int, historySize);
        QFETCH(int, selected);
        QFETCH(int, selectedAfter);
        QFETCH(int, rowsAfter);

        Fixture fixture;
        QuickSearchModel& model = *fixture.model;
        for (int i = 0; i < historySize; ++i)
            model.remember("search " + std::to_string(i));
        model.prepare("");
        fixture.settle();
        for (int i = 0; i < selected; ++i)
            model.moveSelection(+1);
        // The text is read before forget, since afterwards the row at that index may be another
        // entry or none.
        const std::string text = model.selectedRow()->text;
        model.forget(text);
        QCOMPARE(model.selectedIndex(), selectedAfter);
        QCOMPARE(static_cast<int>(model.rows().size()), rowsAfter);
        // forget also rewrites the stored setting without the entry.
        QVERIFY(!fixture.stored().contains(QString::fromStdString(text)));
    }

    void clearHistoryForgetsEverySearch()
    {
        Fixture fixture;
        fixture.remember({"one", "two"});
        QuickSearchModel& model = *fixture.model;
        model.prepare("");
        fixture.settle();
        // Moves off row 0 so the check below shows that clearHistory resets the selection.
        model.moveSelection(+1);
        model.clearHistory();
        QVERIFY(model.history().entries.empty());
        QCOMPARE(model.selectedIndex(), 0);
        QVERIFY(fixture.stored().isEmpty());
        QVERIFY(model.recentSearches().empty());
    }

    // Recording normalises white space, replaces the same search in other letters, keeps ten,
    // and writes the setting every time, even when nothing changed.
    void rememberNormalisesReplacesAndKeepsTen()
    {
        Fixture fixture;
        QuickSearchModel& model = *fixture.model;
        // Runs of spaces and tabs collapse to one space and the ends are trimmed.
        model.remember("  pdfs   from\tgmail ");
        QCOMPARE(fixture.stored(), QStringList {"pdfs from gmail"});
        model.remember("budget");
        // The same search in other letters replaces the old entry. It keeps the new spelling and
        // moves to the front. This is the third write.
        model.remember("PDFS from Gmail");
        QCOMPARE(fixture.stored(), (QStringList {"PDFS from Gmail", "budget"}));
        QCOMPARE(*fixture.historyWrites, 3);

        // Blank text adds nothing but still writes the setting, so the count goes to 4.
        model.remember("   ");
        QCOMPARE(fixture.stored(), (QStringList {"PDFS from Gmail", "budget"}));
        QCOMPARE(*fixture.historyWrites, 4);

        // Twelve more entries overflow ten. The newest ten, "search 11" down to "search 2",
        // remain, and older ones are dropped.
        for (int i = 0; i < 12; ++i)
            model.remember("search " + std::to_string(i));
        QCOMPARE(fixture.stored().size(), 10);
        QCOMPARE(fixture.stored().front(), QString("search 11"));
        QCOMPARE(fixture.stored().back(), QString("search 2"));
        QCOMPARE(model.history().entries.size(), std::size_t(10));
    }

    // The stored history is read once, through the same normalising; anything that is not a
    // list of texts reads as empty.
    void storedHistoryIsRead_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("entries");

        QTest::newRow("list") << QVariant(QStringList {"b", "a"}) << QStringList {"b", "a"};
        // " b  c" becomes "b c". "B C" repeats it in other letters, so the first-seen spelling is
        // kept. "" is dropped.
        QTest::newRow("normalised and deduplicated")
            << QVariant(QStringList {" b  c", "B C", "", "a"}) << QStringList {"b c", "a"};
        // A single string reads as a one-entry list.
        QTest::newRow("one text") << QVariant(QString("only")) << QStringList {"only"};
        QTest::newRow("list of variants")
            << QVariant(QVariantList {QString("x"), QString("y")}) << QStringList {"x", "y"};
        QTest::newRow("number") << QVariant(42) << QStringList {};
        // One non-text item makes the whole list read as empty, not just that item.
        QTest::newRow("list with a number")
            << QVariant(QVariantList {QString("x"), 3}) << QStringList {};
        QTest::newRow("map") << QVariant(QVariantMap {{"a", "b"}}) << QStringList {};
        QStringList many;
        for (int i = 0; i < 14; ++i)
            many << QString("s%1").arg(i);
        // Of fourteen stored, the first ten in stored (newest-first) order are kept.
        QTest::newRow("more than ten") << QVariant(many) << many.mid(0, 10);
    }

    void storedHistoryIsRead()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, entries);
        // The history is seeded before the model is built, so the constructor's one read sees it.
        Fixture fixture(stored);
        QStringList read;
        for (const auto& entry : fixture.model->history().entries)
            read << QString::fromStdString(entry);
        QCOMPARE(read, entries);
    }

    // Through the settings file: a list of one entry comes back as that entry.
    void historySurvivesTheSettingsFile_data()
    {
        QTest::addColumn<QStringList>("entries");
        // Entries hold commas and quotes, which must not split or merge entries on the way through
        // the file.
        QTest::newRow("one") << QStringList {"pdfs, from gmail"};
        QTest::newRow("several") << QStringList {"a, b", "c \"d\"", "e"};
    }

    void historySurvivesTheSettingsFile()
    {
        QFETCH(QStringList, entries);
        QTemporaryDir directory;
        const QString path = directory.filePath("Ambrel.conf");
        ModelEnvironment environment;
        {
            auto appEnvironment = environment.make({}, makeFileSettingsStore(path));
            RecordingStore store;
            QuickSearchModel model(appEnvironment, store.reads());
            // Reverse order remembers the last entry first, so the stored newest-first list equals
            // entries.
            for (auto it = entries.crbegin(); it != entries.crend(); ++it)
                model.remember(it->toStdString());
        }
        auto appEnvironment = environment.make({}, makeFileSettingsStore(path));
        RecordingStore store;
        QuickSearchModel model(appEnvironment, store.reads());
        QStringList read;
        for (const auto& entry : model.history().entries)
            read << QString::fromStdString(entry);
        QCOMPARE(read, entries);
    }

    // Examples among the three newest searches are left out (case, accents and spaces aside);
    // the others show when they find something, else all of them.
    void examplesAreFilteredAndShownWhenTheyHit_data()
    {
        QTest::addColumn<QStringList>("historyNewestLast");
        QTest::addColumn<QStringList>("hits"); // examples whose query finds a file
        QTest::addColumn<QStringList>("shown");

        // The first six candidates are shown when no candidate hits. Later candidates appear in
        // other rows.
        QTest::newRow("nothing hits: first six")
            << QStringList {} << QStringList {}
            << QStringList {"pdfs from gmail", "screenshots with wifi password",
                   "downloaded yesterday", "photos from my iphone", "videos over 1 GB",
                   "presentations from last month"};
        // Hits follow the candidates' own order, not the order of this column.
        QTest::newRow("only hits, in order")
            << QStringList {} << QStringList {"installers older than 3 months", "videos over 1 GB"}
            << QStringList {"videos over 1 GB", "installers older than 3 months"};
        // "Downloaded   YESTERDÁY" matches "downloaded yesterday" once case, accents and spaces
        // are set aside. It is left out, and the seventh candidate fills the sixth place.
        QTest::newRow("recent searches left out")
            << QStringList {"Downloaded   YESTERDÁY", "x", "y"} << QStringList {}
            << QStringList {"pdfs from gmail", "screenshots with wifi password",
                   "photos from my iphone", "videos over 1 GB", "presentations from last month",
                   "screenshots from last week"};
        // "pdfs from gmail" is the fourth-newest search, so it is not excluded, and as the only
        // hit it shows alone.
        QTest::newRow("only the three newest searches count") << QStringList {"pdfs from gmail",
            "x", "y", "z"} << QStringList {"pdfs from gmail"} << QStringList {"pdfs from gmail"};
        // The only hitting example is a recent search and is left out. No other hits, so six of
        // the remaining candidates show.
        QTest::newRow("a recent search that would hit is not offered")
            << QStringList {"videos over 1 gb"} << QStringList {"videos over 1 GB"}
            << QStringList {"pdfs from gmail", "screenshots with wifi password",
                   "downloaded yesterday", "photos from my iphone", "presentations from last month",
                   "screenshots from last week"};
    }

    void examplesAreFilteredAndShownWhenTheyHit()
    {
        QFETCH(QStringList, historyNewestLast);
        QFETCH(QStringList, hits);
        QFETCH(QStringList, shown);

        Fixture fixture;
        std::vector<SearchQuery> hitting;
        for (const QString& hit : hits)
            hitting.push_back(fixture.parse(hit.toStdString()));
        // Only queries equal to a parsed hit text find a file, and all others find nothing.
        fixture.store.setMatches([hitting](const SearchQuery& query) {
            const bool hit = std::find(hitting.begin(), hitting.end(), query) != hitting.end();
            return hit ? files({"/h/hit"}) : std::vector<FileRecord>();
        });
        for (const QString& text : historyNewestLast)
            fixture.model->remember(text.toStdString());
        QSignalSpy changed(fixture.model.get(), &QuickSearchModel::examplesChanged);
        // The chips QML shows follow by row: those that stay keep their delegates.
        QAbstractItemModel& chips
            = *fixture.model->property("examples").value<IdentityListModel*>();
        // Passes the chips model and the model to checkRows before the examples refresh.
        checkRows(chips, *fixture.model);
        // Zero resets is expected: chips that stay keep their rows instead of being rebuilt.
        QSignalSpy chipResets(&chips, &QAbstractItemModel::modelReset);
        fixture.model->refreshExamples();
        fixture.settle();

        std::vector<std::string> expected;
        for (const QString& text : shown)
            expected.push_back(text.toStdString());
        QCOMPARE(exampleTexts(*fixture.model), expected);
        QStringList chipTexts;
        for (int row = 0; row < chips.rowCount(); ++row) {
            const QVariant chip
                = chips.data(chips.index(row, 0), chips.roleNames().key("modelData"));
            // In English, each chip's id equals its shown text, and every chip must carry a
            // non-empty symbol.
            QCOMPARE(viewValue(chip, "id"), viewValue(chip, "text")); // English
            QVERIFY(!viewValue(chip, "symbol").toString().isEmpty());
            chipTexts << viewValue(chip, "text").toString();
        }
        QCOMPARE(chipTexts, shown);
        QCOMPARE(chipResets.count(), 0);
        // Every read here comes from an example check, and each asks for one file, since a single
        // match is enough to count as a hit.
        for (const auto& call : fixture.store.calls())
            QCOMPARE(call.limit, 1);
    }

    // Each showing raises the focus token and reads at once, even with the same text.
    void prepareFocusesAndRefreshesAtOnce()
    {
        Fixture fixture;
        QuickSearchModel& model = *fixture.model;
        QSignalSpy focus(&model, &QuickSearchModel::focusTokenChanged);
        // The same text twice still counts as two showings, so each raises the focus token and
        // starts a read.
        model.prepare("budget");
        model.prepare("budget");
        QCOMPARE(model.focusToken(), 2);
        QCOMPARE(focus.count(), 2);
        fixture.settle();
        // Two refreshes and two example searches, without any time passing.
        int refreshes = 0;
        // Only limit-8 reads are refreshes. The limit-1 reads are example checks.
        for (const auto& call : fixture.store.calls())
            refreshes += call.limit == 8 ? 1 : 0;
        QCOMPARE(refreshes, 2);
    }

    void fillWritesTheTextAndAsksForTheCaret()
    {
        Fixture fixture;
        QuickSearchModel& model = *fixture.model;
        QSignalSpy text(&model, &QuickSearchModel::textChanged);
        QSignalSpy fill(&model, &QuickSearchModel::fillTokenChanged);
        // Filling the same text twice raises the fill token each time, but the text changes only
        // once.
        model.fill(std::string("pdfs from gmail"));
        model.fill(std::string("pdfs from gmail"));
        QCOMPARE(model.text(), std::string("pdfs from gmail"));
        QCOMPARE(model.fillToken(), 2);
        QCOMPARE(fill.count(), 2);
        QCOMPARE(text.count(), 1);
        // The one text change schedules a single debounced read.
        QCOMPARE(fixture.environment.scheduler->pendingCount(), 1);
    }

    void detailsLine_data()
    {
        QTest::addColumn<QString>("snippet");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("category");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("parts");
        QTest::addColumn<QString>("expected"); // the whole line, or a part it holds

        // With one part the whole line must equal the expected text. A snippet is shown alone, in
        // curly quotes.
        QTest::newRow("snippet") << "the budget for 2024"
                                 << "gmail"
                                 << "documents" << qint64(10) << 1
                                 << QString::fromUtf8("“the budget for 2024”");
        // A present but empty snippet still gives a quoted line.
        QTest::newRow("empty snippet") << ""
                                       << ""
                                       << "documents" << qint64(10) << 1 << QString::fromUtf8("“”");
        // A null QString means no snippet. With a source the line has four parts, one of them the
        // source name.
        QTest::newRow("download") << QString() << "gmail"
                                  << "documents" << qint64(10) << 4 << "Gmail";
        QTest::newRow("no source") << QString() << ""
                                   << "documents" << qint64(10) << 3 << "~/Documents";
        // An app with size 0 shows a dash in its size part.
        QTest::newRow("unsized app") << QString() << ""
                                     << "apps" << qint64(0) << 3 << QString::fromUtf8("—");
    }

    void detailsLine()
    {
        QFETCH(QString, snippet);
        QFETCH(QString, source);
        QFETCH(QString, category);
        QFETCH(qint64, size);
        QFETCH(int, parts);
        QFETCH(QString, expected);

        FileRecord record = file(QDir::homePath().toStdString() + "/Documents/report.pdf");
        // isNull tells QString() (no snippet) from "" (empty snippet), so the two rows above
        // differ.
        if (!snippet.isNull())
            record.snippet = snippet.toStdString();
        if (!source.isEmpty())
            record.source = source.toStdString();
        // Dereferenced without a check, so every category column value must be a valid raw value.
        record.category = *FileCategory::fromRawValue(category.toStdString());
        record.size = size;
        const QString line = QuickSearchModel::detailsLine(record);
        if (parts == 1) {
            QCOMPARE(line, expected);
            return;
        }
        const QStringList split = line.split(QStringLiteral(" · "));
        QCOMPARE(split.size(), parts);
        QVERIFY2(split.contains(expected), qPrintable(line));
        // The first part is the folder, with the home path shortened to "~".
        QCOMPARE(split[0], QString("~/Documents"));
    }

    void footerHintsFollowTheSelectedRow_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("hints");

        const QStringList fileHints {
            "↩ Open", "Ctrl+↩ Show in Ambrel", "Alt+↩ Show in File Manager", "esc Close"};
        // With no selected row the footer shows the file hints.
        QTest::newRow("none") << "" << fileHints;
        QTest::newRow("file") << "file" << fileHints;
        QTest::newRow("search") << "search"
                                << QStringList {"↩ Search", "Ctrl+↩ Search in Ambrel", "esc Close"};
    }

    void footerHintsFollowTheSelectedRow()
    {
        QFETCH(QString, selected);
        QFETCH(QStringList, hints);
        // Left empty for "", which stands for no selected row.
        std::optional<QuickSearchModel::Row> row;
        if (selected == "file")
            row = QuickSearchModel::Row::forFile(file("/h/a"));
        else if (selected == "search")
            row = QuickSearchModel::Row::search("a");
        QStringList shown;
        for (const auto& hint : QuickSearchModel::footerHints(row))
            shown << hint.key + " " + hint.label;
        QCOMPARE(shown, hints);
    }

    // Under the field: examples for a blank text, else the chips of the query understood, else
    // nothing.
    void suggestionsUnderTheField()
    {
        Fixture fixture;
        QuickSearchModel& model = *fixture.model;
        QCOMPARE(model.suggestions(), QString("examples"));
        model.prepare("pdfs from gmail");
        fixture.settle();
        QCOMPARE(model.suggestions(), QString("chips"));
        QVERIFY(!model.query().isEmpty());
        // "the" is a stop word, so there is no query and nothing shows under the field.
        model.prepare("the");
        fixture.settle();
        QCOMPARE(model.suggestions(), QString());
    }

    void openResultCallsTheController()
    {
        Fixture fixture;
        QuickSearchModel& model = *fixture.model;
        fixture.store.setFound(files({"/h/a", "/h/b"}));
        model.prepare("report");
        fixture.settle();
        std::vector<std::string> opened;
        model.onOpen = [&](const FileRecord& record, QuickSearchAction action) {
            QCOMPARE(action, QuickSearchAction::open);
            opened.push_back(record.path);
        };
        // Index 1 opens /h/b. Index 2 is past the two files, so it calls nothing.
        model.openResult(1);
        model.openResult(2);
        QCOMPARE(opened, std::vector<std::string> {"/h/b"});
    }

    // Over a real index: a blank field lists the newest files, words find their file, and a
    // full-text match carries its excerpt into the details line.
    void overARealIndex()
    {
        TemporaryLibrary library;
        ModelEnvironment environment;
        auto appEnvironment = environment.make();
        QuickSearchModel model(appEnvironment, QuickSearchModel::Reads::over(library.store));
        checkRows(*model.resultList(), model);
        model.prepare("");
        QVERIFY(environment.jobs->settle());
        // The blank field lists 8 recent files, the newest being Downloads/report.pdf.
        QCOMPARE(model.results().size(), std::size_t(8));
        QCOMPARE(model.results().front().path, library.path("Downloads/report.pdf"));

        model.prepare("budget");
        QVERIFY(environment.jobs->settle());
        QVERIFY(!model.results().empty());
        QCOMPARE(model.results().front().path, library.path("Documents/budget.pdf"));
        // The list's details role must equal detailsLine for the same record, which carries the
        // full-text excerpt.
        QCOMPARE(model.resultList()->data(
                     model.resultList()->index(0), QuickSearchResultList::DetailsRole),
            QVariant(QuickSearchModel::detailsLine(model.results().front())));
    }
};

// Runs the test class under a QCoreApplication. Posted events are delivered through it by the
// sendPostedEvents calls.
QTEST_GUILESS_MAIN(QuickSearchModelTest)
#include "QuickSearchModelTest.moc"
