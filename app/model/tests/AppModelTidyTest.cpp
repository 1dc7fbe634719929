#include "app/model/tests/TidyModelFixture.h"

#include "index/tidy/tests/TidyLibrary.h"

#include "search/ByteSize.h"

#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <filesystem>
#include <sys/resource.h>
#include <thread>

using namespace ambrel;
using test::TidyModelFixture;

namespace {

bool exists(const std::string& path)
{
    return QFile::exists(QString::fromStdString(path));
}

std::vector<std::string> cleanupPaths(const TidyState& tidy)
{
    std::vector<std::string> result;
    if (tidy.cleanup) {
        for (const CleanupCard& card : tidy.cleanup->cards) {
            for (const CleanupItem& item : card.items)
                result.push_back(item.file.path);
        }
    }
    return result;
}

std::vector<std::string> groupPaths(const TidyState& tidy)
{
    std::vector<std::string> result;
    if (tidy.duplicates) {
        for (const DuplicateGroup& group : tidy.duplicates->identical) {
            for (const FileRecord& file : group.files)
                result.push_back(file.path);
        }
    }
    return result;
}

DuplicateGroup group(
    const std::string& id, DuplicateGroup::Kind kind, const std::vector<FileRecord>& files)
{
    return {id, kind, files, files.front().path};
}

} // namespace

class AppModelTidyTest : public QObject {
    Q_OBJECT

private slots:
    void analysesWaitForAReadyIndex();
    void throttle_data();
    void throttle();
    void oneAnalysisOfEachKindAtATime();
    void refreshByDestination_data();
    void refreshByDestination();
    void lifecycleRefreshes();
    void onlyWritesAReportReadsMakeItStale_data();
    void onlyWritesAReportReadsMakeItStale();
    void mediaWrittenWhileAnAnalysisRunsMakesItStale();
    void reclaimableBytes_data();
    void reclaimableBytes();
    void staleKeepChoiceNeverRemovesEveryCopy();
    void newReportDropsChoicesOfGroupsThatLeft();
    void aSearchFindingTheReportShownKeepsIt();
    void moveToTrashWithAFailureAndUndo();
    void moveFailuresAndEmptyUndo();
    void undoWithATakenPath();
    void putBackFinishesOneCutShort();
    void moveByPathReadsRecordsFromTheIndex();
    void extraCopiesGoOnlyWhileTheirKeepStays_data();
    void extraCopiesGoOnlyWhileTheirKeepStays();
    void longMovesShowProgressWhereTheyStarted();
    void indexFailuresAreToldInPlainWords();
    void filesTrashedDuringAnAnalysisStayGone_data();
    void filesTrashedDuringAnAnalysisStayGone();
    void searchProgressReachesTheScreensAsCounts();
    void analysesRunApartFromTheUsersWork();
    void analysesRunAtUtilityPriority_data();
    void analysesRunAtUtilityPriority();
    void quittingStopsTheFinder_data();
    void quittingStopsTheFinder();
};

void AppModelTidyTest::analysesWaitForAReadyIndex()
{
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    fixture.addOldScreenshot("Documents/Screenshot 1.png", 500);

    model.analyzeCleanup(true);
    model.findDuplicates(true);
    model.handleIndexerEvent(Indexer::Event::scanStarted());
    model.analyzeCleanup(true);
    model.findDuplicates(true);
    fixture.settle();
    QVERIFY(!model.tidy().cleanup && !model.tidy().duplicates);
    QVERIFY(!model.tidy().isAnalyzingCleanup && !model.tidy().duplicateProgress);

    fixture.finishScan();
    model.analyzeCleanup(false);
    model.findDuplicates(false);
    fixture.settle();
    QCOMPARE(cleanupPaths(model.tidy()).size(), std::size_t(1));
    QVERIFY(model.tidy().duplicates);
    QVERIFY(!model.tidy().cleanupIsStale && !model.tidy().duplicatesAreStale);
    QCOMPARE(model.tidy().cleanupDate, std::optional(fixture.scheduler->now()));
    QCOMPARE(model.tidy().duplicatesDate, std::optional(fixture.scheduler->now()));
    QVERIFY(!model.tidy().isAnalyzingCleanup && !model.tidy().duplicateProgress);
}

void AppModelTidyTest::throttle_data()
{
    QTest::addColumn<bool>("duplicates");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<bool>("stale");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("runs");

    for (const bool duplicates : {false, true}) {
        const char* name = duplicates ? "duplicates" : "clean-up";
        QTest::addRow("%s: stale, exactly 15 s", name)
            << duplicates << 15.0 << true << false << false;
        QTest::addRow("%s: stale, just over 15 s", name)
            << duplicates << 15.000001 << true << false << true;
        QTest::addRow("%s: fresh, long after", name)
            << duplicates << 60.0 << false << false << false;
        QTest::addRow("%s: forced, fresh, soon after", name)
            << duplicates << 0.5 << false << true << true;
        QTest::addRow("%s: forced, stale, at once", name)
            << duplicates << 1.0 << true << true << true;
    }
}

void AppModelTidyTest::throttle()
{
    QFETCH(bool, duplicates);
    QFETCH(double, elapsed);
    QFETCH(bool, stale);
    QFETCH(bool, force);
    QFETCH(bool, runs);

    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    fixture.finishScan();
    const auto analyze = [&](bool forced) {
        duplicates ? model.findDuplicates(forced) : model.analyzeCleanup(forced);
        fixture.settle();
    };
    const auto date
        = [&] { return duplicates ? model.tidy().duplicatesDate : model.tidy().cleanupDate; };
    analyze(false); // never ran: runs at once
    const auto first = date();
    QVERIFY(first);

    if (stale)
        model.handleIndexerEvent(Indexer::Event::filesChanged());
    fixture.advance(elapsed);
    analyze(force);
    QCOMPARE(date() != first, runs);
    if (runs)
        QCOMPARE(date(), std::optional(fixture.scheduler->now()));
}

