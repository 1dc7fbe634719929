/*
 * Tests user actions on AppModel through TidyModelFixture, which builds the model over an index
 * store, a job runner the test can hold, and a recorder of clipboard writes, beeps and
 * announcements. Each test drives the model as the interface would: typing search text, saving
 * searches, selecting, resizing cards, previewing, revealing and copying text. It then lets queued
 * work finish with settle or advance before checking the model's state and what reached the
 * recorder. Saved searches are also read back from settings through loadSavedSearches, to check
 * what each action persisted.
 */
#include "app/model/tests/TidyModelFixture.h"

#include "index/extraction/ExtractClient.h"
#include "search/QueryChip.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace ambrel;
using test::record;
using test::TidyModelFixture;

namespace {

// Sets a file's stored text directly in the database, so copy tests have text without extraction;
// a path not in the file table matches no row and nothing changes.
void storeText(IndexStore& store, const std::string& path, const std::string& text)
{
    store.pool().write([&](DatabaseConnection& db) {
        db.execute("UPDATE file SET contentText = ? WHERE path = ?", {text, path});
    });
}

// Keeps the records' order, so a comparison checks order as well as membership.
QStringList pathList(const std::vector<FileRecord>& records)
{
    QStringList list;
    for (const FileRecord& made : records)
        list << QString::fromStdString(made.path);
    return list;
}

} // namespace

class AppModelActionsTest : public QObject {
    Q_OBJECT

private slots:
    void saveAndDeleteSearches();
    void loadSavedSearches_data();
    void loadSavedSearches();
    void selectedRecords_data();
    void selectedRecords();
    void cardSize_data();
    void cardSize();
    void togglePreview();
    void removeChipKeepsTheTypedText();
    void reveal_data();
    void reveal();
    void revealInSearch();
    void copyText();
    void copyTextReadsFilesWithoutStoredText();
    void newestCopyRequestWins();
};

void AppModelActionsTest::saveAndDeleteSearches()
{
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    QSignalSpy saved(&model, &AppModel::savedSearchesChanged);

    // Text of only spaces is not saved.
    model.setSearchText("  ");
    model.saveCurrentSearch();
    QVERIFY(model.savedSearches().empty());

    model.setSearchText("tax pdf ");
    // The trailing space is trimmed from both name and text, as the checks below show.
    model.saveCurrentSearch();
    QCOMPARE(model.savedSearches().size(), std::size_t(1));
    const SavedSearch tax = model.savedSearches().front();
    QCOMPARE(tax.name, std::string("tax pdf"));
    QCOMPARE(tax.text, std::string("tax pdf"));
    QCOMPARE(model.destination(), std::optional(Destination::saved(tax)));
    QCOMPARE(model.searchText(), std::string()); // the observer cleared the field

    // The same text again, with its space: reused, neither moved nor written again.
    model.setSearchText("tax pdf ");
    model.saveCurrentSearch();
    QCOMPARE(model.savedSearches(), std::vector<SavedSearch> {tax});
    // The count is still 1 from the first save: a reused search emits nothing.
    QCOMPARE(saved.count(), 1);
    QCOMPARE(model.destination(), std::optional(Destination::saved(tax)));

    model.setSearchText("images");
    model.saveCurrentSearch();
    const SavedSearch images = model.savedSearches().back();
    // Reading settings back gives both searches in save order, so each save is persisted as it
    // happens.
    QCOMPARE(
        AppModel::loadSavedSearches(*fixture.settings), (std::vector<SavedSearch> {tax, images}));

    // Deleting another one leaves the view; deleting the shown one returns home.
    model.deleteSavedSearch(tax);
    QCOMPARE(model.destination(), std::optional(Destination::saved(images)));
    QCOMPARE(model.savedSearches(), std::vector<SavedSearch> {images});
    // Deleting by the id as text reaches the same search as deleting by value.
    model.deleteSavedSearchById(QString::fromStdString(images.id));
    QCOMPARE(model.destination(), std::optional(Destination::home()));
    QVERIFY(model.savedSearches().empty());
    QVERIFY(AppModel::loadSavedSearches(*fixture.settings).empty());
}

void AppModelActionsTest::loadSavedSearches_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("count");

    // Two valid entries encoded as the model stores them, used for both the byte and the text
    // rows.
    const QByteArray valid = encodeSavedSearches({SavedSearch::make("a"), SavedSearch::make("b")});
    QTest::newRow("nothing stored") << QVariant() << 0;
    QTest::newRow("bytes") << QVariant(valid) << 2;
    QTest::newRow("the same JSON as text") << QVariant(QString::fromUtf8(valid)) << 2;
    // Values that are neither bytes nor JSON text, or text that does not parse, load as no
    // searches.
    QTest::newRow("a number") << QVariant(42) << 0;
    QTest::newRow("a list") << QVariant(QStringList {"a", "b"}) << 0;
    QTest::newRow("garbage text") << QVariant(QString("[{")) << 0;
    // An entry with no name is not loaded, so this one-entry list yields none.
    QTest::newRow("one entry without a name")
        << QVariant(QByteArray(R"([{"id":"7C9E6679-7425-40DE-944B-E07FC1F90AE7","text":"a"}])"))
        << 0;
}

