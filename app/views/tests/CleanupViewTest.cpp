#include "app/model/tidy/CleanupOverviewModel.h"
#include "app/views/Theme.h"
#include "app/views/tests/ScreenHarness.h"
#include "app/views/tests/TidyScreenFixture.h"

#include "search/ByteSize.h"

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
    void init()
    {
        Theme::instance()->setAppearance(QStringLiteral("light"));
        Theme::instance()->setStyle(QStringLiteral("colorful"));
    }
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
        QCOMPARE(duplicates->property("files").toList().value(0).toMap().value("name").toString(),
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