void AppModelTidyTest::oneAnalysisOfEachKindAtATime()
{
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    fixture.finishScan();
    fixture.runner->hold = true;
    model.analyzeCleanup(true);
    model.findDuplicates(true);
    QVERIFY(model.tidy().isAnalyzingCleanup);
    QCOMPARE(model.tidy().duplicateProgress, std::optional(TidyState::Progress {0, 0}));
    model.analyzeCleanup(true);
    model.findDuplicates(true);
    QCOMPARE(fixture.runner->jobs.size(), std::size_t(2));

    fixture.runner->runJob(0);
    fixture.runner->runJob(0);
    fixture.settle();
    QVERIFY(!model.tidy().isAnalyzingCleanup && !model.tidy().duplicateProgress);
    QVERIFY(model.tidy().cleanup && model.tidy().duplicates);
}

void AppModelTidyTest::refreshByDestination_data()
{
    QTest::addColumn<int>("destination");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("cleanup");
    QTest::addColumn<bool>("duplicates");

    QTest::newRow("clean-up screen") << 0 << "" << true << true;
    QTest::newRow("a clean-up card") << 1 << "" << true << true;
    QTest::newRow("home") << 2 << "" << true << false;
    QTest::newRow("duplicates") << 3 << "" << false << true;
    QTest::newRow("a list") << 4 << "" << false << false;
    QTest::newRow("clean-up screen while searching") << 0 << "pdf" << false << false;
    QTest::newRow("clean-up screen, search of spaces") << 0 << "  " << true << true;
}

void AppModelTidyTest::refreshByDestination()
{
    QFETCH(int, destination);
    QFETCH(QString, search);
    const std::vector<Destination> destinations {Destination::cleanup(),
        Destination::cleanupCard(CleanupCard::Kind::videos), Destination::home(),
        Destination::duplicates(), Destination::category(FileCategory::images)};

    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    fixture.finishScan();
    // Held, so that the analyses started by the navigation itself do not end first.
    fixture.runner->hold = true;
    model.setDestination(destinations[static_cast<std::size_t>(destination)]);
    model.setSearchText(search.toStdString());
    fixture.runner->hold = false;
    fixture.runner->jobs.clear();
    TidyState idle = model.tidy();
    idle.isAnalyzingCleanup = false;
    idle.duplicateProgress.reset();
    idle.cleanupIsStale = idle.duplicatesAreStale = true;
    model.setTidy(idle);

    fixture.runner->hold = true;
    model.refreshTidyForDestination(true);
    QTEST(model.tidy().isAnalyzingCleanup, "cleanup");
    QTEST(model.tidy().duplicateProgress.has_value(), "duplicates");
}

void AppModelTidyTest::lifecycleRefreshes()
{
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    // Taken from the fixed lists (GCC 12 warns wrongly about moving a fresh one in).
    const Destination& homeScreen = Destination::library().at(0);
    const Destination& cleanupScreen = Destination::tidy().at(0);
    const Destination& duplicateScreen = Destination::tidy().at(1);
    const auto dates
        = [&] { return std::pair(model.tidy().cleanupDate, model.tidy().duplicatesDate); };
    // The clean-up screen opened while the index is still scanning starts nothing; the
    // forced refresh after the scan starts both analyses.
    model.handleIndexerEvent(Indexer::Event::scanStarted());
    model.setDestination(cleanupScreen);
    fixture.settle();
    QVERIFY(!model.tidy().cleanup && !model.tidy().duplicates);
    fixture.finishScan();
    const double end = fixture.scheduler->now();
    QCOMPARE(dates(), std::pair(std::optional(end), std::optional(end)));

    // Files change: the reports go stale with one signal however many batches of changes
    // come, and stay as they were; the coalesced reload and reopening the screen within 15 s
    // start nothing.
    const TidyState landed = model.tidy();
    QSignalSpy tidyChanges(&model, &AppModel::tidyChanged);
    model.handleIndexerEvent(Indexer::Event::filesChanged());
    model.handleIndexerEvent(Indexer::Event::filesChanged());
    QCOMPARE(tidyChanges.size(), 1);
    QVERIFY(model.tidy().cleanupIsStale && model.tidy().duplicatesAreStale);
    QVERIFY(model.tidy().cleanup == landed.cleanup);
    QVERIFY(model.tidy().duplicates == landed.duplicates);
    fixture.advance(AppModel::reloadDelay);
    model.setDestination(homeScreen);
    model.setDestination(cleanupScreen);
    fixture.settle();
    QCOMPARE(dates(), std::pair(std::optional(end), std::optional(end)));
    fixture.advance(14.0); // exactly 15 s since the end
    model.setDestination(homeScreen);
    model.setDestination(cleanupScreen);
    fixture.settle();
    QCOMPARE(dates(), std::pair(std::optional(end), std::optional(end)));

    // Past 15 s: home refreshes the clean-up analysis, the clean-up screen then the duplicates.
    fixture.advance(0.5);
    model.setDestination(homeScreen);
    fixture.settle();
    const double later = fixture.scheduler->now();
    QCOMPARE(dates(), std::pair(std::optional(later), std::optional(end)));
    model.setDestination(cleanupScreen);
    fixture.settle();
    QCOMPARE(dates(), std::pair(std::optional(later), std::optional(later)));

    // With text in the search field a refresh starts nothing, but navigating clears the text
    // first, so the new screen's analysis runs.
    model.setDestination(Destination::library().at(1));
    model.setSearchText("pdf");
    fixture.advance(AppModel::searchDebounce);
    model.handleIndexerEvent(Indexer::Event::filesChanged());
    fixture.advance(16.0);
    model.refreshTidyForDestination(false);
    fixture.settle();
    QCOMPARE(dates(), std::pair(std::optional(later), std::optional(later)));
    model.setDestination(duplicateScreen);
    fixture.settle();
    QCOMPARE(model.searchText(), std::string());
    QCOMPARE(dates(), std::pair(std::optional(later), std::optional(fixture.scheduler->now())));
}