void AppModelActionsTest::loadSavedSearches()
{
    QFETCH(QVariant, stored);
    AppSettings settings({}, std::make_unique<MemorySettingsStore>());
    if (stored.isValid())
        settings.setValue("savedSearches", stored);
    QTEST(int(AppModel::loadSavedSearches(settings).size()), "count");
}

void AppModelActionsTest::selectedRecords_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<QStringList>("files");

    // The list holds a and b; the shelves c, a (another record of it), d and e.
    QTest::newRow("nothing") << QStringList {} << "" << qint64(0) << QStringList {};
    // a is in the list with size 1 and on a shelf with size 9; size 1 shows the list's record is
    // taken.
    QTest::newRow("one listed: the list's record")
        << QStringList {"a"} << "a" << qint64(1) << QStringList {"a"};
    QTest::newRow("one only a shelf holds")
        << QStringList {"d"} << "d" << qint64(4) << QStringList {"d"};
    // Two or more selected give no single file, though selectedFiles still lists both, the list's
    // before the shelves'.
    QTest::newRow("two: no single file")
        << QStringList {"e", "a"} << "" << qint64(0) << QStringList {"a", "e"};
    // Traced: the list gives a then b; the shelves give c, skip a as already taken, skip
    // unselected d, and give e.
    QTest::newRow("list then shelves, each path once")
        << QStringList {"c", "b", "a", "e"} << "" << qint64(0) << QStringList {"a", "b", "c", "e"};
    // A selected path that neither the list nor a shelf holds is dropped.
    QTest::newRow("a path nobody holds") << QStringList {"x"} << "" << qint64(0) << QStringList {};
}

void AppModelActionsTest::selectedRecords()
{
    QFETCH(QStringList, selection);
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    model.setFiles({record("a", 1), record("b", 2)});
    model.setHome({{record("c", 3), record("a", 9)}, {record("d", 4)}, {record("e", 5)}});
    std::set<std::string> paths;
    for (const QString& path : selection)
        paths.insert(path.toStdString());
    model.setSelection(paths);

    const auto file = model.selectedFile();
    QTEST(file ? QString::fromStdString(file->path) : QString(), "file");
    QTEST(file ? qint64(file->size) : qint64(0), "fileSize");
    QTEST(pathList(model.selectedFiles()), "files");
    const auto selected = model.selectedFiles();
    // selectedFiles must also take the list's record for a, size 1 not 9.
    for (const FileRecord& made : selected) {
        if (made.path == "a")
            QCOMPARE(made.size, std::int64_t(1));
    }
}

void AppModelActionsTest::cardSize_data()
{
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("notifications");

    // The size starts at 150 and reaches 280 after five steps up; steps at that bound keep it and
    // emit nothing.
    QTest::newRow("five bigger") << QList<int> {1, 1, 1, 1, 1} << 280.0 << 5;
    QTest::newRow("a sixth bigger changes nothing") << QList<int> {1, 1, 1, 1, 1, 1} << 280.0 << 5;
    // Downward the bound 96 is reached after two steps; a third emits nothing.
    QTest::newRow("smaller twice") << QList<int> {-1, -1} << 96.0 << 2;
    QTest::newRow("smaller at the bound") << QList<int> {-1, -1, -1} << 96.0 << 2;
    // One call with several steps changes the size once and notifies once; the -1000 row stops at
    // the bound the same way.
    QTest::newRow("several steps at once") << QList<int> {3} << 234.0 << 1;
    QTest::newRow("far beyond") << QList<int> {-1000} << 96.0 << 1;
}

void AppModelActionsTest::cardSize()
{
    QFETCH(QList<int>, steps);
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    QCOMPARE(model.cardSize(), 150.0);
    QSignalSpy changes(&model, &AppModel::cardSizeChanged);
    for (const int step : steps)
        model.adjustCardSize(step);
    QTEST(model.cardSize(), "size");
    QTEST(int(changes.count()), "notifications");
}

void AppModelActionsTest::togglePreview()
{
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    // With nothing listed there is nothing to preview.
    model.togglePreview();
    QVERIFY(!model.previewURL());

    model.setFiles({record("/home/u/first file.png"), record("/home/u/b.png")});
    // With no selection the first listed file is previewed, as a file URL with its space
    // percent-encoded; the second toggle closes it.
    model.togglePreview();
    QCOMPARE(model.previewURL(), std::optional<std::string>("file:///home/u/first%20file.png"));
    model.togglePreview();
    QVERIFY(!model.previewURL());

    // A selection overrides the first-listed default.
    model.setSelection({"/home/u/b.png"});
    model.togglePreview();
    QCOMPARE(model.previewURL(), std::optional<std::string>("file:///home/u/b.png"));
}

