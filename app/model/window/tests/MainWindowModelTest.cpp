// The main window's model over a real index: every sidebar row navigates and highlights, the
// detail area's screen follows the destination and the search field, screens are rebuilt only
// when their identity changes, saved searches come and go, the status line follows indexing,
// and the preview shows and steps through files.

#include "app/model/window/MainWindowModel.h"
#include "app/model/tests/ModelFixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <fstream>

using namespace ambrel;
using namespace ambrel::test;

namespace {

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

struct Window {
    ModelEnvironment environment;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<MainWindowModel> window;

    explicit Window(TemporaryLibrary& library)
        : model(library.model(environment))
        , window(std::make_unique<MainWindowModel>(*model))
    {
        model->reload();
        settle();
    }
    void settle() { QVERIFY(environment.jobs->settle()); }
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
        library = std::make_unique<TemporaryLibrary>();
    }

    // Each row makes its destination current and is then the one highlighted row; each new
    // destination builds a fresh screen.
    void everyRowNavigates()
    {
        Window window(*library);
        QCOMPARE(highlighted(window.window->sidebar()), QStringList {"Home"});
        const auto sections = window.window->sidebar();
        for (const auto& section : sections) {
            for (const auto& row : section.rows) {
                const int generation = window.window->screenGeneration();
                window.window->navigate(row.id);
                window.settle();
                QCOMPARE(*window.model->destination(), row.destination);
                QCOMPARE(highlighted(window.window->sidebar()), QStringList {row.title});
                QCOMPARE(window.window->detailRoute(), detailRoute(false, row.destination));
                if (row.destination != Destination::home())
                    QVERIFY(window.window->screenGeneration() > generation);
            }
        }
        // An unknown row does nothing.
        window.window->navigate("library.99");
        QCOMPARE(*window.model->destination(), Destination::duplicates());
    }

    // The count badges come from the index's statistics.
    void badges()
    {
        Window window(*library);
        const auto& library = window.window->sidebar()[0];
        QCOMPARE(library.rows[2].title, QString("Images"));
        QCOMPARE(library.rows[2].badge,
            QString::number(window.model->stats().bucket(FileCategory::images).count));
        QVERIFY(!library.rows[2].badge.isEmpty());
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

        window.model->setSearchText("   ");
        QCOMPARE(window.window->detailRoute().screen, DetailScreen::fileBrowser);
        QCOMPARE(window.window->detailRoute().title, QString("Documents"));
        QCOMPARE(window.window->screenGeneration(), documents);

        window.model->setSearchText("pdfs");
        QCOMPARE(window.window->detailRoute().title, QString("Results"));
        QVERIFY(window.window->detailRoute().showsChips);
        QVERIFY(window.window->chips().isEmpty());
        const int results = window.window->screenGeneration();
        QVERIFY(results > documents);
        window.environment.scheduler->advance(AppModel::searchDebounce);
        window.settle();
        QCOMPARE(window.window->chips(), QStringList {"PDF files"});
        QCOMPARE(window.window->screenTitle(), QString("Results \u00B7 3 files \u00B7 PDF files"));
        QCOMPARE(window.window->windowTitle(),
            QString("Results \u00B7 3 files \u00B7 PDF files \u2014 Ambrel"));
        window.search("pdfs report");
        QCOMPARE(window.window->screenGeneration(), results);

        window.model->setSearchText("");
        QCOMPARE(window.window->detailRoute().title, QString("Documents"));
        QVERIFY(window.window->screenGeneration() > results);
    }

    // Saving a search adds the fourth section; removing the shown one goes home.
    void savedSearches()
    {
        Window window(*library);
        QCOMPARE(window.window->sidebar().size(), std::size_t(3));
        window.search("budget");
        window.model->saveCurrentSearch();
        window.settle();
        QCOMPARE(window.window->sidebar().size(), std::size_t(4));
        const SidebarRow row = window.window->sidebar()[3].rows.front();
        QCOMPARE(row.title, QString("budget"));
        QCOMPARE(highlighted(window.window->sidebar()), QStringList {"budget"});
        QCOMPARE(window.window->detailRoute().title, QString("budget"));

        window.model->deleteSavedSearchById(
            QString::fromStdString(row.destination.savedSearch()->id));
        window.settle();
        QCOMPARE(window.window->sidebar().size(), std::size_t(3));
        QCOMPARE(window.window->detailRoute().screen, DetailScreen::home);
    }

    // Taking the selection away leaves no destination: home shows and no row is highlighted.
    void noDestination()
    {
        Window window(*library);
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
        QSignalSpy changed(window.window.get(), &MainWindowModel::statusLineChanged);
        window.model->setIndexState(AppModel::IndexState::scanning(250));
        QCOMPARE(window.window->property("statusLine").toMap().value("text").toString(),
            QString("Indexing\u2026 250 files"));
        window.model->setIndexState(AppModel::IndexState::ready());
        window.model->setTextProgress({12, true});
        const QVariantMap line = window.window->property("statusLine").toMap();
        QCOMPARE(line.value("indicator").toString(), QString("paused"));
        QCOMPARE(line.value("symbol").toString(), QString("pause.circle"));
        QCOMPARE(line.value("text").toString(), QString("Reading text paused \u00B7 12 left"));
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
        window.model->setSelection({notes});
        window.model->togglePreview();
        QVariantMap file = window.window->previewFile();
        QCOMPARE(file.value("name").toString(), QString("notes.txt"));
        QCOMPARE(file.value("kind").toString(), QString("text"));
        window.settle();
        QCOMPARE(window.window->previewText(), QString("content of Documents/notes.txt"));

        const auto urls = window.model->fileURLs();
        const auto at = std::find(urls.begin(), urls.end(), *window.model->previewURL());
        QVERIFY(at != urls.end());
        window.window->stepPreview(+1);
        if (at + 1 != urls.end()) {
            QCOMPARE(*window.model->previewURL(), *(at + 1));
            QVERIFY(window.window->previewText().isEmpty()
                || window.window->previewFile().value("kind") == "text");
        }
        window.window->closePreview();
        window.settle();
        QVERIFY(!window.model->previewURL());
        QVERIFY(window.window->previewFile().isEmpty());
    }
};

QTEST_GUILESS_MAIN(MainWindowModelTest)
#include "MainWindowModelTest.moc"