void AppModelTidyTest::onlyWritesAReportReadsMakeItStale_data()
{
    // What the indexer announces, in order: "text" for a commit of extracted text, "rows" for
    // files added, removed or rewritten, "media FILE" for media facts of the clean-up item
    // ("shot"), of a duplicate ("copy") or of a file in neither report ("other").
    QTest::addColumn<QStringList>("announced");
    QTest::addColumn<bool>("cleanupStale");
    QTest::addColumn<bool>("duplicatesStale");

    QTest::newRow("text commits") << QStringList {"text", "text", "text"} << false << false;
    QTest::newRow("rows changed") << QStringList {"rows"} << true << true;
    QTest::newRow("text, then rows") << QStringList {"text", "rows"} << true << true;
    QTest::newRow("rows, then text") << QStringList {"rows", "text", "text"} << true << true;
    QTest::newRow("media of other files")
        << QStringList {"media other", "media other"} << false << false;
    QTest::newRow("media of a clean-up item") << QStringList {"media shot"} << true << false;
    QTest::newRow("media of a duplicate") << QStringList {"media copy"} << false << true;
    QTest::newRow("media of both, one commit")
        << QStringList {"media other shot copy"} << true << true;
    QTest::newRow("media, then rows") << QStringList {"media copy", "rows"} << true << true;
}

void AppModelTidyTest::onlyWritesAReportReadsMakeItStale()
{
    QFETCH(QStringList, announced);
    QFETCH(bool, cleanupStale);
    QFETCH(bool, duplicatesStale);

    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    const std::map<QString, std::string> files {
        {"shot", fixture.addOldScreenshot("Documents/Screenshot 1.png", 500).path},
        {"copy", fixture.add("Documents/a.bin", test::contents(20000, 1)).path},
        {"other", fixture.add("Documents/c.bin", test::contents(20000, 2)).path}};
    fixture.add("Documents/b.bin", test::contents(20000, 1));
    model.setDestination(Destination::tidy().at(0)); // the clean-up screen runs both analyses
    fixture.finishScan();
    QCOMPARE(cleanupPaths(model.tidy()), std::vector {files.at("shot")});
    QCOMPARE(groupPaths(model.tidy()).size(), std::size_t(2));
    const auto dates
        = [&] { return std::pair(model.tidy().cleanupDate, model.tidy().duplicatesDate); };
    const auto first = dates();

    // Long after both reports were made, the indexer writes; the reload it schedules reruns
    // exactly the analyses whose reports went stale.
    fixture.advance(AppModel::tidyRefreshInterval + 1);
    for (const QString& change : announced) {
        QStringList words = change.split(' ');
        if (words.takeFirst() != "media") {
            model.handleIndexerEvent(
                change == "text" ? Indexer::Event::textWritten() : Indexer::Event::filesChanged());
            continue;
        }
        std::vector<std::string> paths;
        for (const QString& word : words)
            paths.push_back(files.at(word));
        model.handleIndexerEvent(Indexer::Event::mediaWritten(paths));
    }
    QCOMPARE(model.tidy().cleanupIsStale, cleanupStale);
    QCOMPARE(model.tidy().duplicatesAreStale, duplicatesStale);
    fixture.advance(AppModel::reloadDelay);
    const double reloaded = fixture.scheduler->now();
    QCOMPARE(dates().first, cleanupStale ? std::optional(reloaded) : first.first);
    QCOMPARE(dates().second, duplicatesStale ? std::optional(reloaded) : first.second);
    QVERIFY(!model.tidy().cleanupIsStale && !model.tidy().duplicatesAreStale);
}

void AppModelTidyTest::mediaWrittenWhileAnAnalysisRunsMakesItStale()
{
    // An analysis may have read a file's media facts before they were written, and the file
    // may be in the report it is making, though in neither report shown.
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    const auto other = fixture.add("Documents/c.bin", test::contents(20000, 2));
    fixture.finishScan();
    fixture.runner->hold = true;
    model.analyzeCleanup(true);
    model.findDuplicates(true);
    QVERIFY(!model.tidy().cleanupIsStale && !model.tidy().duplicatesAreStale);
    model.handleIndexerEvent(Indexer::Event::mediaWritten({other.path}));
    QVERIFY(model.tidy().cleanupIsStale && model.tidy().duplicatesAreStale);
    fixture.runner->runJob(0);
    fixture.runner->runJob(0);
    fixture.settle();
    QVERIFY(model.tidy().cleanup && model.tidy().duplicates);
    QVERIFY(model.tidy().cleanupIsStale && model.tidy().duplicatesAreStale);
}

