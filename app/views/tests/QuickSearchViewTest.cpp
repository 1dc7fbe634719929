// The quick-search view and its rows offscreen, over a quick-search model on a real temporary
// index (or an empty one): which blocks show, the section titles and empty texts, the footer's
// hints for the selected row, the highlighted row, the details line, and what clicks and typing
// do. Each case saves a screenshot.

#include "app/model/quicksearch/QuickSearchModel.h"
#include "app/views/Theme.h"
#include "app/views/tests/ScreenHarness.h"

#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

namespace {

// A quick-search model over a reader, with fake timers and real background jobs.
struct QuickSearchFixture {
    ModelEnvironment environment;
    AppEnvironment appEnvironment = environment.make();
    std::unique_ptr<QuickSearchModel> model;
    std::vector<std::pair<std::string, QuickSearchAction>> opened;

    explicit QuickSearchFixture(QuickSearchModel::Reads reads)
        : model(std::make_unique<QuickSearchModel>(appEnvironment, std::move(reads)))
    {
        model->onOpen = [this](const FileRecord& file, QuickSearchAction action) {
            opened.emplace_back(file.path, action);
        };
    }

    // Shows the panel's content for one showing with `text`, results in.
    void prepare(const std::string& text)
    {
        model->prepare(text);
        settle();
    }
    void settle() { QVERIFY(environment.jobs->settle()); }
    // Lets the 60 ms debounce pass and the search land.
    void typed()
    {
        environment.scheduler->advance(QuickSearchModel::debounce);
        settle();
    }
};

QuickSearchModel::Reads emptyIndex()
{
    return {[](const SearchQuery&, int) { return std::vector<FileRecord>(); },
        [](int) { return std::vector<FileRecord>(); }};
}

QVariantMap withModel(QuickSearchModel& model)
{
    return {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(&model))}};
}

// The visible items with this objectName, in tree order.
QList<QQuickItem*> visibleItems(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> found;
    if (!root)
        return found;
    if (root->objectName() == name && root->isVisible())
        found << root;
    for (QQuickItem* child : root->childItems())
        found << visibleItems(child, name);
    return found;
}

QStringList footerTexts(QQuickItem* root)
{
    QStringList texts;
    for (QQuickItem* hint : visibleItems(root, QStringLiteral("keyHint"))) {
        QStringList parts;
        for (QQuickItem* child : hint->childItems()) {
            if (child->property("text").isValid())
                parts << child->property("text").toString();
            for (QQuickItem* inner : child->childItems()) {
                if (inner->property("text").isValid())
                    parts << inner->property("text").toString();
            }
        }
        texts << parts.join(QLatin1Char(' '));
    }
    return texts;
}

// The index of the highlighted row among the recent-search rows and file rows, or -1.
int highlightedRow(QQuickItem* root)
{
    QList<QQuickItem*> rows = visibleItems(root, QStringLiteral("recentSearchRow"));
    rows << visibleItems(root, QStringLiteral("quickSearchRow"));
    int highlighted = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i]->property("isSelected").toBool()) {
            if (highlighted != -1)
                return -2; // more than one
            highlighted = i;
        }
    }
    return highlighted;
}

void typeText(QWindow* window, const char* text)
{
    for (const char* c = text; *c != 0; ++c)
        QTest::keyClick(window, *c);
}

QString textOf(QQuickItem* item)
{
    return item ? item->property("text").toString() : QString();
}

} // namespace

class QuickSearchViewTest : public QObject {
    Q_OBJECT

private slots:
    void init() { resetLook(); }

