// The columns of the screens' tile grids.

#include "app/model/library/AdaptiveGrid.h"

#include <QtTest>

#include <limits>

using namespace ambrel;

// Registers AdaptiveGrid with Qt's meta-type system, which QTest::addColumn and QFETCH need in
// order to carry it through a data row.
Q_DECLARE_METATYPE(ambrel::AdaptiveGrid)

class AdaptiveGridTest : public QObject {
    Q_OBJECT

private slots:
    // Tiles 180 to 320 wide, 14 apart.
    void columns_data()
    {
        QTest::addColumn<double>("available");
        QTest::addColumn<AdaptiveGrid>("grid");
        // Two columns take 2 × 180 + 14 = 374, so two minimum tiles fill the width exactly and
        // nothing is left to centre.
        QTest::newRow("exactly two") << 374.0 << AdaptiveGrid {2, 180, 374, 0};
        // At 373 two minimum tiles no longer fit, so one column grows only to its 320 maximum, and
        // the spare 53 is split into an inset of 26.5 on each side.
        QTest::newRow("just short of two") << 373.0 << AdaptiveGrid {1, 320, 320, 26.5};
        // Four columns fit (4 × 180 + 3 × 14 = 762, while five would need 956), and they share
        // what the gaps leave: (800 − 42) / 4 = 189.5.
        QTest::newRow("shared width") << 800.0 << AdaptiveGrid {4, 189.5, 800, 0};
        // Wider than every tile at its largest: centred.
        QTest::newRow("capped") << 400.0 << AdaptiveGrid {2, 193, 400, 0};
        // Below the 180 minimum, the single column takes the whole width.
        QTest::newRow("narrower than a tile") << 150.0 << AdaptiveGrid {1, 150, 150, 0};
        // Zero, negative and NaN widths all fall back to one column with a width of 0.
        QTest::newRow("no width") << 0.0 << AdaptiveGrid {1, 0, 0, 0};
        QTest::newRow("negative") << -10.0 << AdaptiveGrid {1, 0, 0, 0};
        QTest::newRow("not a number")
            << std::numeric_limits<double>::quiet_NaN() << AdaptiveGrid {1, 0, 0, 0};
    }
    void columns()
    {
        QFETCH(double, available);
        QFETCH(AdaptiveGrid, grid);
        const AdaptiveGrid made = adaptiveGrid(available, 180, 320, 14);
        QCOMPARE(made.columns, grid.columns);
        QCOMPARE(made.columnWidth, grid.columnWidth);
        QCOMPARE(made.width, grid.width);
        QCOMPARE(made.inset, grid.inset);
    }

    // Where the maximum binds, the grid is centred in the width.
    void centred()
    {
        // Four columns of 190 need 808 and five would need 1014, so four columns share 1000 as
        // (1000 − 3 × 16) / 4 = 238. In 300, a single 250-wide column leaves 25 on each side.
        const AdaptiveGrid grid = adaptiveGrid(1000, 190, 360, 16);
        QCOMPARE(grid.columns, 4);
        QCOMPARE(grid.columnWidth, 238.0);
        QCOMPARE(grid.inset, 0.0);
        const AdaptiveGrid wide = adaptiveGrid(300, 200, 250, 14);
        QCOMPARE(wide.columns, 1);
        QCOMPARE(wide.columnWidth, 250.0);
        QCOMPARE(wide.inset, 25.0);
    }
};

QTEST_GUILESS_MAIN(AdaptiveGridTest)
#include "AdaptiveGridTest.moc"
