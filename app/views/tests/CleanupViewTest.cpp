#include "app/model/tests/ViewValue.h"
#include "app/model/tidy/CleanupOverviewModel.h"
#include "app/views/Theme.h"
#include "app/views/tests/ScreenHarness.h"
#include "app/views/tests/TidyScreenFixture.h"

#include "search/ByteSize.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

namespace {

QString textOf(QObject* item)
{
    return item ? item->property("text").toString() : QString();
}

bool shows(ScreenHarness& screen, const QString& name)
{
    auto* item = screen.find(name);
    return item && item->isVisible();
}

} // namespace

// The clean-up overview over a real index: it waits for the index, asks for both analyses when
// it comes on screen, shows one tile per card and the duplicates tile, and a tile opens its
// screen.
class CleanupViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() { resetLook(); }
    void cleanup() { init(); }

    void tilesForCardsAndDuplicates()
    {
        TidyScreenFixture fixture;
        std::vector<FileRecord> shots;
        shots.push_back(fixture.addOldScreenshot("Pictures/Screenshot one.png", Qt::darkCyan, 160));
        shots.push_back(fixture.addOldScreenshot("Pictures/Screenshot two.png", Qt::darkRed, 200));
        const QByteArray text(20'000, 'x');
        const FileRecord original = fixture.add("Documents/notes.txt", text);
        const FileRecord copy = fixture.add("Downloads/notes copy.txt", text);
        auto& model = fixture.makeModel();
        ScreenHarness screen({900, 640});

        // Still indexing: the notice, and no analysis runs.
        QVERIFY(screen.load("CleanupView"));
        QVERIFY(shows(screen, "indexingNotice"));
        QCOMPARE(textOf(screen.find("savingsLine")), QString("Looking…"));
        fixture.settle();
        QVERIFY(!model.tidy().cleanup);

        // Ready, on another screen: coming on screen asks for both analyses.
        fixture.finishScan();
        QVERIFY(!model.tidy().cleanup && !model.tidy().duplicates);
        QVERIFY(screen.load("CleanupView"));
        QVERIFY(model.tidy().isAnalyzingCleanup || model.tidy().cleanup);
        QVERIFY(model.tidy().duplicateProgress || model.tidy().duplicates);
        QVERIFY(fixture.settle());
        screen.settle();
        QVERIFY(model.tidy().cleanup && model.tidy().duplicates);
        QVERIFY(shows(screen, "tileGrid"));
        QVERIFY(!shows(screen, "indexingNotice") && !shows(screen, "lookingNotice"));

        const std::int64_t cardBytes = shots[0].size + shots[1].size;
        QCOMPARE(textOf(screen.find("savingsLine")),
            "You could free up " + QString::fromStdString(ByteSize::format(cardBytes + copy.size)));
        auto* card = screen.find("tidyTile.screenshots");
        QVERIFY(card && card->isVisible());
        QCOMPARE(card->property("title").toString(), QString("Old Screenshots"));
        QCOMPARE(card->property("countText").toString(), QString("2 files"));
        QCOMPARE(card->property("bytesText").toString(),
            QString::fromStdString(ByteSize::format(cardBytes)));
        QCOMPARE(card->property("files").toList().size(), 2);
        auto* duplicates = screen.find("duplicatesTile");
        QVERIFY(duplicates && duplicates->isVisible());
        QCOMPARE(duplicates->property("countText").toString(), QString("1 file"));
        QCOMPARE(duplicates->property("bytesText").toString(),
            QString::fromStdString(ByteSize::format(copy.size)));
        QCOMPARE(viewValue(duplicates->property("files").toList().value(0), "name").toString(),
            QString("notes.txt"));
        QVERIFY(!screen.screenshot("light").isEmpty());
        Theme::instance()->setAppearance(QStringLiteral("dark"));
        QVERIFY(!screen.screenshot("dark").isEmpty());

        // The minimal look draws every tile's icon in grey.
        Theme::instance()->setStyle(QStringLiteral("minimal"));
        screen.settle();
        QCOMPARE(card->findChild<QQuickItem*>("tileIcon")->property("color").value<QColor>(),
            Theme::instance()->tint("gray"));
        QVERIFY(!screen.screenshot("minimal").isEmpty());

        // A tile opens its screen.
        screen.click(card);
        QCOMPARE(model.destination(),
            std::optional(Destination::cleanupCard(CleanupCard::Kind::screenshots)));
        screen.click(duplicates);
        QCOMPARE(model.destination(), std::optional(Destination::tidy().back()));
    }

    // A tile as narrow as the grid makes them keeps its title, count and size inside it: the
    // title wraps, the size stays whole.
    void aNarrowTileKeepsItsSizeInside()
    {
        ScreenHarness screen({600, 400});
        QVERIFY(screen.loadQml(R"(
            import QtQuick
            import Ambrel
            Item {
                TidyTile {
                    objectName: "tile"
                    x: 20
                    y: 20
                    width: 260
                    title: "Forgotten Downloads"
                    symbol: "arrow.down.circle"
                    tint: "green"
                    detail: "Downloads you have not opened in three months."
                    hasBytes: true
                    bytesText: "105.4 MB"
                    countText: "1,204 files"
                }
            }
        )"));
        auto* tile = screen.find("tile");
        const QRectF inside = tile->mapRectToScene(tile->boundingRect());
        for (const char* name : {"tileTitle", "tileCount", "tileBytes"}) {
            auto* item = tile->findChild<QQuickItem*>(name);
            const QRectF drawn = item->mapRectToScene(
                QRectF(0, 0, std::min(item->width(), item->implicitWidth()), item->height()));
            QVERIFY2(inside.contains(drawn), name);
        }
        auto* title = tile->findChild<QQuickItem*>("tileTitle");
        auto* bytes = tile->findChild<QQuickItem*>("tileBytes");
        QVERIFY(title->mapToScene({title->width(), 0}).x() <= bytes->mapToScene({0, 0}).x());
        QVERIFY(bytes->width() >= std::floor(bytes->implicitWidth()));
        QVERIFY(!screen.screenshot("narrow-tile").isEmpty());
    }

    // The tiles change by row as the analyses go on: the duplicates tile turns from the
    // comparing tile into its result in place, and the card's tile stays the same item.
    void tilesChangeByRow()
    {
        TidyScreenFixture fixture;
        fixture.addOldScreenshot("Pictures/Screenshot one.png", Qt::darkCyan, 160);
        const QByteArray text(20'000, 'x');
        fixture.add("Documents/notes.txt", text);
        fixture.add("Downloads/notes copy.txt", text);
        fixture.makeModel();
        fixture.finishScan();
        ScreenHarness screen({900, 640});
        // Coming on screen asks for the clean-up analysis, then the duplicate search; the
        // first lands alone.
        fixture.environment.jobs->hold(true);
        QVERIFY(screen.load("CleanupView"));
        QCOMPARE(fixture.environment.jobs->heldCount(), 2);
        fixture.environment.jobs->runHeld(0);
        QCoreApplication::sendPostedEvents();
        screen.settle();
        QPointer<QQuickItem> card = screen.find("tidyTile.screenshots");
        QVERIFY(card && screen.find("duplicatesTile"));
        QCOMPARE(screen.find("duplicatesTile")->property("detail").toString(),
            QString("Comparing files…"));
        auto* overview = screen.find<CleanupOverviewModel>("cleanupOverviewModel");
        QVERIFY(overview);
        QAbstractItemModel* tiles = overview->tilesForView();
        QAbstractItemModelTester tester(
            tiles, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(tiles, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(tiles, &QAbstractItemModel::modelReset);

        fixture.environment.jobs->hold(false);
        fixture.environment.jobs->runHeld(1);
        QVERIFY(fixture.settle());
        screen.settle();
        QVERIFY(screen.find("duplicatesTile")->property("hasBytes").toBool());
        QCOMPARE(reset.size(), 0);
        QVERIFY(!changed.isEmpty());
        for (const QList<QVariant>& change : changed)
            QCOMPARE(change.at(0).toModelIndex().row(), 1);
        QVERIFY(card);
        QCOMPARE(screen.find("tidyTile.screenshots"), card.data());
    }

    // With nothing to clean up the screen says so; a search that runs shows the comparing tile.
    void allTidyAndComparing()
    {
        TidyScreenFixture fixture;
        fixture.add("Documents/notes.txt", "a few words");
        auto& model = fixture.makeModel();
        fixture.finishScan();
        ScreenHarness screen({900, 640});
        QVERIFY(screen.load("CleanupView"));
        QVERIFY(fixture.settle());
        screen.settle();
        QVERIFY(shows(screen, "allTidy"));
        QCOMPARE(textOf(screen.find("savingsLine")), QString("Your folders look tidy"));
        QVERIFY(!screen.screenshot("all-tidy").isEmpty());

        // A forced search held on its way: the grid holds only the comparing tile.
        fixture.environment.jobs->hold(true);
        model.findDuplicates(true);
        QVERIFY(model.tidy().duplicateProgress);
        screen.settle();
        QVERIFY(!shows(screen, "allTidy"));
        auto* comparing = screen.find("duplicatesTile");
        QVERIFY(comparing && comparing->isVisible());
        // Alone, it stands at the left edge like the lines above it, not in the middle.
        QCOMPARE(
            comparing->mapToScene({0, 0}).x(), screen.find("savingsLine")->mapToScene({0, 0}).x());
        QVERIFY(!screen.screenshot("lone-tile").isEmpty());
        QCOMPARE(comparing->property("detail").toString(), QString("Comparing files…"));
        QVERIFY(!comparing->property("hasBytes").toBool());
        QVERIFY(comparing->findChild<QQuickItem*>("tileSpinner")->isVisible());
        QCOMPARE(textOf(screen.find("savingsLine")), QString("Your folders look tidy"));
        fixture.environment.jobs->hold(false);
        fixture.environment.jobs->runHeld(0);
        QVERIFY(fixture.settle());
        screen.settle();
        QVERIFY(shows(screen, "allTidy"));
    }
};

QTEST_MAIN(CleanupViewTest)
#include "CleanupViewTest.moc"