    // A blank field: examples, the recent searches with their header, then the newest files
    // under "Recent Files"; the first recent search is highlighted and the footer offers
    // searching.
    void blankField()
    {
        TemporaryLibrary library;
        QuickSearchFixture fixture(QuickSearchModel::Reads::over(library.store));
        for (const char* text : {"old report", "holiday photos", "budget"})
            fixture.model->remember(text);
        fixture.prepare("");

        ScreenHarness screen({680, 540});
        QVERIFY(screen.load(QStringLiteral("QuickSearchView"), withModel(*fixture.model)));
        QVERIFY(screen.find(QStringLiteral("quickSearchExamples"))->isVisible());
        QVERIFY(!screen.find(QStringLiteral("quickSearchChips"))->isVisible());
        // The examples that find something in this index.
        QVERIFY(!fixture.model->examples().empty());
        QCOMPARE(visibleItems(screen.root(), QStringLiteral("exampleChip")).size(),
            static_cast<int>(fixture.model->examples().size()));
        const auto recent = visibleItems(screen.root(), QStringLiteral("recentSearchRow"));
        QCOMPARE(recent.size(), 3);
        QCOMPARE(textOf(recent[0]), QString("budget"));
        QCOMPARE(textOf(screen.find(QStringLiteral("fileSectionTitle"))), QString("Recent Files"));
        QCOMPARE(visibleItems(screen.root(), QStringLiteral("quickSearchRow")).size(), 8);
        QVERIFY(!screen.find(QStringLiteral("quickSearchEmpty"))->isVisible());
        QCOMPARE(highlightedRow(screen.root()), 0);
        QCOMPARE(footerTexts(screen.root()),
            (QStringList {"↩ Search", "Ctrl+↩ Search in Ambrel", "esc Close"}));
        // The selected recent search shows its remove button without the pointer over it.
        QVERIFY(
            recent[0]->findChild<QQuickItem*>(QStringLiteral("removeRecentSearch"))->isVisible());
        QVERIFY(
            !recent[1]->findChild<QQuickItem*>(QStringLiteral("removeRecentSearch"))->isVisible());
        QVERIFY(!screen.screenshot(QStringLiteral("blank")).isEmpty());

        // Down past the recent searches highlights the first file and the footer says Open.
        for (int i = 0; i < 3; ++i)
            fixture.model->moveSelection(+1);
        QVERIFY(screen.settle());
        QCOMPARE(highlightedRow(screen.root()), 3);
        QCOMPARE(footerTexts(screen.root()),
            (QStringList {
                "↩ Open", "Ctrl+↩ Show in Ambrel", "Alt+↩ Show in File Manager", "esc Close"}));
        // The last file scrolls into view.
        for (int i = 0; i < 10; ++i)
            fixture.model->moveSelection(+1);
        QVERIFY(screen.settle());
        auto* list = screen.find<QQuickItem>(QStringLiteral("quickSearchList"));
        QVERIFY(list->property("contentY").toDouble() > 0);
        const auto files = visibleItems(screen.root(), QStringLiteral("quickSearchRow"));
        const QPointF lastBottom
            = files.last()->mapToItem(list, QPointF(0, files.last()->height()));
        QVERIFY(lastBottom.y() <= list->height() + 0.5);
        QVERIFY(!screen.screenshot(QStringLiteral("last-file-selected")).isEmpty());
    }

    // A typed search: the chips of the query as understood, the files under "Files" with their
    // details line, and the first file highlighted.
    void typedSearch()
    {
        TemporaryLibrary library;
        QuickSearchFixture fixture(QuickSearchModel::Reads::over(library.store));
        fixture.model->remember("budget");
        fixture.prepare("pdfs");

        ScreenHarness screen({680, 540});
        QVERIFY(screen.load(QStringLiteral("QuickSearchView"), withModel(*fixture.model)));
        QVERIFY(!screen.find(QStringLiteral("quickSearchExamples"))->isVisible());
        QVERIFY(screen.find(QStringLiteral("quickSearchChips"))->isVisible());
        QVERIFY(!visibleItems(screen.root(), QStringLiteral("queryChip")).isEmpty());
        QVERIFY(visibleItems(screen.root(), QStringLiteral("recentSearchRow")).isEmpty());
        QCOMPARE(textOf(screen.find(QStringLiteral("fileSectionTitle"))), QString("Files"));
        const auto files = visibleItems(screen.root(), QStringLiteral("quickSearchRow"));
        QCOMPARE(files.size(), static_cast<int>(fixture.model->results().size()));
        QVERIFY(files.size() >= 2);
        QCOMPARE(highlightedRow(screen.root()), 0);
        const FileRecord& first = fixture.model->results().front();
        QCOMPARE(files[0]->property("name").toString(), QString::fromStdString(first.name));
        QCOMPARE(files[0]->property("details").toString(), QuickSearchModel::detailsLine(first));
        QVERIFY(files[0]->property("details").toString().contains(QStringLiteral(" · ")));
        QVERIFY(!screen.screenshot(QStringLiteral("typed")).isEmpty());

        fixture.model->moveSelection(+1);
        QVERIFY(screen.settle());
        QCOMPARE(highlightedRow(screen.root()), 1);

        // A click on a file row opens it through the controller's handler.
        screen.click(files[1]);
        QCOMPARE(fixture.opened.size(), std::size_t(1));
        QCOMPARE(fixture.opened[0].first, fixture.model->results()[1].path);
        QCOMPARE(fixture.opened[0].second, QuickSearchAction::open);
    }

