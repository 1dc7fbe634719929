// The model's state and index lifecycle: the change rule and change scopes, the signal of each
// field and how a screen face follows them, the property observers, start and onboarding, indexer
// events, the coalesced reload, toasts and forgetting paths, with the fake scheduler running every
// timer exactly.

#include "app/model/AppModel.h"
#include "app/model/ScreenFace.h"
#include "app/model/tests/ModelFixture.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ambrel;
using namespace ambrel::test;

namespace {

// An empty index in a temporary folder, and a model over it with the fake engine.
struct EmptyIndex {
    // Declared before the store so it exists when the store's initializer asks it for a file path:
    // members are built in declaration order and destroyed in reverse, so the store also goes
    // before the folder is removed.
    QTemporaryDir directory;
    // Shared, so each model made by model() works over this same index file.
    std::shared_ptr<IndexStore> store
        = std::make_shared<IndexStore>(directory.filePath("index.sqlite").toStdString());
    // Holds the fakes handed to the model; the tests read their counters and controls through it
    // afterwards (jobs, scheduler, engine, recorded announcements).
    ModelEnvironment environment;

    // Builds a model whose only root is the temporary folder, with the default excluded folder
    // names and no third setting. With showsOnboarding true, indexing waits for finishOnboarding.
    std::unique_ptr<AppModel> model(bool showsOnboarding = false)
    {
        const IndexConfiguration configuration({directory.path().toStdString()},
            IndexConfiguration::defaultExcludedFolderNames(), std::nullopt);
        return std::make_unique<AppModel>(
            store, configuration, showsOnboarding, environment.make());
    }
};

// The name is the text after the last slash: "/a" gives "a". A path with no slash gives rfind
// npos, and npos + 1 wraps to 0, so the whole path becomes the name. The category is always
// documents.
FileRecord record(const std::string& path)
{
    FileRecord file;
    file.path = path;
    file.name = path.substr(path.rfind('/') + 1);
    file.category = FileCategory::documents;
    return file;
}

// Keeps the given order, which the row and path comparisons rely on.
std::vector<FileRecord> records(std::initializer_list<const char*> paths)
{
    std::vector<FileRecord> list;
    for (const char* path : paths)
        list.push_back(record(path));
    return list;
}

// Only the id varies; every group gets the same count of 2.
SourceCount source(const std::string& id)
{
    SourceCount group;
    group.source = id;
    group.count = 2;
    return group;
}

// A screen face that records what its base makes it do: each replacement of the model, and each
// selection change of the model it follows.
class RecordingFace : public ScreenFace {
public:
    // One entry per call, in call order, so the tests compare whole sequences.
    QStringList seen;

private:
    // Subscribes only to selectionChanged, so no other change of the model shows up in seen.
    void followModel() override
    {
        follow({&AppModel::selectionChanged}, &RecordingFace::selectionSeen);
    }
    // Records whether the face now holds a model or none.
    void modelReplaced() override { seen.append(model_ ? "replaced" : "replaced by none"); }
    void selectionSeen() { seen.append("selection"); }
};

// One step taken on a model, as a column of a test's table.
using ModelStep = std::function<void(AppModel&)>;

} // namespace

// Lets a ModelStep be a QTest column type, for addColumn and QFETCH.
Q_DECLARE_METATYPE(ModelStep)

class AppModelTest : public QObject {
    Q_OBJECT

private slots:
    // A fresh model already holds these five values, so assigning them must send no signal, start
    // no job and arm no timer.
    void equalAssignmentsAreSilent()
    {
        EmptyIndex index;
        auto model = index.model();
        // One spy per field assigned below; their counts are summed, so any single stray signal
        // fails the check.
        QSignalSpy destination(model.get(), &AppModel::destinationChanged);
        QSignalSpy text(model.get(), &AppModel::searchTextChanged);
        QSignalSpy sort(model.get(), &AppModel::sortChanged);
        QSignalSpy filters(model.get(), &AppModel::listFilterChanged);
        QSignalSpy from(model.get(), &AppModel::fromFilterChanged);

        model->setDestination(Destination::home());
        model->setSearchText("");
        model->setSort(FileSort::newest);
        model->setListFilter({});
        model->setFromFilter(std::nullopt);
        QCOMPARE(
            destination.count() + text.count() + sort.count() + filters.count() + from.count(), 0);
        // Counts jobs the model started, so zero means no load ran for a value that did not
        // change.
        QCOMPARE(index.environment.jobs->count(), 0);
        QCOMPARE(index.environment.scheduler->pendingCount(), 0);

        // The second equal assignment adds nothing: one sortChanged and one load job.
        model->setSort(FileSort::largest);
        model->setSort(FileSort::largest);
        QCOMPARE(sort.count(), 1);
        QCOMPARE(index.environment.jobs->count(), 1);
    }