void AppModelActionsTest::removeChipKeepsTheTypedText()
{
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    const auto report = fixture.add("Documents/report.pdf", "%PDF-1.4 report");
    fixture.add("Documents/other.pdf", "%PDF-1.4 other");
    fixture.finishScan();
    model.setSearchText("report pdf");
    fixture.advance(AppModel::searchDebounce);
    QCOMPARE(pathList(model.files()), QStringList {QString::fromStdString(report.path)});

    // Finds the chip for the typed words rather than assuming its position among the query's
    // chips.
    const auto chips = model.query().chips();
    const auto term = std::find_if(chips.begin(), chips.end(),
        [](const QueryChip& chip) { return chip.facet.which == QueryFacet::Case::term; });
    QVERIFY(term != chips.end());
    model.removeChip(int(term - chips.begin()));
    fixture.settle();
    // Removing the chip drops the terms from the query but keeps the field's text, and the list
    // widens to both PDFs.
    QVERIFY(model.query().terms.empty());
    QCOMPARE(model.searchText(), std::string("report pdf"));
    QCOMPARE(model.files().size(), std::size_t(2));
}

void AppModelActionsTest::reveal_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("destination");

    // Destinations: 0 downloads of any source, 1 recents, 2 documents.
    QTest::newRow("a downloaded file opens all downloads") << "download"
                                                           << "" << 0;
    QTest::newRow("a file of category other opens recents") << "other"
                                                            << "" << 1;
    QTest::newRow("a document opens its category") << "document"
                                                   << "" << 2;
    QTest::newRow("already shown: reloads and selects") << "document"
                                                        << "" << 2;
    QTest::newRow("the search field held text") << "document"
                                                << "report" << 2;
    QTest::newRow("the search field held text, downloads") << "download"
                                                           << "report" << 0;
}

void AppModelActionsTest::reveal()
{
    QFETCH(QString, file);
    QFETCH(QString, search);
    QFETCH(int, destination);
    // Order matches the destination column: 0, 1, 2.
    const std::vector<Destination> destinations {Destination::source(SourceFilter::anyDownload()),
        Destination::recents(), Destination::category(FileCategory::documents)};

    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    const auto document = fixture.add("Documents/report.pdf", "%PDF-1.4");
    const auto other = fixture.add(
        "Documents/report.zzqx", "?", [](FileRecord& r) { r.category = FileCategory::other; });
    const auto download = fixture.add("Downloads/report photo.jpg", "jpeg", [](FileRecord& r) {
        r.source = "web";
        r.sourceHost = "example.com";
        r.sourceURL = "https://example.com/report.jpg";
    });
    fixture.finishScan();
    // Picks which of the three fixture records this row reveals.
    const FileRecord& shown = file == "download" ? download : file == "other" ? other : document;
    // Guards the setup: only the file with the unknown extension may be of category other.
    QCOMPARE(shown.category == FileCategory::other, file == "other");

    // For this row the documents list is already shown, so the reveal reloads it instead of
    // switching to it.
    if (QTest::currentDataTag() == QLatin1String("already shown: reloads and selects"))
        model.setDestination(destinations[2]);
    model.setSearchText(search.toStdString());
    // With text typed, the search runs first, so the reveal starts from a filtered list, as
    // checked next.
    fixture.advance(1);
    if (!search.isEmpty())
        QVERIFY(!model.files().empty());

    // The reveal clears the search text and goes to the file's destination; settling and waiting
    // out the debounce let the reload and its selection finish before the checks.
    model.revealFile(shown);
    fixture.settle();
    fixture.advance(AppModel::searchDebounce);
    fixture.advance(1);
    QCOMPARE(model.searchText(), std::string());
    QCOMPARE(
        model.destination(), std::optional(destinations[static_cast<std::size_t>(destination)]));
    if (file == "other")
        return; // recents lists no file of category other: the path stays pending
    // The selection lands on the file and nothing is left pending.
    QCOMPARE(model.selection(), std::set<std::string> {shown.path});
    QVERIFY(!model.pendingSelection());
}