    void emptyTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("empty");
        QTest::addColumn<bool>("examples");
        QTest::newRow("blank") << " \t"
                               << "No recent files yet" << true;
        QTest::newRow("stop words") << "the"
                                    << "No matching files" << false;
        QTest::newRow("nothing found") << "zebra"
                                       << "No matching files" << false;
    }

    // No rows: the empty text, and the footer's file hints (no row is selected).
    void emptyTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, empty);
        QFETCH(bool, examples);
        QuickSearchFixture fixture(emptyIndex());
        fixture.prepare(text.toStdString());

        ScreenHarness screen({680, 540});
        QVERIFY(screen.load(QStringLiteral("QuickSearchView"), withModel(*fixture.model)));
        auto* emptyText = screen.find(QStringLiteral("quickSearchEmpty"));
        QVERIFY(emptyText->isVisible());
        QCOMPARE(textOf(emptyText), empty);
        QVERIFY(!screen.find(QStringLiteral("quickSearchList"))->isVisible());
        QCOMPARE(screen.find(QStringLiteral("quickSearchExamples"))->isVisible(), examples);
        QCOMPARE(footerTexts(screen.root()),
            (QStringList {
                "↩ Open", "Ctrl+↩ Show in Ambrel", "Alt+↩ Show in File Manager", "esc Close"}));
        QVERIFY(!screen.screenshot(QStringLiteral("empty-") + QTest::currentDataTag()).isEmpty());
    }

    // Typing reaches the model; a chip replaces the text and leaves the caret at its end; a
    // recent search fills the field; its remove button only forgets; Clear forgets them all.
    void clicksAndTyping()
    {
        QuickSearchFixture fixture(emptyIndex());
        for (const char* text : {"old report", "holiday photos"})
            fixture.model->remember(text);
        fixture.prepare("");

        ScreenHarness screen({680, 540});
        QVERIFY(screen.load(QStringLiteral("QuickSearchView"), withModel(*fixture.model)));
        auto* field = screen.find(QStringLiteral("quickSearchField"));
        QTRY_VERIFY(field->hasActiveFocus());
        typeText(screen.window(), "inv");
        QVERIFY(screen.settle());
        QCOMPARE(fixture.model->text(), std::string("inv"));

        fixture.model->fill(std::string(""));
        fixture.typed();
        QVERIFY(screen.settle());
        typeText(screen.window(), "abc");
        QVERIFY(screen.settle());
        auto chips = visibleItems(screen.root(), QStringLiteral("exampleChip"));
        // The field is not blank: no examples. Blank it, then click the second example.
        QVERIFY(chips.isEmpty());
        fixture.model->fill(std::string(" "));
        QVERIFY(screen.settle());
        chips = visibleItems(screen.root(), QStringLiteral("exampleChip"));
        QVERIFY(chips.size() >= 2);
        screen.click(chips[1]);
        QCOMPARE(fixture.model->text(), std::string("screenshots with wifi password"));
        QTRY_COMPARE(field->property("cursorPosition").toInt(),
            static_cast<int>(fixture.model->text().size()));
        QVERIFY(field->hasActiveFocus());

        // Back to blank: the recent searches.
        fixture.model->fill(std::string(""));
        fixture.typed();
        QVERIFY(screen.settle());
        auto recent = visibleItems(screen.root(), QStringLiteral("recentSearchRow"));
        QCOMPARE(recent.size(), 2);
        auto* remove = recent[1]->findChild<QQuickItem*>(QStringLiteral("removeRecentSearch"));
        // Hovering shows the remove button of an unselected row.
        QTest::mouseMove(screen.window(),
            remove->mapToScene(QPointF(remove->width() / 2, remove->height() / 2)).toPoint());
        QTRY_VERIFY(remove->isVisible());
        screen.click(remove);
        QCOMPARE(fixture.model->history().entries, std::vector<std::string> {"holiday photos"});
        QCOMPARE(fixture.model->text(), std::string(""));

        recent = visibleItems(screen.root(), QStringLiteral("recentSearchRow"));
        QCOMPARE(recent.size(), 1);
        const int fills = fixture.model->fillToken();
        screen.click(recent[0]);
        QCOMPARE(fixture.model->text(), std::string("holiday photos"));
        QCOMPARE(fixture.model->fillToken(), fills + 1);

        fixture.model->fill(std::string(""));
        fixture.typed();
        QVERIFY(screen.settle());
        screen.click(screen.find(QStringLiteral("clearRecentSearches")));
        QVERIFY(fixture.model->history().entries.empty());
        QVERIFY(visibleItems(screen.root(), QStringLiteral("recentSearchRow")).isEmpty());
    }

    // Long names are cut in the middle (the extension stays), long searches at the end.
    void longTextsAreCut()
    {
        const std::string longName(200, 'x');
        QuickSearchModel::Reads reads = emptyIndex();
        reads.recentFiles = [&](int) {
            FileRecord record;
            record.path = "/home/someone/Documents/" + longName + ".pdf";
            record.name = longName + ".pdf";
            record.modifiedAt = 1'690'000'000;
            record.size = 120'000;
            return std::vector<FileRecord> {record};
        };
        QuickSearchFixture fixture(reads);
        fixture.model->remember(std::string(200, 'y') + " end");
        fixture.prepare("");

        ScreenHarness screen({680, 540});
        QVERIFY(screen.load(QStringLiteral("QuickSearchView"), withModel(*fixture.model)));
        auto* name = screen.find<QQuickItem>(QStringLiteral("fileName"));
        QVERIFY(name->property("truncated").toBool());
        auto* search = screen.find<QQuickItem>(QStringLiteral("recentSearchText"));
        QVERIFY(search->property("truncated").toBool());
        QVERIFY(!screen.screenshot(QStringLiteral("long-texts")).isEmpty());
    }

    // Dark and minimal: the highlight stays the accent colour.
    void darkAndMinimal()
    {
        TemporaryLibrary library;
        QuickSearchFixture fixture(QuickSearchModel::Reads::over(library.store));
        fixture.model->remember("budget");
        fixture.prepare("");
        Theme::instance()->setAppearance(QStringLiteral("dark"));
        ScreenHarness screen({680, 540});
        QVERIFY(screen.load(QStringLiteral("QuickSearchView"), withModel(*fixture.model)));
        QVERIFY(!screen.screenshot(QStringLiteral("dark")).isEmpty());

        Theme::instance()->setStyle(QStringLiteral("minimal"));
        fixture.prepare("pdfs from gmail");
        QVERIFY(screen.settle());
        const auto rows = visibleItems(screen.root(), QStringLiteral("quickSearchRow"));
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows[0]->property("color").value<QColor>(), Theme::instance()->accent());
        QVERIFY(!screen.screenshot(QStringLiteral("dark-minimal-typed")).isEmpty());
        Theme::instance()->setStyle(QStringLiteral("colorful"));
    }
};

QTEST_MAIN(QuickSearchViewTest)
#include "QuickSearchViewTest.moc"
