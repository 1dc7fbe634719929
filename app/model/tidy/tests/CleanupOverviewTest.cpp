/*
 * Checks three overview functions: which content shows below the header, the savings sentence, and
 * the tiles with their counts, sizes, thumbnails and looks. Each case builds a TidyState from
 * short strings read by cardsOf and groupsOf, sets only the parts its row names, and compares the
 * result as an int or as joined text. The content rows also pin down precedence: scanning beats
 * any report, a missing cleanup report beats duplicates, and identical groups or a running search
 * bring tiles when there are no cards.
 */
#include "app/model/tidy/CleanupOverview.h"

#include "app/model/tidy/tests/TidyFixtureNotation.h"

#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

class CleanupOverviewTest : public QObject {
    Q_OBJECT

private slots:
    // Sets the default locale to US English so the compared wording and number formats do not
    // depend on the machine running the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Which content shows below the header. "-" stands for no report.
    void content_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("cards");
        QTest::addColumn<QString>("identical");
        QTest::addColumn<QString>("lookAlikes");
        QTest::addColumn<bool>("searching");
        QTest::addColumn<int>("content");

        using C = CleanupOverviewContent;
        // Not ready wins: while scanning, the overview shows indexing even though an earlier
        // report with cards exists.
        QTest::newRow("scanning, with an earlier report") << false << "screenshots:2"
                                                          << "2"
                                                          << "" << false << int(C::indexing);
        // Ready but with cleanup left unset, the overview keeps looking even though identical
        // groups are present.
        QTest::newRow("ready, no report yet") << true << "-"
                                              << "2"
                                              << "" << false << int(C::looking);
        QTest::newRow("no cards, no duplicates") << true << ""
                                                 << "-"
                                                 << "" << false << int(C::allTidy);
        // Look-alike groups alone bring no tiles; only identical groups or a running search do, as
        // the next two rows show.
        QTest::newRow("no cards, only look-alikes") << true << ""
                                                    << ""
                                                    << "2 2" << false << int(C::allTidy);
        QTest::newRow("no cards, identical groups") << true << ""
                                                    << "2"
                                                    << "" << false << int(C::tiles);
        // A running search brings tiles without any duplicate report; tiles() below shows that
        // tile with empty count and size.
        QTest::newRow("no cards, the search runs") << true << ""
                                                   << "-"
                                                   << "" << true << int(C::tiles);
        QTest::newRow("cards") << true << "apps:1"
                               << "-"
                               << "" << false << int(C::tiles);
    }

    void content()
    {
        QFETCH(bool, ready);
        QFETCH(QString, cards);
        QFETCH(QString, identical);
        QFETCH(QString, lookAlikes);
        QFETCH(bool, searching);
        QFETCH(int, content);

        TidyState tidy;
        // "-" leaves that part of the state unset; any other text, the empty one included, sets
        // it.
        if (cards != "-")
            tidy.cleanup = cardsOf(cards);
        if (identical != "-")
            tidy.duplicates = DuplicateReport {groupsOf(identical, DuplicateGroup::Kind::identical),
                groupsOf(lookAlikes, DuplicateGroup::Kind::lookAlike, "l")};
        if (searching)
            tidy.duplicateProgress = TidyState::Progress {1, 4};
        QCOMPARE(int(cleanupOverviewContent(ready, tidy)), content);
    }

    void savings_data()
    {
        QTest::addColumn<qint64>("bytes"); // -1: no report yet
        QTest::addColumn<QString>("text");
        // A negative byte count stands for no report and becomes nullopt below; zero, unlike no
        // report, reads as tidy.
        QTest::newRow("no report") << qint64(-1) << "Looking…";
        QTest::newRow("nothing") << qint64(0) << "Your folders look tidy";
        QTest::newRow("one byte") << qint64(1) << "You could free up 1 byte";
        QTest::newRow("megabytes") << qint64(1'234'567) << "You could free up 1.2 MB";
    }

    void savings()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(savingsText(bytes < 0 ? std::nullopt : std::optional<std::int64_t>(bytes)), text);
    }

    // The tiles: "title|count|bytes|thumbnails" each, joined by "; ". The duplicates tile counts
    // extra copies with each group's suggested copy kept, whatever the user chose.
    void tiles_data()
    {
        QTest::addColumn<QString>("cards");
        QTest::addColumn<QString>("identical");
        QTest::addColumn<bool>("searching");
        QTest::addColumn<bool>("chooseAnotherKeep");
        QTest::addColumn<QString>("tiles");

        // Card tiles follow the order of the cards string; one item reads "1 file", not "1 files".
        QTest::newRow("25 items, and one")
            << "screenshots:25 apps:1"
            << "-" << false << false
            << "Old Screenshots|25 files|3 KB|4; Unused Apps|1 file|120 bytes|1";
        // Groups of two and three copies count one and two extra copies, 3 files in all, with one
        // thumbnail per group.
        QTest::newRow("only identical groups")
            << ""
            << "2 3" << false << false << "Duplicates|3 files|5 KB|2";
        QTest::newRow("keep choices do not count")
            << ""
            << "2 3" << false << true << "Duplicates|3 files|5 KB|2";
        // Six groups of two give six extra copies, yet thumbnails stop at four.
        QTest::newRow("thumbnails of the first four groups")
            << ""
            << "2 2 2 2 2 2" << false << false << "Duplicates|6 files|21 KB|4";
        // While the search runs with no duplicate report, the Duplicates tile still appears, with
        // empty count and size texts and no thumbnails.
        QTest::newRow("the search runs, no identical groups yet")
            << "videos:1"
            << "-" << true << false << "Big Old Videos|1 file|120 bytes|1; Duplicates|||0";
        QTest::newRow("identical groups while a new search runs")
            << ""
            << "2" << true << false << "Duplicates|1 file|1 KB|1";
        // With identical set to "", tiles() adds one look-alike group of two; the result is no
        // tile at all, not an empty Duplicates tile.
        QTest::newRow("only look-alikes") << ""
                                          << "" << false << false << "";
    }

    void tiles()
    {
        QFETCH(QString, cards);
        QFETCH(QString, identical);
        QFETCH(bool, searching);
        QFETCH(bool, chooseAnotherKeep);
        QFETCH(QString, tiles);

        TidyState tidy;
        tidy.cleanup = cardsOf(cards);
        if (identical != "-")
            tidy.duplicates = DuplicateReport {groupsOf(identical, DuplicateGroup::Kind::identical),
                groupsOf(identical.isEmpty() ? "2" : "", DuplicateGroup::Kind::lookAlike, "l")};
        if (searching)
            tidy.duplicateProgress = TidyState::Progress {0, 0};
        if (chooseAnotherKeep)
            tidy.keep["g1"] = tidy.duplicates->identical[1].files[2].path;

        QStringList shown;
        for (const TidyTileContent& tile : cleanupTiles(tidy)) {
            // Each tile is flattened to title|count|bytes|thumbnails, the notation of the tiles
            // column.
            shown << QStringList {tile.title, tile.countText(), tile.bytesText(),
                QString::number(tile.files.size())}
                         .join('|');
            // Every tile, the searching Duplicates tile included, must carry a detail text.
            QCOMPARE(tile.detail.isEmpty(), false);
        }
        QCOMPARE(shown.join("; "), tiles);
    }

    // Where each tile leads, with its look.
    void tileLooks()
    {
        TidyState tidy;
        tidy.cleanup = cardsOf("installers:1 downloads:1");
        tidy.duplicates = DuplicateReport {groupsOf("2", DuplicateGroup::Kind::identical), {}};
        const auto tiles = cleanupTiles(tidy);
        QCOMPARE(tiles.size(), std::size_t(3));
        QCOMPARE(tiles[0].card, std::optional(CleanupCard::Kind::installers));
        QCOMPARE(tiles[0].symbol, QString("shippingbox"));
        QCOMPARE(tiles[0].tint, QString("orange"));
        QCOMPARE(tiles[1].card, std::optional(CleanupCard::Kind::downloads));
        QCOMPARE(tiles[1].tint, QString("green"));
        // The Duplicates tile leads to no cleanup card, so its card is empty.
        QVERIFY(!tiles[2].card);
        QCOMPARE(tiles[2].symbol, QString("doc.on.doc"));
        QCOMPARE(tiles[2].tint, QString("pink"));
        QCOMPARE(
            tiles[2].detail, QString("Extra copies of the same file. Ambrel keeps one of each."));
    }
};

// Runs the tests under a QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(CleanupOverviewTest)
#include "CleanupOverviewTest.moc"