void AppModelActionsTest::revealInSearch()
{
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    const auto first = fixture.add("Documents/budget one.txt", "x");
    const auto second = fixture.add("Documents/budget two.txt", "y");
    fixture.finishScan();

    // Only spaces: a plain reveal in the file's list.
    model.revealFileInSearch(first, "  \t");
    fixture.advance(1);
    QCOMPARE(model.destination(), std::optional(Destination::category(FileCategory::documents)));
    QCOMPARE(model.selection(), std::set<std::string> {first.path});

    // A word with spaces around it: shown as given, the destination stays.
    model.revealFileInSearch(first, " budget ");
    fixture.advance(1);
    // The text is kept with its spaces, not trimmed, and both budget files match it.
    QCOMPARE(model.searchText(), std::string(" budget "));
    QCOMPARE(model.files().size(), std::size_t(2));
    QCOMPARE(model.selection(), std::set<std::string> {first.path});

    // The same text again selects the second file too.
    model.revealFileInSearch(second, " budget ");
    fixture.advance(1);
    // The selection holds only the second file: a reveal replaces the selection rather than adding
    // to it.
    QCOMPARE(model.selection(), std::set<std::string> {second.path});
    QCOMPARE(model.destination(), std::optional(Destination::category(FileCategory::documents)));
}

void AppModelActionsTest::copyText()
{
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    const auto a = fixture.add("Documents/a.bin", "a");
    const auto b = fixture.add("Documents/b.bin", "b");
    const auto c = fixture.add("Documents/c.bin", "c");
    storeText(*fixture.store, a.path, "alpha");
    storeText(*fixture.store, c.path, "gamma");
    // c is listed, so it comes first; a and b follow in path order.
    model.setFiles({c});

    // An empty path list copies nothing and shows no toast.
    model.copyRecognizedText({});
    fixture.settle();
    QVERIFY(fixture.recorder->clipboard.empty() && !model.toast());

    model.copyRecognizedText({a.path, b.path, c.path});
    fixture.settle();
    // c, the listed file, comes first; b has no stored text and is skipped, so the count is 2 and
    // the two texts are joined by a blank line.
    QCOMPARE(fixture.recorder->clipboard, std::vector<std::string> {"gamma\n\nalpha"});
    QCOMPARE(model.toast()->message, std::string("Copied text from 2 files"));
    QCOMPARE(model.toast()->symbol, std::string("doc.on.clipboard"));
    QVERIFY(!model.toast()->undo);
    // A successful copy makes no beep.
    QCOMPARE(fixture.recorder->beeps, 0);

    // No text anywhere (b has none, the other path is not indexed): a beep, the clipboard
    // stays as it was.
    model.copyRecognizedText({b.path, fixture.home + "/nowhere.txt"});
    fixture.settle();
    QCOMPARE(fixture.recorder->beeps, 1);
    // Still only the earlier write.
    QCOMPARE(fixture.recorder->clipboard.size(), std::size_t(1));
    QCOMPARE(model.toast()->message, std::string("No text found"));
    // The toast is gone 2.2 seconds later.
    fixture.advance(2.2);
    QVERIFY(!model.toast());
}

void AppModelActionsTest::copyTextReadsFilesWithoutStoredText()
{
    // Reading on the spot needs the extraction helper; without its binary the test is skipped.
    if (!QFile::exists(QString::fromStdString(ExtractClient::defaultHelper())))
        QSKIP("the extraction helper is not built");
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    // Still waiting for background extraction: read on the spot.
    const auto notes = fixture.add("Documents/notes.txt", "  remember the milk \n");
    model.copyRecognizedText({notes.path});
    // The text arrives asynchronously, so the test polls for up to 30 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.recorder->clipboard.size(), std::size_t(1), 30000);
    // Spaces around the text and the trailing newline are trimmed.
    QCOMPARE(fixture.recorder->clipboard.front(), std::string("remember the milk"));
    QCOMPARE(model.toast()->message, std::string("Copied text from 1 file"));
}

void AppModelActionsTest::newestCopyRequestWins()
{
    TidyModelFixture fixture;
    auto& model = fixture.makeModel();
    const auto slow = fixture.add("Documents/scan.bin", "s");
    const auto quick = fixture.add("Documents/note.bin", "n");
    storeText(*fixture.store, slow.path, "older request");
    storeText(*fixture.store, quick.path, "newer request");

    // The first request's work ends last (as reading a scanned page on the spot would).
    fixture.runner->hold = true;
    model.copyRecognizedText({slow.path});
    model.copyRecognizedText({quick.path});
    // Runs the second request's job first, then the first's, taking jobs by the order the requests
    // queued them.
    fixture.runner->runJob(1);
    fixture.settle();
    fixture.runner->runJob(0);
    fixture.settle();
    // The first request's result, arriving last, is dropped: only the newer text is copied, and it
    // is announced once.
    QCOMPARE(fixture.recorder->clipboard, std::vector<std::string> {"newer request"});
    QCOMPARE(model.toast()->message, std::string("Copied text from 1 file"));
    QCOMPARE(fixture.recorder->announcements.size(), std::size_t(1));
}

QTEST_GUILESS_MAIN(AppModelActionsTest)
#include "AppModelActionsTest.moc"