    void destinationClearsSearchSelectionAndFilters()
    {
        EmptyIndex index;
        auto model = index.model();
        model->setSearchText("invoice");
        // Runs the debounced search so the text has been parsed before the destination changes.
        index.environment.scheduler->advance(AppModel::searchDebounce);
        model->setSelection({"/a"});
        model->setFromFilter(SourceFilter::known("gmail"));
        ListFilter filter;
        filter.size = ListFilter::SizeRange::over1GB;
        model->setListFilter(filter);
        // Waits for every started job, so the destination change below starts from a settled
        // model.
        QVERIFY(index.environment.jobs->settle());

        // The change also empties the collections and the list summary, not only the fields set
        // above.
        model->setDestination(Destination::recents());
        QCOMPARE(model->searchText(), std::string());
        QVERIFY(model->selection().empty());
        QVERIFY(!model->fromFilter());
        QCOMPARE(model->listFilter(), ListFilter {});
        QVERIFY(model->collections().empty());
        QCOMPARE(model->listSummary(), QuerySummary {});
        // Clearing the field schedules the search that parses it.
        QCOMPARE(index.environment.scheduler->pendingCount(), 1);

        // Spaces only are no search: the field keeps them.
        model->setSearchText("   ");
        // The field holds only spaces, so the change leaves it as it is: whitespace is not a
        // search, as isSearching shows.
        model->setDestination(Destination::screenshots());
        QCOMPARE(model->searchText(), std::string("   "));
    }

    // A view that reacts to one signal reads the whole change: the observers ran, and the list
    // models already hold the new rows.
    void signalsWaitForTheWholeChange()
    {
        EmptyIndex index;
        auto model = index.model();
        model->setSearchText("report");
        model->setSelection({"/a"});
        QVERIFY(index.environment.jobs->settle());

        // Sentinels differ from the expected values, so a handler that never ran fails the
        // comparisons instead of passing.
        QString textSeen = QStringLiteral("unset");
        std::size_t selectionSeen = 99;
        QObject::connect(model.get(), &AppModel::destinationChanged, [&] {
            textSeen = QString::fromStdString(model->searchText());
            selectionSeen = model->selection().size();
        });
        QSignalSpy selection(model.get(), &AppModel::selectionChanged);
        model->setDestination(Destination::largeFiles());
        QCOMPARE(textSeen, QString());
        QCOMPARE(selectionSeen, std::size_t(0));
        // The destination change clears the selection, and selectionChanged still arrives only
        // once.
        QCOMPARE(selection.count(), 1);

        // The sentinel -1 fails the check if filesChanged never fires.
        int rowsSeen = -1;
        QObject::connect(model.get(), &AppModel::filesChanged,
            [&] { rowsSeen = model->fileList()->rowCount(); });
        model->setFiles(records({"/a", "/b", "/c"}));
        // Three rows seen inside the handler show that the list model was filled before
        // filesChanged went out.
        QCOMPARE(rowsSeen, 3);
    }