void AppModelTidyTest::reclaimableBytes_data()
{
    QTest::addColumn<QString>("keep");
    QTest::addColumn<qint64>("bytes");

    // Clean-up: 1 GB in cards. Identical groups: x (kept) + y + z of 100 MB where z is also a
    // clean-up item; v (kept) + w of 100 MB. Look-alikes: 500 MB that never count.
    QTest::newRow("suggested keeps") << "" << qint64(1'200'000'000);
    QTest::newRow("keeping the copy that is a clean-up item: both others count")
        << "h1=z" << qint64(1'300'000'000);
    QTest::newRow("keeping another copy") << "h2=w" << qint64(1'200'000'000);
    QTest::newRow("a choice that is no member counts as the suggestion")
        << "h1=gone" << qint64(1'200'000'000);
}

void AppModelTidyTest::reclaimableBytes()
{
    QFETCH(QString, keep);
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    QCOMPARE(model.reclaimableBytes(), std::optional<std::int64_t>());

    constexpr std::int64_t mb = 1'000'000;
    TidyState tidy;
    tidy.cleanup = CleanupReport {{
        {CleanupCard::Kind::installers,
            {{test::record("a", 900 * mb), CleanupItem::Reason::taken(0)},
                {test::record("z", 100 * mb), CleanupItem::Reason::taken(0)}}},
    }};
    tidy.duplicates
        = DuplicateReport {{group("h1", DuplicateGroup::Kind::identical,
                                {test::record("x", 100 * mb), test::record("y", 100 * mb),
                                    test::record("z", 100 * mb)}),
                               group("h2", DuplicateGroup::Kind::identical,
                                   {test::record("v", 100 * mb), test::record("w", 100 * mb)})},
            {group("look-alike:p", DuplicateGroup::Kind::lookAlike,
                {test::record("p", 500 * mb), test::record("q", 500 * mb)})}};
    if (!keep.isEmpty()) {
        const QStringList parts = keep.split('=');
        tidy.keep[parts[0].toStdString()] = parts[1].toStdString();
    }
    // The sum is worked out once per change; a keep choice made after a read counts.
    TidyState suggested = tidy;
    suggested.keep.clear();
    model.setTidy(suggested);
    QCOMPARE(*model.reclaimableBytes(), std::int64_t(1'200'000'000));
    model.setTidy(tidy);
    QTEST(qint64(*model.reclaimableBytes()), "bytes");

    // What would go never holds every member of a group.
    const auto removed = model.duplicatesToRemove(tidy.duplicates->identical);
    QCOMPARE(removed.size(), std::size_t(3));
}

void AppModelTidyTest::staleKeepChoiceNeverRemovesEveryCopy()
{
    // The user keeps the second copy, then moves that very copy to the Trash from the file
    // list. Confirming "move extra copies" afterwards must leave one copy in place.
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    const std::string bytes = test::contents(20000, 7);
    const auto first = fixture.add("Documents/report.pdf", bytes);
    const auto second = fixture.add("Documents/old/report.pdf", bytes);
    const auto third = fixture.add("Downloads/report.pdf", bytes);
    fixture.finishScan();
    model.findDuplicates(true);
    fixture.settle();
    QCOMPARE(model.tidy().duplicates->identical.size(), std::size_t(1));
    const DuplicateGroup found = model.tidy().duplicates->identical.front();
    QCOMPARE(found.suggestedKeep, first.path);

    TidyState tidy = model.tidy();
    tidy.keep[found.id] = second.path;
    model.setTidy(tidy);
    QCOMPARE(test::pathsOf(model.duplicatesToRemove(model.tidy().duplicates->identical)),
        (std::vector<std::string> {first.path, third.path}));

    model.moveToTrashByPath({second.path});
    fixture.settle();
    QVERIFY(!exists(second.path));
    const auto& groups = model.tidy().duplicates->identical;
    QCOMPARE(groups.size(), std::size_t(1));
    QCOMPARE(
        test::pathsOf(model.duplicatesToRemove(groups)), std::vector<std::string> {third.path});
    QVERIFY(model.tidy().keep.empty());
    QCOMPARE(model.reclaimableBytes(), std::optional<std::int64_t>());
    model.analyzeCleanup(true);
    fixture.settle();
    QCOMPARE(model.reclaimableBytes(), std::optional<std::int64_t>(20000));

    model.moveToTrash(model.duplicatesToRemove(groups));
    fixture.settle();
    QVERIFY(exists(first.path));
    QVERIFY(!exists(third.path));
    QVERIFY(model.tidy().duplicates->identical.empty());
}

void AppModelTidyTest::newReportDropsChoicesOfGroupsThatLeft()
{
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    const std::string one = test::contents(15000, 1);
    const std::string two = test::contents(16000, 2);
    const auto a = fixture.add("Documents/a.bin", one);
    const auto b = fixture.add("Documents/b.bin", one);
    const auto c = fixture.add("Documents/c.bin", two);
    const auto d = fixture.add("Documents/d.bin", two);
    fixture.finishScan();
    model.findDuplicates(true);
    fixture.settle();
    QCOMPARE(model.tidy().duplicates->identical.size(), std::size_t(2));
    TidyState tidy = model.tidy();
    for (const DuplicateGroup& group : tidy.duplicates->identical)
        tidy.keep[group.id] = group.files.back().path;
    model.setTidy(tidy);

    // One pair stops being identical outside the application.
    fixture.add("Documents/d.bin", test::contents(17000, 3));
    model.findDuplicates(true);
    fixture.settle();
    const auto& groups = model.tidy().duplicates->identical;
    QCOMPARE(groups.size(), std::size_t(1));
    QCOMPARE(model.tidy().keep,
        (std::map<std::string, std::string> {
            {groups.front().id, groups.front().files.back().path}}));
    Q_UNUSED(a);
    Q_UNUSED(b);
    Q_UNUSED(c);
}

// A search that finds the groups already shown lands the report shown itself, so that the screens
// see the same report and work nothing out again; one that finds other groups lands them.
void AppModelTidyTest::aSearchFindingTheReportShownKeepsIt()
{
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    const std::string one = test::contents(15000, 1);
    fixture.add("Documents/a.bin", one);
    fixture.add("Documents/b.bin", one);
    fixture.finishScan();
    model.findDuplicates(true);
    fixture.settle();
    const std::shared_ptr<const DuplicateReport> shown = model.tidy().duplicates.shared();
    QVERIFY(shown);
    QCOMPARE(shown->identical.size(), std::size_t(1));

    int changes = 0;
    connect(&model, &AppModel::tidyChanged, this, [&] { ++changes; });
    model.findDuplicates(true);
    fixture.settle();
    QVERIFY(changes > 0);
    QVERIFY(!model.tidy().duplicateProgress);
    QCOMPARE(model.tidy().duplicates.shared(), shown);

    fixture.add("Documents/c.bin", one);
    model.findDuplicates(true);
    fixture.settle();
    QVERIFY(model.tidy().duplicates.shared() != shown);
    QCOMPARE(model.tidy().duplicates->identical.front().files.size(), std::size_t(3));
}

void AppModelTidyTest::moveToTrashWithAFailureAndUndo()
{
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    const auto a = fixture.addOldScreenshot("Documents/Screenshot a.png", 1000);
    const auto b = fixture.addOldScreenshot("Documents/Screenshot b.png", 2000);
    const auto c = fixture.addOldScreenshot("Documents/Screenshot c.png", 3000);
    fixture.finishScan();
    model.analyzeCleanup(true);
    fixture.settle();
    QCOMPARE(cleanupPaths(model.tidy()).size(), std::size_t(3));
    model.setFiles({a, b, c});
    model.setSelection({a.path, b.path});
    TidyState fresh = model.tidy();
    fresh.cleanupIsStale = fresh.duplicatesAreStale = false;
    model.setTidy(fresh);

    fixture.refused->insert(b.path); // as for a locked file
    model.moveToTrash({a, b, c});
    fixture.settle();
    QCOMPARE(fixture.recorder->beeps, 1);
    QVERIFY(model.toast());
    QCOMPARE(model.toast()->message, std::string("Moved 2 files (4 KB) to the Trash"));
    QCOMPARE(model.toast()->symbol, std::string("trash"));
    QVERIFY(model.toast()->undo);
    QCOMPARE(model.toast()->undo->items.size(), std::size_t(2));
    QCOMPARE(fixture.recorder->announcements.back(), model.toast()->message);
    // The moved files left every list at once; the locked one stays.
    QCOMPARE(test::pathsOf(model.files()), std::vector<std::string> {b.path});
    QCOMPARE(model.selection(), std::set<std::string> {b.path});
    QCOMPARE(cleanupPaths(model.tidy()), std::vector<std::string> {b.path});
    QVERIFY(!exists(a.path) && exists(b.path) && !exists(c.path));

    // The Undo toast stays six seconds unless Undo is used.
    fixture.advance(5.9);
    QVERIFY(model.toast());
    model.undoToast();
    QVERIFY(!model.toast());
    fixture.settle();
    QVERIFY(exists(a.path) && exists(c.path));
    QVERIFY(fixture.store->record(a.path) && fixture.store->record(c.path));
    QCOMPARE(model.toast()->message, std::string("Put back 2 files"));
    QCOMPARE(model.toast()->symbol, std::string("arrow.uturn.backward"));
    QVERIFY(!model.toast()->undo);
    QVERIFY(model.tidy().cleanupIsStale && model.tidy().duplicatesAreStale);
    QCOMPARE(fixture.recorder->beeps, 1);
    // Within 15 s of the last analysis the reports are not recomputed: the restored files
    // come back only with a later analysis.
    QCOMPARE(cleanupPaths(model.tidy()), std::vector<std::string> {b.path});
    fixture.advance(2.1);
    QVERIFY(model.toast());
    fixture.advance(0.2);
    QVERIFY(!model.toast());
    // The batch is gone from the log: nothing more to put back.
    model.putBackLastTrashed();
    fixture.settle();
    QVERIFY(!model.toast());
}

void AppModelTidyTest::moveFailuresAndEmptyUndo()
{
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    const auto a = fixture.add("Documents/a.txt", "a");
    const auto b = fixture.add("Documents/b.txt", "b");
    model.setFiles({a, b});
    *fixture.refused = {a.path, b.path};

    model.moveToTrash({});
    fixture.settle();
    QVERIFY(!model.toast());
    QCOMPARE(fixture.recorder->beeps, 0);

    model.moveToTrash({a, b});
    fixture.settle();
    QCOMPARE(fixture.recorder->beeps, 1);
    QCOMPARE(model.toast()->message, std::string("Could not move to the Trash"));
    QCOMPARE(model.toast()->symbol, std::string("exclamationmark.triangle"));
    QVERIFY(!model.toast()->undo);
    QCOMPARE(model.files().size(), std::size_t(2));
    fixture.advance(2.2);
    QVERIFY(!model.toast());

    // "Put Back Last Trashed" with nothing logged does nothing at all.
    const TidyState before = model.tidy();
    model.putBackLastTrashed();
    fixture.settle();
    QVERIFY(!model.toast());
    QCOMPARE(fixture.recorder->beeps, 1);
    QCOMPARE(model.tidy(), before);
}

void AppModelTidyTest::undoWithATakenPath()
{
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    const auto a = fixture.add("Documents/a.txt", "a");
    const auto b = fixture.add("Documents/b.txt", "b");
    const auto c = fixture.add("Documents/c.txt", "c");
    model.moveToTrash({a, b, c});
    fixture.settle();
    QVERIFY(model.toast() && model.toast()->undo);
    fixture.advance(10); // the toast is gone; the log still holds the batch
    QVERIFY(!model.toast());
    QVERIFY(test::writeFile(b.path, "a new b"));

    model.putBackLastTrashed();
    fixture.settle();
    QCOMPARE(model.toast()->message, std::string("Put back 2 files, 1 file could not be restored"));
    QCOMPARE(QFile(QString::fromStdString(b.path)).size(), 7);
    QVERIFY(exists(a.path) && exists(c.path));
    QCOMPARE(fixture.recorder->beeps, 0);
}

// The app was killed while putting a batch back: two files were back in place (one with its
// Trash record still there). Putting it back again tells the truth.
void AppModelTidyTest::putBackFinishesOneCutShort()
{
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    const auto a = fixture.add("Documents/a.txt", "a");
    const auto b = fixture.add("Documents/b.txt", "bb");
    const auto c = fixture.add("Documents/c.txt", "ccc");
    model.moveToTrash({a, b, c});
    fixture.settle();
    QVERIFY(model.toast() && model.toast()->undo);
    const auto batch = *model.toast()->undo;
    fixture.advance(10);
    QVERIFY(!model.toast());
    const std::string info = fixture.directory.filePath("data-home/Trash/info").toStdString();
    for (const auto& item : {batch.items[0], batch.items[1]})
        QVERIFY(::rename(item.trashedPath.c_str(), item.originalPath.c_str()) == 0);
    QVERIFY(QFile::remove(QString::fromStdString(info + "/a.txt.trashinfo")));

    model.putBackLastTrashed();
    fixture.settle();
    QCOMPARE(model.toast()->message, std::string("Put back 3 files"));
    for (const auto& file : {a, b, c})
        QVERIFY(exists(file.path) && fixture.store->record(file.path));
    QCOMPARE(QDir(QString::fromStdString(info)).entryList(QDir::Files), QStringList());
}

void AppModelTidyTest::moveByPathReadsRecordsFromTheIndex()
{
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    const auto listed = fixture.add("Documents/listed.txt", "listed");
    const auto indexed = fixture.add("Documents/indexed.txt", "indexed!");
    const std::string unknown = fixture.home + "/Documents/unknown.txt";
    QVERIFY(test::writeFile(unknown, "not indexed"));
    model.setFiles({listed});

    model.moveToTrashByPath({listed.path, indexed.path, unknown});
    fixture.settle();
    QVERIFY(!exists(listed.path) && !exists(indexed.path));
    QVERIFY(exists(unknown));
    QCOMPARE(model.toast()->message, std::string("Moved 2 files (14 bytes) to the Trash"));
    QCOMPARE(model.toast()->undo->items.front().originalPath, listed.path);
    QVERIFY(model.files().empty());
}

void AppModelTidyTest::extraCopiesGoOnlyWhileTheirKeepStays_data()
{
    QTest::addColumn<QString>("race");
    QTest::addColumn<QString>("toast");
    const QString kb = QString::fromStdString(ByteSize::format(20000));
    QTest::newRow("nothing changed")
        << ""
        << "Moved 2 files (" + QString::fromStdString(ByteSize::format(40000)) + ") to the Trash";
    // The user chose to keep the second report, then moved it away with mv.
    QTest::newRow("chosen keep moved away") << "keep"
                                            << "Moved 1 file (" + kb
            + ") to the Trash. 1 file changed since the search and was skipped.";
    QTest::newRow("both keeps gone")
        << "both keeps"
        << "Nothing was moved to the Trash. 2 files changed since the search and were skipped.";
    QTest::newRow("a copy edited") << "copy"
                                   << "Moved 1 file (" + kb
            + ") to the Trash. 1 file changed since the search and was skipped.";
}

void AppModelTidyTest::extraCopiesGoOnlyWhileTheirKeepStays()
{
    QFETCH(QString, race);
    QFETCH(QString, toast);
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    const auto report = fixture.add("Documents/report.pdf", test::contents(20000, 1));
    const auto chosen = fixture.add("Documents/old/report.pdf", test::contents(20000, 1));
    const auto photo = fixture.add("Pictures/photo.jpg", test::contents(20000, 2));
    const auto photoCopy = fixture.add("Pictures/old/photo.jpg", test::contents(20000, 2));
    fixture.finishScan();
    model.setDestination(Destination::duplicates());
    fixture.settle();
    QCOMPARE(model.tidy().duplicates->identical.size(), std::size_t(2));
    TidyState tidy = model.tidy();
    for (const DuplicateGroup& found : tidy.duplicates->identical) {
        if (found.suggestedKeep == report.path)
            tidy.keep[found.id] = chosen.path;
    }
    model.setTidy(tidy);
    const auto extra = model.duplicatesToRemove(model.tidy().duplicates->identical);
    QCOMPARE(test::pathsOf(extra).size(), std::size_t(2));

    QTest::qSleep(20); // the file clock is coarse
    if (race.contains("keep"))
        QVERIFY(QFile::rename(QString::fromStdString(chosen.path),
            QString::fromStdString(fixture.home + "/chosen.pdf")));
    if (race == "both keeps")
        QVERIFY(QFile::remove(QString::fromStdString(photo.path)));
    if (race == "copy")
        QVERIFY(test::writeFile(photoCopy.path, test::contents(20000, 3)));
    model.moveExtraCopiesToTrash(extra, "duplicates");
    fixture.settle();
    QCOMPARE(QString::fromStdString(model.toast()->message), toast);
    QCOMPARE(fixture.recorder->beeps, 0);
    // One copy of each report is left wherever it is, and an edited copy is left as it is.
    QVERIFY(exists(report.path) || exists(chosen.path));
    if (race == "copy")
        QCOMPARE(test::readFile(photoCopy.path), test::contents(20000, 3));
    QVERIFY(exists(photo.path) || exists(photoCopy.path) || race == "both keeps");
    if (race == "both keeps")
        QVERIFY(exists(photoCopy.path));
}

// A move shows its progress on the screen that started it, also after the user left it and
// came back, and its toast keeps Undo.
void AppModelTidyTest::longMovesShowProgressWhereTheyStarted()
{
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    std::vector<FileRecord> files;
    for (int i = 0; i < 30; ++i)
        files.push_back(fixture.add("Documents/note " + std::to_string(i) + ".txt", "note"));
    QSignalSpy progressed(&model, &AppModel::trashProgressChanged);
    fixture.runner->hold = true;
    model.moveToTrash(files, "cleanupCard:screenshots");
    QCOMPARE(model.trashProgress("cleanupCard:screenshots"),
        std::optional(AppModel::TrashProgress {0, 30}));
    QVERIFY(!model.trashProgress("duplicates"));
    QVERIFY(model.tidy().trashMovesRunning > 0);
    model.setDestination(Destination::duplicates());
    fixture.settle();
    fixture.runner->hold = false;
    fixture.runner->runJob(0);
    fixture.settle();
    QVERIFY(!model.trashProgress("cleanupCard:screenshots"));
    QCOMPARE(model.tidy().trashMovesRunning, 0);
    QVERIFY(progressed.count() >= 2);
    QVERIFY(model.toast() && model.toast()->undo);
    QCOMPARE(model.toast()->undo->items.size(), std::size_t(30));
    model.undoToast();
    fixture.settle();
    for (const FileRecord& file : files)
        QVERIFY(exists(file.path));
}

// While another program holds the index, what the user is told names no database words.
void AppModelTidyTest::indexFailuresAreToldInPlainWords()
{
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    const auto a = fixture.add("Documents/a.txt", "a");
    DatabaseConnection holder(fixture.directory.filePath("index.sqlite").toStdString(),
        DatabaseConnection::Mode::ReadWrite, std::chrono::milliseconds(0));
    holder.execute("BEGIN IMMEDIATE");
    model.moveToTrash({a});
    fixture.settle();
    holder.execute("ROLLBACK");
    QCOMPARE(model.toast()->message,
        std::string("Could not move to the Trash. The index is busy; try again in a moment."));
    QVERIFY(exists(a.path));

    model.handleIndexerEvent(Indexer::Event::storeFailed(
        DatabaseError(DatabaseError::Kind::Busy, 5, "database is locked (BEGIN IMMEDIATE)")));
    QCOMPARE(model.toast()->message,
        std::string("Could not update the index. The index is busy; try again in a moment."));
}

void AppModelTidyTest::filesTrashedDuringAnAnalysisStayGone_data()
{
    QTest::addColumn<bool>("duplicates");
    QTest::newRow("clean-up analysis") << false;
    QTest::newRow("duplicate search") << true;
}

void AppModelTidyTest::filesTrashedDuringAnAnalysisStayGone()
{
    QFETCH(bool, duplicates);
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    const std::string bytes = test::contents(12000, 4);
    const auto shot = fixture.addOldScreenshot("Documents/Screenshot old.png", 12000);
    const auto copyA = fixture.add("Documents/a.bin", bytes);
    const auto copyB = fixture.add("Documents/b.bin", bytes);
    const auto copyC = fixture.add("Documents/c.bin", bytes);
    const FileRecord& gone = duplicates ? copyB : shot;
    fixture.finishScan();

    // The analysis has read the index when the move lands: its result still holds the file.
    // (The duplicate search hands over its progress first, then its report.)
    test::BeforeResult trashFirst(&model, duplicates ? 2 : 1, [&] {
        model.moveToTrash({gone});
        fixture.settle();
    });
    duplicates ? model.findDuplicates(true) : model.analyzeCleanup(true);
    fixture.settle();
    QVERIFY(trashFirst.fired());
    QVERIFY(!exists(gone.path));
    QVERIFY(!model.tidy().isAnalyzingCleanup && !model.tidy().duplicateProgress);

    const auto reported = duplicates ? groupPaths(model.tidy()) : cleanupPaths(model.tidy());
    QVERIFY(std::find(reported.begin(), reported.end(), gone.path) == reported.end());
    if (duplicates) {
        QCOMPARE(model.tidy().duplicates->identical.size(), std::size_t(1));
        QCOMPARE(model.tidy().duplicates->identical.front().files.size(), std::size_t(2));
    } else {
        QVERIFY(model.tidy().cleanup->cards.empty());
    }
    Q_UNUSED(copyA);
    Q_UNUSED(copyC);
}

// The finder reports once per group of files of one size and per block read. Hundreds of
// reports reach the screens as a few count changes, which leave the reports, the keep choices
// and the sums alone; the report itself is one change, and its sums are exact.
void AppModelTidyTest::searchProgressReachesTheScreensAsCounts()
{
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    constexpr int sizes = 150;
    std::int64_t extraBytes = 0;
    for (int i = 0; i < sizes; ++i) {
        const std::string bytes = test::contents(12000 + std::size_t(i), unsigned(i));
        fixture.add("Documents/" + std::to_string(i) + "-a.bin", bytes);
        fixture.add("Documents/" + std::to_string(i) + "-b.bin", bytes);
        extraBytes += std::int64_t(bytes.size());
    }
    fixture.finishScan();
    fixture.runner->hold = true;
    model.analyzeCleanup(true);
    fixture.runner->runJob(0);
    fixture.settle();

    QSignalSpy tidyChanges(&model, &AppModel::tidyChanged);
    QSignalSpy counts(&model, &AppModel::duplicateProgressChanged);
    model.findDuplicates(true);
    QCOMPARE(tidyChanges.size(), 1); // the search started
    // The finder runs on a worker thread, the way the application runs it.
    std::thread worker([&] { fixture.runner->runJob(0); });
    worker.join();
    for (int step = 0; step < 8 && model.tidy().duplicateProgress; ++step)
        fixture.advance(AppModel::progressInterval);
    QVERIFY(!model.tidy().duplicateProgress);
    QVERIFY2(counts.size() <= 2, qPrintable(QString::number(counts.size())));
    QCOMPARE(tidyChanges.size(), 2); // and its report landed
    QCOMPARE(model.tidy().duplicates->identical.size(), std::size_t(sizes));
    QCOMPARE(*model.reclaimableBytes(), extraBytes);
    QCOMPARE(totalReclaimableBytes(model.tidy().duplicates->identical), extraBytes);
}

// The analyses of the whole library go to the runner meant for them; loads and moves to the
// Trash, which the user waits on, stay on the ordinary one.
void AppModelTidyTest::analysesRunApartFromTheUsersWork()
{
    TidyModelFixture fixture;
    fixture.analysisRunner = std::make_shared<test::ManualRunner>();
    auto& model = fixture.makeModel();
    const std::string same = test::contents(15000, 1);
    const auto first = fixture.add("Documents/a.bin", same);
    fixture.add("Documents/b.bin", same);
    fixture.finishScan();
    fixture.runner->hold = true;
    fixture.analysisRunner->hold = true;
    const std::size_t usersWork = fixture.runner->jobs.size();

    model.analyzeCleanup(true);
    model.findDuplicates(true);
    QCOMPARE(fixture.analysisRunner->jobs.size(), std::size_t(2));
    QCOMPARE(fixture.runner->jobs.size(), usersWork);

    model.moveToTrash({first});
    model.reload();
    QCOMPARE(fixture.analysisRunner->jobs.size(), std::size_t(2));
    QCOMPARE(fixture.runner->jobs.size(), usersWork + 2);

    fixture.analysisRunner->runJob(0);
    fixture.analysisRunner->runJob(0);
    fixture.settle();
    QVERIFY(model.tidy().cleanup && model.tidy().duplicates);
    QCOMPARE(model.tidy().duplicates->identical.size(), std::size_t(1));
}

void AppModelTidyTest::analysesRunAtUtilityPriority_data()
{
    QTest::addColumn<bool>("analysis");
    QTest::addColumn<int>("lowest");
    QTest::newRow("an analysis") << true << 10;
    QTest::newRow("the user's work") << false << 0;
}

// The application's own runners: an analysis gives way to the interface thread, the work the
// user waits on does not, also when it comes after an analysis on a thread the pool reuses.
void AppModelTidyTest::analysesRunAtUtilityPriority()
{
    QFETCH(bool, analysis);
    QFETCH(int, lowest);
    const AppEnvironment environment = AppEnvironment::standard();
    const int own = getpriority(PRIO_PROCESS, 0);
    const auto& run = analysis ? environment.runAnalysisInBackground : environment.runInBackground;
    for (int round = 0; round < 3; ++round) {
        std::atomic<int> seen = -100;
        QSemaphore done;
        environment.runAnalysisInBackground([&done] { done.release(); });
        QVERIFY(done.tryAcquire(1, 20000));
        run([&] {
            seen = getpriority(PRIO_PROCESS, 0);
            done.release();
        });
        QVERIFY(done.tryAcquire(1, 20000));
        QCOMPARE(seen.load(), std::max(own, lowest));
    }
}

void AppModelTidyTest::quittingStopsTheFinder_data()
{
    QTest::addColumn<bool>("running");
    QTest::newRow("while it reads the files") << true;
    QTest::newRow("before its thread took it") << false;
}

// Quitting while the identical-file finder hashes: the model's end stops the finder and waits
// for it, so no thread is left reading files while the process tears down what the finder uses,
// and no digest of part of a file is stored. The two copies are far larger than a test could
// read (holes, taking no disk), so a finder that does not stop is still reading them when the
// model has gone.
void AppModelTidyTest::quittingStopsTheFinder()
{
    QFETCH(bool, running);
    // Joined after the fixture's model went, which stops the finder, also when a check fails.
    std::jthread thread;
    TidyModelFixture fixture;
    fixture.analysisRunner = std::make_shared<test::ManualRunner>();
    fixture.analysisRunner->hold = true;
    std::vector<std::string> copies;
    for (const char* name : {"a.img", "b.img"}) {
        const std::string path = fixture.home + "/Documents/" + name;
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(256) << 30));
        file.close();
        const auto record = MetadataReader::readFetchingValues(path);
        QVERIFY(record);
        fixture.store->upsert({*record});
        copies.push_back(path);
    }
    const auto openCopies = [&copies] {
        int open = 0;
        std::error_code error;
        for (const auto& descriptor : std::filesystem::directory_iterator("/proc/self/fd", error)) {
            const auto target = std::filesystem::read_symlink(descriptor.path(), error);
            if (!error && std::find(copies.begin(), copies.end(), target.string()) != copies.end())
                ++open;
        }
        return open;
    };
    auto& model = fixture.makeModel();
    fixture.finishScan();
    model.setDestination(Destination::duplicates());
    fixture.settle();
    QCOMPARE(fixture.analysisRunner->jobs.size(), std::size_t(1));
    std::function<void()> finder = std::move(fixture.analysisRunner->jobs.front());
    fixture.analysisRunner->jobs.clear();

    if (running) {
        thread = std::jthread(finder);
        QTRY_VERIFY_WITH_TIMEOUT(openCopies() > 0, 20000);
    }
    fixture.model.reset();
    QCOMPARE(openCopies(), 0);
    if (!running)
        finder();
    if (thread.joinable())
        thread.join();
    // What the stopped finder found is dropped with the model, not delivered to it.
    fixture.settle();
    QCOMPARE(openCopies(), 0);
    fixture.store->pool().read([](DatabaseConnection& db) {
        db.forEachRow("SELECT contentHash FROM file", {},
            [](const SqlRow& row) { QVERIFY(!row.optionalText("contentHash")); });
    });
}

QTEST_GUILESS_MAIN(AppModelTidyTest)
#include "AppModelTidyTest.moc"
