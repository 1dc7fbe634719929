// The main window's model over a real index: every sidebar row navigates and highlights, the
// detail area's screen follows the destination and the search field, screens are rebuilt only
// when their identity changes, saved searches come and go, the status line follows indexing,
// and the preview shows and steps through files.

#include "app/model/window/MainWindowModel.h"
#include "app/model/tests/ModelFixture.h"
#include "app/model/tests/ViewValue.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <fstream>

using namespace ambrel;
using namespace ambrel::test;

namespace {

// Drives MainWindowModel over an AppModel built on a temporary library on disk, through a Window
// fixture that owns the environment, the app model and the window model. Each Window reloads the
// index and waits for its background jobs before a test begins. The tests navigate sidebar rows,
// type and save searches, change index state and open the preview. They then check the highlights,
// the detail route, the screen generation counter, the titles, the signals of the QML list models
// and the preview text. Debounced work runs only when a test advances the environment's scheduler
// by searchDebounce and then settles, so tests follow that order. highlighted collects the titles
// of selected rows across all sections.
QStringList highlighted(const std::vector<SidebarSection>& sections)
{
    QStringList titles;
    for (const auto& section : sections) {
        for (const auto& row : section.rows) {
            if (row.selected)
                titles << row.title;
        }
    }
    return titles;
}

// Counts what a list model tells its views, over the sections and every section's rows.
struct ListSignals {
    int resets = 0;
    int inserts = 0;
    int removals = 0;
    int changes = 0;

    // Totals accumulate over every model passed in, so one ListSignals can follow the sections
    // list and each section's rows together.
    void follow(const QAbstractItemModel& list)
    {
        QObject::connect(&list, &QAbstractItemModel::modelReset, [this] { ++resets; });
        QObject::connect(&list, &QAbstractItemModel::rowsInserted,
            [this](const QModelIndex&, int first, int last) { inserts += last - first + 1; });
        QObject::connect(&list, &QAbstractItemModel::rowsRemoved,
            [this](const QModelIndex&, int first, int last) { removals += last - first + 1; });
        QObject::connect(&list, &QAbstractItemModel::dataChanged,
            [this](const QModelIndex& first, const QModelIndex& last) {
                // Only the row span counts; columns are ignored.
                changes += last.row() - first.row() + 1;
            });
    }
};

struct Window {
    // The declaration order matters. environment is built first because library.model takes it,
    // and window is destroyed before the model it refers to.
    ModelEnvironment environment;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<MainWindowModel> window;

    explicit Window(TemporaryLibrary& library)
        : model(library.model(environment))
        , window(std::make_unique<MainWindowModel>(*model))
    {
        // Reloading and settling in the constructor means each test starts from a fully loaded
        // index with Home as its destination.
        model->reload();
        settle();
    }
    void settle() { QVERIFY(environment.jobs->settle()); }
    // Advancing the scheduler by exactly the debounce period makes the debounced search fire
    // without waiting in real time; settle then waits for the jobs it starts.
    void search(const std::string& text)
    {
        model->setSearchText(text);
        environment.scheduler->advance(AppModel::searchDebounce);
        settle();
    }
};

} // namespace

class MainWindowModelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryLibrary> library;

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // One library on disk is shared by every test; each test builds its own Window over it.
        library = std::make_unique<TemporaryLibrary>();
    }

    // Each row makes its destination current and is then the one highlighted row; each new
    // destination builds a fresh screen.
    void everyRowNavigates()
    {
        Window window(*library);
        QCOMPARE(highlighted(window.window->sidebar()), QStringList {"Home"});
        // The sections are copied once before navigating, because each navigation changes which
        // row is selected.
        const auto sections = window.window->sidebar();
        for (const auto& section : sections) {
            for (const auto& row : section.rows) {
                const int generation = window.window->screenGeneration();
                window.window->navigate(row.id);
                window.settle();
                QCOMPARE(*window.model->destination(), row.destination);
                QCOMPARE(highlighted(window.window->sidebar()), QStringList {row.title});
                QCOMPARE(window.window->detailRoute(), detailRoute(false, row.destination));
                // Home is left out of the check because it is already the current destination when
                // its row comes first.
                if (row.destination != Destination::home())
                    QVERIFY(window.window->screenGeneration() > generation);
            }
        }
        // An unknown row does nothing.
        window.window->navigate("library.99");
        // The destination stays on the last row visited, which is Duplicates.
        QCOMPARE(*window.model->destination(), Destination::duplicates());
    }

    // The count badges come from the index's statistics.
    void badges()
    {
        Window window(*library);
        // This local library is the first sidebar section; it hides the test's member of the same
        // name.
        const auto& library = window.window->sidebar()[0];
        QCOMPARE(library.rows[2].title, QString("Images"));
        QCOMPARE(library.rows[2].badge,
            QString::number(window.model->stats().bucket(FileCategory::images).count));
        QVERIFY(!library.rows[2].badge.isEmpty());
        // Home, the first row, carries no badge.
        QCOMPARE(library.rows[0].badge, QString());
    }

    // Text in the search field shows the results at once; the chips follow the debounced
    // search; blanks are no search; clearing the field brings a fresh destination screen.
    void searchReplacesTheDestination()
    {
        Window window(*library);
        window.window->navigate(window.window->sidebar()[0].rows[5].id); // Documents
        window.settle();
        QCOMPARE(window.window->screenTitle(), QString("Documents"));
        QCOMPARE(window.window->windowTitle(), QString("Documents \u2014 Ambrel"));
        const int documents = window.window->screenGeneration();

        // Text that is only blanks keeps the Documents screen and does not rebuild it.
        window.model->setSearchText("   ");
        QCOMPARE(window.window->detailRoute().screen, DetailScreen::fileBrowser);
        QCOMPARE(window.window->detailRoute().title, QString("Documents"));
        QCOMPARE(window.window->screenGeneration(), documents);

        // Non-blank text switches to Results at once and builds a new screen, but the chips stay
        // empty until the debounced search runs.
        window.model->setSearchText("pdfs");
        QCOMPARE(window.window->detailRoute().title, QString("Results"));
        QVERIFY(window.window->detailRoute().showsChips);
        QVERIFY(window.window->chips().isEmpty());
        const int results = window.window->screenGeneration();
        QVERIFY(results > documents);
        window.environment.scheduler->advance(AppModel::searchDebounce);
        window.settle();
        QCOMPARE(window.window->chips(), QStringList {"PDF files"});
        // The count of 3 and the chip reach both the screen title and the window title.
        QCOMPARE(window.window->screenTitle(), QString("Results \u00B7 3 files \u00B7 PDF files"));
        QCOMPARE(window.window->windowTitle(),
            QString("Results \u00B7 3 files \u00B7 PDF files \u2014 Ambrel"));
        window.search("pdfs report");
        // A new query on the Results screen keeps the same screen, so the generation does not
        // change.
        QCOMPARE(window.window->screenGeneration(), results);

        window.model->setSearchText("");
        QCOMPARE(window.window->detailRoute().title, QString("Documents"));
        QVERIFY(window.window->screenGeneration() > results);
    }

    // Saving a search adds the fourth section; removing the shown one goes home.
    void savedSearches()
    {
        Window window(*library);
        // Three sections exist before any search is saved; a saved search adds a fourth, at index
        // 3.
        QCOMPARE(window.window->sidebar().size(), std::size_t(3));
        window.search("budget");
        window.model->saveCurrentSearch();
        window.settle();
        QCOMPARE(window.window->sidebar().size(), std::size_t(4));
        const SidebarRow row = window.window->sidebar()[3].rows.front();
        QCOMPARE(row.title, QString("budget"));
        QCOMPARE(highlighted(window.window->sidebar()), QStringList {"budget"});
        QCOMPARE(window.window->detailRoute().title, QString("budget"));

        // Deleting the saved search that is shown leaves no saved-search section and sends the
        // detail area home.
        window.model->deleteSavedSearchById(
            QString::fromStdString(row.destination.savedSearch()->id));
        window.settle();
        QCOMPARE(window.window->sidebar().size(), std::size_t(3));
        QCOMPARE(window.window->detailRoute().screen, DetailScreen::home);
    }

    // The sidebar reaches QML as lists that change by row: a new highlight changes the two
    // rows it touches, a saved search adds and removes its section, and nothing resets, so the
    // rows on screen keep their delegates. The lists are what the plain sections say.
    void sidebarListChangesByRow_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("changes");
        QTest::addColumn<int>("inserts");
        QTest::addColumn<int>("removals");
        // Home to Documents: Home's highlight goes, Documents' comes.
        QTest::newRow("another row") << "navigate" << 2 << 0 << 0;
        // The search's row comes highlighted in a new section; Home's highlight goes.
        QTest::newRow("a search saved") << "save" << 1 << 1 << 0;
        QTest::newRow("the selection taken away") << "clear" << 1 << 0 << 0;
    }
    void sidebarListChangesByRow()
    {
        QFETCH(QString, action);
        QFETCH(int, changes);
        QFETCH(int, inserts);
        QFETCH(int, removals);
        Window window(*library);
        // Every action starts from the Home highlight, so the expected counts all measure from the
        // same state.
        window.window->navigate(window.window->sidebar()[0].rows[0].id); // Home
        window.settle();
        SidebarListModel& list = window.window->sidebarList();
        // The tester in QtTest mode fails the test on any inconsistent signal the sections list
        // sends.
        QAbstractItemModelTester sectionsTester(
            &list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ListSignals seen;
        seen.follow(list);
        // The row testers are kept alive in a vector so they watch every section's rows until the
        // test ends.
        std::vector<std::unique_ptr<QAbstractItemModelTester>> rowTesters;
        for (const SidebarSection& section : window.window->sidebar()) {
            auto* rows = list.rowsOf(section.title);
            QVERIFY(rows);
            rowTesters.push_back(std::make_unique<QAbstractItemModelTester>(
                rows, QAbstractItemModelTester::FailureReportingMode::QtTest));
            seen.follow(*rows);
        }
        // The first section's rows object must be the same one afterwards; a replaced object would
        // make QML rebuild its delegates.
        QObject* rowsBefore = list.rows().front().rows;

        if (action == "navigate") {
            window.window->navigate(window.window->sidebar()[0].rows[5].id);
        } else if (action == "save") {
            window.search("budget");
            window.model->saveCurrentSearch();
        } else {
            window.window->clearDestination();
        }
        window.settle();

        QCOMPARE(seen.resets, 0);
        QCOMPARE(seen.changes, changes);
        QCOMPARE(seen.inserts, inserts);
        QCOMPARE(seen.removals, removals);
        QCOMPARE(list.rows().front().rows, rowsBefore);
        // The QML lists are then compared, section by section and row by row, with the plain
        // sidebar() sections.
        QCOMPARE(list.rowCount(), int(window.window->sidebar().size()));
        for (int at = 0; at < list.rowCount(); ++at) {
            const SidebarSection& section = window.window->sidebar()[std::size_t(at)];
            const QVariant entry = list.data(list.index(at), SidebarListModel::RowRole);
            QCOMPARE(viewValue(entry, "title").toString(), section.title);
            auto* rows = qobject_cast<QAbstractItemModel*>(
                viewValue(entry, "rows").value<IdentityListModel*>());
            QVERIFY(rows);
            QCOMPARE(rows->rowCount(), int(section.rows.size()));
            for (int r = 0; r < rows->rowCount(); ++r) {
                const SidebarRow& expected = section.rows[std::size_t(r)];
                const QVariant row = rows->data(rows->index(r, 0), SidebarRowListModel::RowRole);
                QCOMPARE(viewValue(row, "id").toString(), expected.id);
                QCOMPARE(viewValue(row, "title").toString(), expected.title);
                QCOMPARE(viewValue(row, "symbol").toString(), expected.symbol);
                QCOMPARE(viewValue(row, "tint").toString(), expected.tint);
                QCOMPARE(viewValue(row, "badge").toString(), expected.badge);
                QCOMPARE(viewValue(row, "selected").toBool(), expected.selected);
                QCOMPARE(viewValue(row, "savedSearchId").toString(),
                    expected.destination.savedSearch()
                        ? QString::fromStdString(expected.destination.savedSearch()->id)
                        : QString());
            }
        }
        if (action == "save")
            QVERIFY(!window.window->sidebar()[3].rows[0].savedSearchId().isEmpty());
    }

    // Taking the selection away leaves no destination: home shows and no row is highlighted.
    void noDestination()
    {
        Window window(*library);
        // The first row of the second section gives a destination other than home, so clearing it
        // visibly changes the screen.
        window.window->navigate(window.window->sidebar()[1].rows[0].id);
        window.settle();
        window.window->clearDestination();
        window.settle();
        QVERIFY(!window.model->destination());
        QVERIFY(highlighted(window.window->sidebar()).isEmpty());
        QCOMPARE(window.window->detailRoute().screen, DetailScreen::home);
    }

    void statusLine()
    {
        Window window(*library);
        // The spy is attached before any change, so every state change counts toward the total of
        // three.
        QSignalSpy changed(window.window.get(), &MainWindowModel::statusLineChanged);
        window.model->setIndexState(AppModel::IndexState::scanning(250));
        // The status line reaches QML as a property, read here by name as QML reads it.
        QCOMPARE(viewValue(window.window->property("statusLine"), "text").toString(),
            QString("Indexing\u2026 250 files"));
        window.model->setIndexState(AppModel::IndexState::ready());
        window.model->setTextProgress({12, true});
        const QVariant line = window.window->property("statusLine");
        QCOMPARE(viewValue(line, "indicator").toString(), QString("paused"));
        QCOMPARE(viewValue(line, "symbol").toString(), QString("pause.circle"));
        QCOMPARE(viewValue(line, "text").toString(), QString("Reading text paused \u00B7 12 left"));
        QCOMPARE(changed.count(), 3); // scanning, ready, reading paused
    }

    void toggleInspector()
    {
        Window window(*library);
        window.window->toggleInspector();
        QVERIFY(window.model->showsInspector());
        window.window->toggleInspector();
        QVERIFY(!window.model->showsInspector());
    }

    // A text file previews as its text, read off the main thread; the preview steps through
    // the list and closes.
    void preview()
    {
        Window window(*library);
        window.window->navigate(window.window->sidebar()[0].rows[5].id); // Documents
        window.settle();
        const std::string notes = library->path("Documents/notes.txt");
        // Selecting the note's path before toggling makes it the file that the preview opens.
        window.model->setSelection({notes});
        window.model->togglePreview();
        // The preview file is available at once; its text is read in a background job and is
        // checked only after settle.
        const QVariant file = window.window->property("previewFile");
        QCOMPARE(viewValue(file, "name").toString(), QString("notes.txt"));
        QCOMPARE(viewValue(file, "kind").toString(), QString("text"));
        QCOMPARE(
            viewValue(file, "url").toString(), QString::fromStdString(*window.model->previewURL()));
        window.settle();
        QCOMPARE(window.window->previewText(), QString("content of Documents/notes.txt"));

        const auto urls = window.model->fileURLs();
        const auto at = std::find(urls.begin(), urls.end(), *window.model->previewURL());
        QVERIFY(at != urls.end());
        // The step is checked only when the opened file is not the last URL in the list.
        window.window->stepPreview(+1);
        if (at + 1 != urls.end()) {
            QCOMPARE(*window.model->previewURL(), *(at + 1));
            // Right after a step, the new file's text may not be read yet, so empty text is
            // accepted; otherwise the file must be a text file.
            QVERIFY(window.window->previewText().isEmpty()
                || window.window->previewFile().kind == PreviewKind::text);
        }
        // Closing clears both the app model's preview URL and the window's preview file.
        window.window->closePreview();
        window.settle();
        QVERIFY(!window.model->previewURL());
        QVERIFY(window.window->previewFile().url.isEmpty());
    }
};

QTEST_GUILESS_MAIN(MainWindowModelTest)
#include "MainWindowModelTest.moc"