    // Each field's change sends that field's signal once, and no other signal than those of the
    // fields its observers change.
    void eachFieldSendsItsOwnSignal_data()
    {
        // The onboarding flag goes to model(). The prepare step runs before the spies are
        // attached, so its own signals are not counted.
        QTest::addColumn<bool>("onboarding");
        QTest::addColumn<ModelStep>("prepare");
        QTest::addColumn<ModelStep>("change");
        QTest::addColumn<QStringList>("sent");
        // Stands in for a missing prepare step.
        const ModelStep none = [](AppModel&) {};
        const auto row = [&](const char* name, ModelStep change, QStringList sent,
                             ModelStep prepare = {}, bool onboarding = false) {
            // An empty std::function tests false, so a row without a prepare step gets none;
            // calling an empty std::function would throw std::bad_function_call.
            QTest::newRow(name) << onboarding << (prepare ? prepare : none) << change << sent;
        };
        // The list of the last destination goes at once: the new one's load is pending.
        row("destination", [](AppModel& m) { m.setDestination(Destination::recents()); },
            {"destinationChanged", "loadPendingChanged"});
        row("fromFilter", [](AppModel& m) { m.setFromFilter(SourceFilter::known("gmail")); },
            {"fromFilterChanged"});
        row("listFilter",
            [](AppModel& m) {
                ListFilter filter;
                filter.size = ListFilter::SizeRange::over1GB;
                m.setListFilter(filter);
            },
            {"listFilterChanged"});
        // Typing starts the debounced search: its results are pending.
        row("searchText", [](AppModel& m) { m.setSearchText("report"); },
            {"searchTextChanged", "searchPendingChanged"});
        // Setting the parsed query directly sends queryChanged only; the text field is not
        // touched.
        row("query", [](AppModel& m) { m.setQuery(m.parser().parse("pdf")); }, {"queryChanged"});
        row("savedSearches",
            [](AppModel& m) {
                m.setSavedSearches({{"A1", "Trips", "photos"}});
            },
            {"savedSearchesChanged"});
        row("files", [](AppModel& m) { m.setFiles(records({"/a"})); }, {"filesChanged"});
        row("listSummary",
            [](AppModel& m) {
                QuerySummary summary;
                summary.count = 3;
                m.setListSummary(summary);
            },
            {"listSummaryChanged"});
        row("shownCount", [](AppModel& m) { m.setShownCount(3); }, {"shownCountChanged"});
        row("collections",
            [](AppModel& m) {
                m.setCollections({{ShelfCollection::allCases().front(), QuerySummary {}}});
            },
            {"collectionsChanged"});
        row("fromChoices", [](AppModel& m) { m.setFromChoices({source("gmail")}); },
            {"fromChoicesChanged"});
        row("downloadSources", [](AppModel& m) { m.setDownloadSources({source("slack")}); },
            {"downloadSourcesChanged"});
        row("distinctSourceCount", [](AppModel& m) { m.setDistinctSourceCount(4); },
            {"distinctSourceCountChanged"});
        row("recentDownloads", [](AppModel& m) { m.setRecentDownloads(records({"/a"})); },
            {"recentDownloadsChanged"});
        row("stats",
            [](AppModel& m) {
                LibraryStats stats;
                stats.screenshots = {4, 10};
                m.setStats(stats);
            },
            {"statsChanged"});
        // The three lists are recents, downloads and screenshots, in the order
        // forgetPathsDropsThemEverywhere reads them back.
        row("home", [](AppModel& m) { m.setHome({records({"/a"}), {}, {}}); }, {"homeChanged"});
        row("indexState", [](AppModel& m) { m.setIndexState(AppModel::IndexState::scanning(5)); },
            {"indexStateChanged"});
        row("textProgress",
            [](AppModel& m) {
                m.setTextProgress({4, true});
            },
            {"textProgressChanged"});
        row("toast",
            [](AppModel& m) {
                m.setToast(Toast {"Saved", "star", std::nullopt});
            },
            {"toastChanged"});
        row("tidy",
            [](AppModel& m) {
                // Flips the flag from whatever it holds, so the new state always differs and the
                // assignment cannot be silent.
                TidyState tidy = m.tidy();
                tidy.cleanupIsStale = !tidy.cleanupIsStale;
                m.setTidy(tidy);
            },
            {"tidyChanged"});
        row(
            "duplicateProgress",
            [](AppModel& m) {
                // The prepare step has already put a progress of {0, 10} into the tidy state. This
                // row expects duplicateProgressChanged alone, with no tidyChanged.
                m.setDuplicateProgress({1, 10});
            },
            {"duplicateProgressChanged"},
            [](AppModel& m) {
                TidyState tidy = m.tidy();
                tidy.duplicateProgress = TidyState::Progress {0, 10};
                m.setTidy(tidy);
            });
        row("layout", [](AppModel& m) { m.setLayout(AppModel::Layout::list); }, {"layoutChanged"});
        row("cardSize", [](AppModel& m) { m.setCardSize(200); }, {"cardSizeChanged"});
        row("sort", [](AppModel& m) { m.setSort(FileSort::largest); }, {"sortChanged"});
        row("selection", [](AppModel& m) { m.setSelection({"/a"}); }, {"selectionChanged"});
        row("previewURL", [](AppModel& m) { m.setPreviewURL("file:///a"); }, {"previewURLChanged"});
        row("showsInspector", [](AppModel& m) { m.setShowsInspector(true); },
            {"showsInspectorChanged"});
        // The model is built with onboarding showing, and start was never called, so finishing
        // onboarding starts no indexing and sends only its own signal.
        row(
            "showsOnboarding", [](AppModel& m) { m.finishOnboarding(); },
            {"showsOnboardingChanged"}, none, true);
        // Indexing is held first, so start marks the model started without starting the engine,
        // and indexingStartedChanged stays out.
        row(
            "started", [](AppModel& m) { m.start(); }, {"startedChanged"},
            [](AppModel& m) { m.holdIndexing(true); });
        row("pendingSelection", [](AppModel& m) { m.setPendingSelection("/a"); },
            {"pendingSelectionChanged"});
        // Held and started beforehand, so letting go is the step that starts indexing.
        row(
            "indexingStarted", [](AppModel& m) { m.holdIndexing(false); },
            {"indexingStartedChanged"},
            [](AppModel& m) {
                m.holdIndexing(true);
                m.start();
            });
    }

