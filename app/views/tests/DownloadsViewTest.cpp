// The downloads screen offscreen over a model on a real temporary index: the header, a tile per
// source with the websites last, where a tile and the shelf's "Show All" lead, the empty state
// before anything downloaded is loaded, and the minimal look. Screenshots in light and dark.

#include "app/model/library/DownloadsScreenModel.h"
#include "app/views/Theme.h"
#include "app/views/tests/ScreenHarness.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

Q_DECLARE_METATYPE(ambrel::SourceFilter)

namespace {

// The downloads screen's destination, as the sidebar lists it.
const Destination& downloadsDestination()
{
    for (const Destination& destination : Destination::smartFolders()) {
        if (destination.which() == Destination::Case::downloads)
            return destination;
    }
    return Destination::smartFolders().front();
}

struct Downloads {
    ScreenFixture fixture;
    ScreenHarness screen {QSize(1000, 760)};

    // The downloads destination, loaded unless told otherwise.
    explicit Downloads(bool loaded = true)
    {
        if (loaded) {
            fixture.model->setDestination(downloadsDestination());
            settle();
        }
    }
    bool load() { return screen.load(QStringLiteral("DownloadsView")); }
    AppModel& model() { return *fixture.model; }
    void settle()
    {
        QVERIFY(fixture.environment.jobs->settle());
        screen.settle();
    }
    QList<QQuickItem*> tiles() { return screen.shown(QStringLiteral("sourceTile")); }
    QStringList tileTitles()
    {
        QStringList titles;
        for (QQuickItem* tile : tiles())
            titles << tile->property("title").toString();
        return titles;
    }
};

} // namespace

class DownloadsViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() { resetLook(); }

    // The fixture: Gmail and Slack with a file each, two websites with one each. The header
    // counts each website; the grid shows them as one tile, last though it holds the most.
    void tilesAndHeader()
    {
        Downloads downloads;
        QVERIFY(downloads.load());
        QCOMPARE(ScreenHarness::textOf(downloads.screen.find("downloadsTitle")),
            QString("Downloaded From"));
        QVERIFY2(ScreenHarness::textOf(downloads.screen.find("downloadsHeader"))
                     .startsWith("4 files · 4 sources · "),
            qPrintable(ScreenHarness::textOf(downloads.screen.find("downloadsHeader"))));
        // Equal counts: the larger total first (Slack's installer).
        QCOMPARE(downloads.tileTitles(), (QStringList {"Slack", "Gmail", "Any website"}));
        QVERIFY(downloads.screen.shown("downloadsEmpty").isEmpty());
        for (QQuickItem* tile : downloads.tiles())
            QVERIFY(tile->property("caption").toString().startsWith("Latest "));
        QCOMPARE(downloads.tiles().last()->property("symbol").toString(), QString("globe"));
        QCOMPARE(
            downloads.tiles().last()->property("detail").toString().left(9), QString("2 files ·"));

        auto* shelf = downloads.screen.find("downloadedShelf");
        QVERIFY(shelf->isVisible());
        QCOMPARE(downloads.screen.shown("shelfCard", shelf).size(), 4);
        QVERIFY(!downloads.screen.screenshot("light").isEmpty());
    }

    // A tile shows its source's files; "Show All" every download, not this screen again.
    void navigation_data()
    {
        QTest::addColumn<QString>("tile"); // empty: the shelf's "Show All"
        QTest::addColumn<SourceFilter>("filter");
        QTest::newRow("websites") << "Any website" << SourceFilter::known("web");
        QTest::newRow("known source") << "Gmail" << SourceFilter::known("gmail");
        QTest::newRow("show all") << "" << SourceFilter::anyDownload();
    }
    void navigation()
    {
        QFETCH(QString, tile);
        QFETCH(SourceFilter, filter);
        Downloads downloads;
        QVERIFY(downloads.load());
        QQuickItem* target = nullptr;
        if (tile.isEmpty()) {
            target
                = downloads.screen.find("downloadedShelf")->findChild<QQuickItem*>("shelfShowAll");
        } else {
            target = downloads.tiles().at(downloads.tileTitles().indexOf(tile));
        }
        QVERIFY(target);
        downloads.screen.click(target);
        QVERIFY(downloads.model().destination()->which() == Destination::Case::source);
        QCOMPARE(*downloads.model().destination()->sourceValue(), filter);
        downloads.settle();
    }

    // Nothing downloaded loaded: zeros, the empty state in the grid's place, no shelf.
    void empty()
    {
        Downloads downloads(false);
        QVERIFY(downloads.load());
        QCOMPARE(ScreenHarness::textOf(downloads.screen.find("downloadsHeader")),
            QString("0 files · 0 sources · Zero KB"));
        QVERIFY(downloads.tiles().isEmpty());
        QVERIFY(downloads.screen.find("downloadsEmpty")->isVisible());
        QCOMPARE(ScreenHarness::textOf(downloads.screen.find("downloadsEmptyTitle")),
            QString("No downloads yet"));
        QVERIFY(!downloads.screen.find("downloadedShelf")->isVisible());
        downloads.screen.screenshot("empty");

        // Loading the downloads brings the sources in as new rows, not as a new list.
        auto* screenModel
            = downloads.screen.root()->property("downloadsModel").value<DownloadsScreenModel*>();
        QVERIFY(screenModel);
        QAbstractItemModel* tileList = screenModel->tilesForView();
        QAbstractItemModelTester tester(
            tileList, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(tileList, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(tileList, &QAbstractItemModel::modelReset);
        downloads.model().setDestination(downloadsDestination());
        downloads.settle();
        QVERIFY(!downloads.tiles().isEmpty());
        QVERIFY(!inserted.isEmpty());
        QCOMPARE(reset.size(), 0);
        QCOMPARE(tileList->rowCount(), downloads.tiles().size());
    }

    void minimalLook()
    {
        Downloads downloads;
        QVERIFY(downloads.load());
        QQuickItem* gmail = downloads.tiles().at(downloads.tileTitles().indexOf("Gmail"));
        QCOMPARE(gmail->property("tintColor").value<QColor>(), Theme::instance()->tint("red"));
        Theme::instance()->setStyle(QStringLiteral("minimal"));
        downloads.screen.settle();
        QCOMPARE(gmail->property("tintColor").value<QColor>(), Theme::instance()->tint("gray"));
        QCOMPARE(gmail->property("symbol").toString(), QString("envelope"));
        downloads.screen.screenshot("minimal");
        Theme::instance()->setStyle(QStringLiteral("colorful"));
    }

    void dark()
    {
        Theme::instance()->setAppearance(QStringLiteral("dark"));
        Downloads downloads;
        downloads.screen.window()->setColor(Theme::instance()->contentBackground());
        QVERIFY(downloads.load());
        QVERIFY(!downloads.screen.screenshot("dark").isEmpty());
    }
};

QTEST_MAIN(DownloadsViewTest)
#include "DownloadsViewTest.moc"