    void eachFieldSendsItsOwnSignal()
    {
        QFETCH(bool, onboarding);
        QFETCH(ModelStep, prepare);
        QFETCH(ModelStep, change);
        QFETCH(QStringList, sent);
        EmptyIndex index;
        auto model = index.model(onboarding);
        // Runs before the spies exist, so only the change's signals are compared.
        prepare(*model);

        std::vector<std::unique_ptr<QSignalSpy>> spies;
        const QMetaObject& meta = AppModel::staticMetaObject;
        // methodOffset skips the methods of AppModel's base classes, so only signals AppModel
        // declares are spied on.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            if (method.methodType() == QMetaMethod::Signal)
                spies.push_back(std::make_unique<QSignalSpy>(model.get(), method));
        }
        // Makes sure the scan found the model's many signals. If it found too few, an unexpected
        // signal could go unnoticed.
        QVERIFY(spies.size() > std::size_t(30));
        change(*model);

        QStringList seen;
        for (const auto& spy : spies) {
            // Each emission adds one entry. section before '(' drops the parameter list and leaves
            // the signal's name.
            for (int i = 0; i < spy->count(); ++i)
                seen.append(QString::fromLatin1(spy->signal()).section(QLatin1Char('('), 0, 0));
        }
        // Sorting makes the order of emission irrelevant, while duplicates stay: a signal sent
        // twice fails the comparison.
        seen.sort();
        sent.sort();
        QCOMPARE(seen, sent);
    }

    // A face follows only the model it is given, works its content out again for each new one
    // (or for none), and lets go of a model that is gone.
    void aScreenFaceFollowsOnlyItsModel()
    {
        // Two separate indexes, so the models share no store or fakes.
        EmptyIndex first;
        EmptyIndex second;
        auto a = first.model();
        auto b = second.model();
        RecordingFace face;
        QSignalSpy modelChanged(&face, &ScreenFace::modelChanged);

        face.setModel(a.get());
        a->setSelection({"/a"});
        // Giving the same model again changes nothing: no second "replaced", and modelChanged
        // stays at 1.
        face.setModel(a.get());
        QCOMPARE(face.seen, (QStringList {"replaced", "selection"}));
        QCOMPARE(modelChanged.count(), 1);

        face.setModel(b.get());
        // After the switch, a's selection change is not recorded and b's is.
        a->setSelection({"/b"});
        b->setSelection({"/b"});
        QCOMPARE(face.seen, (QStringList {"replaced", "selection", "replaced", "selection"}));
        QCOMPARE(modelChanged.count(), 2);

        face.setModel(nullptr);
        // With no model followed, b's change adds nothing, so seen stays at five entries.
        b->setSelection({"/c"});
        QCOMPARE(face.seen.last(), QString("replaced by none"));
        QCOMPARE(face.seen.size(), 5);
        QCOMPARE(modelChanged.count(), 3);

        face.setModel(b.get());
        // Destroying the followed model clears the face's model. The modelChanged tally below is
        // only 5 (a, b, none, b, a), so letting go of the destroyed model sent no modelChanged.
        b.reset();
        QCOMPARE(face.model(), nullptr);
        face.setModel(a.get());
        QCOMPARE(face.seen.last(), QString("replaced"));
        QCOMPARE(modelChanged.count(), 5);
    }

    void isSearching_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("searching");
        // Whitespace of any kind, including tabs and carriage returns, is no search; a word counts
        // whatever whitespace surrounds it.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("spaces") << "   " << false;
        QTest::newRow("line breaks and tabs") << "\n\t \r\n" << false;
        QTest::newRow("a word") << "a" << true;
        QTest::newRow("a word in spaces") << "  pdf \n" << true;
    }

    void isSearching()
    {
        QFETCH(QString, text);
        QFETCH(bool, searching);
        EmptyIndex index;
        auto model = index.model();
        model->setSearchText(text.toStdString());
        QCOMPARE(model->isSearching(), searching);
    }

    void startRunsOnceAndWaitsForOnboarding()
    {
        EmptyIndex index;
        auto model = index.model(true);
        bool finished = false;
        // With onboarding showing, start marks the model started and calls its completion at once,
        // since there is no scan to wait for.
        model->start([&] { finished = true; });
        QVERIFY(model->started());
        QVERIFY(finished);
        QCOMPARE(index.environment.engine->startCount, 0);
        QVERIFY(!model->indexingStarted());

        model->finishOnboarding();
        QVERIFY(!model->showsOnboarding());
        // Finishing onboarding stores this setting, so it is not shown again.
        QVERIFY(model->environment().settings->boolean(QStringLiteral("didFinishOnboarding")));
        QCOMPARE(index.environment.engine->startCount, 1);
        QVERIFY(model->indexingStarted());

        // Repeating start, finishOnboarding or startIndexingIfAllowed once indexing runs never
        // starts the engine a second time.
        model->start();
        model->finishOnboarding();
        model->startIndexingIfAllowed();
        QCOMPARE(index.environment.engine->startCount, 1);
    }

    void onboardingFinishedBeforeStartStartsNothingYet()
    {
        EmptyIndex index;
        auto model = index.model(true);
        // The onboarding is gone, but nothing starts until start is called.
        model->finishOnboarding();
        QVERIFY(!model->showsOnboarding());
        QCOMPARE(index.environment.engine->startCount, 0);
        model->start();
        QCOMPARE(index.environment.engine->startCount, 1);
    }

    // Steps in order, each with the engine's start count after it: the hold keeps indexing back
    // like onboarding does, whichever comes first, and indexing starts once when both are done.
    void holdingIndexingDefersItsStart_data()
    {
        QTest::addColumn<bool>("onboarding");
        QTest::addColumn<QStringList>("steps");
        // One count per step, read after that step; the counts only ever take the values 0 and 1.
        QTest::addColumn<QList<int>>("starts");
        QTest::newRow("held, started, let go")
            << false << QStringList {"hold", "start", "letGo", "letGo"} << QList<int> {0, 0, 1, 1};
        QTest::newRow("let go before start")
            << false << QStringList {"hold", "letGo", "start"} << QList<int> {0, 0, 1};
        QTest::newRow("held again after indexing started")
            << false << QStringList {"start", "hold", "letGo"} << QList<int> {1, 1, 1};
        QTest::newRow("onboarding ends while held")
            << true << QStringList {"hold", "start", "finishOnboarding", "letGo"}
            << QList<int> {0, 0, 0, 1};
        QTest::newRow("let go while onboarding shows")
            << true << QStringList {"hold", "start", "letGo", "finishOnboarding"}
            << QList<int> {0, 0, 0, 1};
    }

    void holdingIndexingDefersItsStart()
    {
        QFETCH(bool, onboarding);
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, starts);
        EmptyIndex index;
        auto model = index.model(onboarding);
        bool finished = false;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            if (steps[i] == "hold")
                model->holdIndexing(true);
            else if (steps[i] == "letGo")
                model->holdIndexing(false);
            else if (steps[i] == "start")
                model->start([&] { finished = true; });
            else
                model->finishOnboarding();
            // Names the failing step in the message.
            QVERIFY2(index.environment.engine->startCount == starts[i], qPrintable(steps[i]));
            QCOMPARE(model->indexingStarted(), starts[i] == 1);
        }
        // A start that leaves indexing to later has nothing to wait for; one that starts it
        // waits for the scan.
        QCOMPARE(finished, starts[steps.indexOf("start")] == 0);
    }

    void startFinishesWhenTheFirstScanHasEnded()
    {
        EmptyIndex index;
        auto model = index.model();
        bool finished = false;
        model->start([&] { finished = true; });
        QCOMPARE(index.environment.engine->startCount, 1);
        // Gives queued work a chance to run, to show the completion is not called before the
        // engine's start is fulfilled.
        QTest::qWait(50);
        QVERIFY(!finished);
        // Fulfils the fake engine's start; the completion then arrives asynchronously, hence the
        // polling check.
        index.environment.engine->starts.front().set_value();
        QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
    }

    void engineThatFailsToStartLeavesTheModelWorking()
    {
        EmptyIndex index;
        auto model = index.model();
        // The fake engine fails its start; the completion still runs and the state stays waiting.
        index.environment.engine->failStart = true;
        bool finished = false;
        model->start([&] { finished = true; });
        QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
        QCOMPARE(model->indexState(), AppModel::IndexState::waiting());
        // Loads still run against the index and give an empty list and empty stats.
        model->setDestination(Destination::recents());
        QVERIFY(index.environment.jobs->settle());
        QVERIFY(model->files().empty());
        QCOMPARE(model->stats(), LibraryStats::empty());
    }

    void rebuildWaitsForTheEngine()
    {
        EmptyIndex index;
        auto model = index.model();
        bool finished = false;
        model->rebuildIndex([&] { finished = true; });
        QCOMPARE(index.environment.engine->rebuildCount, 1);
        // Fulfils the rebuild the model asked the engine for; until then the completion is not
        // called.
        index.environment.engine->rebuilds.front().set_value();
        QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
    }

    void indexerEventsDriveTheState()
    {
        EmptyIndex index;
        auto model = index.model();
        model->setDestination(Destination::recents());
        model->start();
        QVERIFY(index.environment.jobs->settle());
        // Events put here are taken up by the model asynchronously, so each state check polls.
        auto& events = index.environment.engine->events();
        QSignalSpy state(model.get(), &AppModel::indexStateChanged);

        events.put(Indexer::Event::scanStarted());
        QTRY_COMPARE_WITH_TIMEOUT(model->indexState(), AppModel::IndexState::scanning(0), 20000);
        events.put(Indexer::Event::scanProgress(2000));
        events.put(Indexer::Event::textProgress(12, true));
        QTRY_COMPARE_WITH_TIMEOUT(model->indexState(), AppModel::IndexState::scanning(2000), 20000);
        QCOMPARE(model->textProgress(), (AppModel::TextProgress {12, true}));

        // Clears both stale flags so the scan's effect on them can be seen.
        TidyState fresh = model->tidy();
        fresh.cleanupIsStale = false;
        fresh.duplicatesAreStale = false;
        model->setTidy(fresh);
        // Baseline job count, so the reload each finished scan starts can be counted.
        const int loads = index.environment.jobs->count();
        events.put(Indexer::Event::scanFinished(10, 1.5));
        QTRY_COMPARE_WITH_TIMEOUT(model->indexState(), AppModel::IndexState::ready(), 20000);
        QCOMPARE(index.environment.jobs->count(), loads + 1);
        QVERIFY(model->tidy().cleanupIsStale);
        QVERIFY(model->tidy().duplicatesAreStale);
        // Three changes: scanning(0), scanning(2000), then ready. The text progress event changed
        // none of them.
        QCOMPARE(state.count(), 3);

        // A second finished scan: no state change, but a reload and stale reports again.
        model->setTidy(fresh);
        events.put(Indexer::Event::scanFinished(10, 1.5));
        QTRY_COMPARE_WITH_TIMEOUT(index.environment.jobs->count(), loads + 2, 20000);
        QCOMPARE(state.count(), 3);
        QVERIFY(model->tidy().cleanupIsStale);
        QVERIFY(index.environment.jobs->settle());
    }

    void fileChangesCoalesceIntoOneReload()
    {
        EmptyIndex index;
        auto model = index.model();
        model->setDestination(Destination::recents());
        QVERIFY(index.environment.jobs->settle());
        int indexChanged = 0;
        // Counted to show the callback runs with each reload and not with each event.
        model->onIndexChanged = [&] { ++indexChanged; };
        const int loads = index.environment.jobs->count();
        auto& scheduler = *index.environment.scheduler;

        for (int i = 0; i < 10; ++i) {
            model->handleIndexerEvent(Indexer::Event::filesChanged());
            // Ten events 0.09 s apart: the last comes at 0.81 s and the clock stands at 0.9 s
            // after the loop.
            scheduler.advance(0.09);
        }
        // The stale flag is set at once on the event, before any reload.
        QVERIFY(model->tidy().cleanupIsStale);
        // Brings the clock to 0.999999 s after the first event: no reload yet.
        scheduler.advance(0.999999 - 0.9);
        QCOMPARE(index.environment.jobs->count(), loads);
        QCOMPARE(indexChanged, 0);
        // At exactly 1.0 s after the first event one reload runs, although the last event came at
        // 0.81 s, so later events in a burst do not push the timer back.
        scheduler.advance(0.000001);
        QCOMPARE(index.environment.jobs->count(), loads + 1);
        QCOMPARE(indexChanged, 1);
        // Five more seconds bring no second reload from the burst's later events.
        scheduler.advance(5);
        QCOMPARE(index.environment.jobs->count(), loads + 1);
        QCOMPARE(indexChanged, 1);

        // The next burst schedules again.
        model->handleIndexerEvent(Indexer::Event::filesChanged());
        scheduler.advance(AppModel::reloadDelay);
        QCOMPARE(indexChanged, 2);
        QVERIFY(index.environment.jobs->settle());
    }

    void toastsClearThemselves_data()
    {
        QTest::addColumn<bool>("withUndo");
        QTest::addColumn<double>("duration");
        QTest::newRow("message") << false << AppModel::toastDuration;
        QTest::newRow("with undo") << true << AppModel::undoToastDuration;
    }

    void toastsClearThemselves()
    {
        QFETCH(bool, withUndo);
        QFETCH(double, duration);
        EmptyIndex index;
        auto model = index.model();
        std::optional<TrashService::Batch> batch;
        if (withUndo)
            batch = TrashService::Batch {"B1", {{"/a", "/trash/a", 3}}, 1};
        model->showToast("Moved 1 file", "trash", batch);
        QVERIFY(model->toast());
        QCOMPARE(model->toast()->message, std::string("Moved 1 file"));
        QCOMPARE(model->toast()->undo, batch);
        QCOMPARE(
            index.environment.recorded->announcements, std::vector<std::string> {"Moved 1 file"});

        // The toast stays until exactly its duration has passed, not a microsecond less.
        index.environment.scheduler->advance(duration - 0.000001);
        QVERIFY(model->toast());
        index.environment.scheduler->advance(0.000001);
        QVERIFY(!model->toast());
    }

    void aNewerToastKeepsItsOwnFullTime()
    {
        EmptyIndex index;
        auto model = index.model();
        auto& scheduler = *index.environment.scheduler;
        model->showToast("first", "trash", TrashService::Batch {"B1", {}, 1});
        // The message toast replaces the undo toast at 1.0 s.
        scheduler.advance(1.0);
        model->showToast("second", "doc.on.clipboard");
        // The message toast lasts its full 2.2 s from its own showing; the first toast's timer
        // does not clear it early.
        scheduler.advance(2.2 - 0.000001);
        QCOMPARE(model->toast()->message, std::string("second"));
        scheduler.advance(0.000001);
        QVERIFY(!model->toast());

        // An undo toast replaced after 1 s by another: the first timer (at 6 s) clears nothing.
        model->showToast("third", "trash", TrashService::Batch {"B2", {}, 1});
        scheduler.advance(1.0);
        model->showToast("fourth", "trash", TrashService::Batch {"B3", {}, 1});
        // The clock is now 6.5 s after "third" and 5.5 s after "fourth": the toast is still shown.
        scheduler.advance(5.5);
        QCOMPARE(model->toast()->message, std::string("fourth"));
        // Six seconds after "fourth" it clears, a full undo time measured from its own showing.
        scheduler.advance(0.5);
        QVERIFY(!model->toast());
    }

    void forgetPathsDropsThemEverywhere()
    {
        EmptyIndex index;
        auto model = index.model();
        model->setFiles(records({"/a", "/b", "/c"}));
        model->setHome({records({"/b", "/d"}), records({"/a"}), records({"/e"})});
        model->setRecentDownloads(records({"/a", "/e"}));
        model->setSelection({"/a", "/c"});
        TidyState tidy;
        CleanupCard card;
        card.kind = CleanupCard::Kind::screenshots;
        card.items = {CleanupItem {record("/a"), CleanupItem::Reason::neverOpenedApp()},
            CleanupItem {record("/d"), CleanupItem::Reason::neverOpenedApp()}};
        tidy.cleanup = CleanupReport {{card}};
        model->setTidy(tidy);
        // Attached after setup, so only the forget's changes count.
        QSignalSpy home(model.get(), &AppModel::homeChanged);

        // "/x" is in no list and is ignored. Both home recents and home downloads lose entries,
        // yet homeChanged arrives once.
        model->forgetPaths({"/a", "/b", "/x"});
        QCOMPARE(pathsOf(model->files()), (std::vector<std::string> {"/c"}));
        QCOMPARE(pathsOf(model->home().recents), (std::vector<std::string> {"/d"}));
        QVERIFY(model->home().downloads.empty());
        QCOMPARE(pathsOf(model->home().screenshots), (std::vector<std::string> {"/e"}));
        QCOMPARE(home.count(), 1);
        QCOMPARE(pathsOf(model->recentDownloads()), (std::vector<std::string> {"/e"}));
        QCOMPARE(model->selection(), std::set<std::string> {"/c"});
        // "/a" leaves the card and "/d" stays.
        QCOMPARE(model->tidy().cleanup->cards.front().items.size(), std::size_t(1));
        QCOMPARE(model->fileList()->count(), 1);
        // Forgetting arms one reload timer.
        QCOMPARE(index.environment.scheduler->pendingCount(), 1);

        // Paths no list holds change nothing, and still reload.
        index.environment.scheduler->advance(AppModel::reloadDelay);
        QSignalSpy files(model.get(), &AppModel::filesChanged);
        model->forgetPaths({"/nowhere"});
        QCOMPARE(files.count(), 0);
        QCOMPARE(index.environment.scheduler->pendingCount(), 1);
        QVERIFY(index.environment.jobs->settle());
    }

    // The real indexer over a small tree: its events reach the model through the stream, the
    // first scan ends start, and a file added later is loaded after the coalesced reload.
    void realIndexerDrivesTheLifecycle()
    {
        QTemporaryDir directory;
        const std::string root = directory.path().toStdString() + "/Documents";
        for (const char* name : {"a.pdf", "b.txt", "c.md"})
            QVERIFY(writeFile(root + "/" + name, "text"));
        ModelEnvironment environment;
        AppEnvironment appEnvironment = environment.make();
        // Only the indexer factory is the real one; jobs, scheduler and the rest stay fakes.
        appEnvironment.makeIndexer = AppEnvironment::standard().makeIndexer;
        AppModel model(std::make_shared<IndexStore>(directory.path().toStdString() + "/i.sqlite"),
            IndexConfiguration(
                {root}, IndexConfiguration::defaultExcludedFolderNames(), std::nullopt),
            false, std::move(appEnvironment));

        bool finished = false;
        model.start([&] { finished = true; });
        QTRY_VERIFY_WITH_TIMEOUT(finished, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(model.indexState(), AppModel::IndexState::ready(), 30000);
        QVERIFY(environment.jobs->settle());
        // The three files written above.
        QCOMPARE(model.stats().total().count, std::int64_t(3));
        QCOMPARE(model.home().recents.size(), std::size_t(3));

        // Time passes on the fake clock while the watcher's batches arrive.
        QVERIFY(writeFile(root + "/d.pdf", "more text"));
        // The watcher reports on real time while the reload timer runs only on the fake scheduler,
        // so each poll advances the fake clock and settles the jobs before counting.
        const auto loadedAfterASecond = [&] {
            environment.scheduler->advance(AppModel::reloadDelay);
            environment.jobs->settle();
            return model.stats().total().count == 4;
        };
        QTRY_VERIFY_WITH_TIMEOUT(loadedAfterASecond(), 30000);
    }

    void resultsArriveToNothingOnceTheModelIsGone()
    {
        EmptyIndex index;
        auto model = index.model();
        // Keeps the reload's job from running until the model is destroyed.
        index.environment.jobs->hold(true);
        model->reload();
        model->showToast("bye", "trash");
        model.reset();
        // Lets the held work finish, delivers its posted events and runs the toast timer after the
        // model is gone. The test has no checks: it passes as long as none of this reaches the
        // destroyed model and crashes.
        index.environment.jobs->runHeld(0);
        QCoreApplication::sendPostedEvents();
        index.environment.scheduler->advance(10);
    }

    void listModelsSelectByRow()
    {
        EmptyIndex index;
        auto model = index.model();
        model->setFiles(records({"/a", "/b", "/c"}));
        QSignalSpy selection(model.get(), &AppModel::selectionChanged);
        // Row 7 is past the three rows and is ignored: "/a" and "/c" are selected, with one
        // selectionChanged.
        model->fileList()->select({0, 2, 7});
        QCOMPARE(model->selection(), (std::set<std::string> {"/a", "/c"}));
        QCOMPARE(selection.count(), 1);
        // The property gives the selection as a string list, in the set's sorted order.
        QCOMPARE(model->property("selection").toStringList(), (QStringList {"/a", "/c"}));
    }
};

// Runs the tests under a QCoreApplication with no GUI. The moc include supplies the meta-object
// for the Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(AppModelTest)
#include "AppModelTest.moc"
