// The collection folder's outline, its hit test and the strength of its fill.

#include "app/model/library/FolderShape.h"

#include <QtTest>

using namespace ambrel;

class FolderShapeTest : public QObject {
    Q_OBJECT

private slots:
    // The outline of a 200 × 120 folder: the tab ends 0.36 of the width in (72), and falls
    // 18 points in an S-curve; every other corner is rounded with radius 16.
    void outline()
    {
        QCOMPARE(FolderShape::svgPath(QRectF(0, 0, 200, 120)),
            QString("M 16 0 L 62 0 C 76 0 78 18 100 18 L 184 18 Q 200 18 200 34 L 200 104 "
                    "Q 200 120 184 120 L 16 120 Q 0 120 0 104 L 0 16 Q 0 0 16 0 Z"));
        // Moved with its rectangle.
        const auto moved = FolderShape::path(QRectF(10, 5, 200, 120));
        QCOMPARE(moved.front().to, QPointF(26, 5));
        QCOMPARE(moved.back().kind, FolderShape::Segment::Kind::close);
    }

    // Inside the body and the tab; outside beside the tab, in the rounded corners and beyond
    // the box.
    void contains_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("inside");
        QTest::newRow("middle") << QPointF(100, 60) << true;
        QTest::newRow("tab") << QPointF(30, 4) << true;
        QTest::newRow("beside the tab") << QPointF(150, 6) << false;
        QTest::newRow("body under the tab's end") << QPointF(150, 20) << true;
        QTest::newRow("top left corner cut") << QPointF(1, 1) << false;
        QTest::newRow("bottom right corner cut") << QPointF(199, 119) << false;
        QTest::newRow("near the bottom right corner") << QPointF(190, 110) << true;
        QTest::newRow("left of the box") << QPointF(-1, 60) << false;
        QTest::newRow("below the box") << QPointF(100, 121) << false;
    }
    void contains()
    {
        QFETCH(QPointF, point);
        QFETCH(bool, inside);
        QCOMPARE(FolderShape::contains(QRectF(0, 0, 200, 120), point), inside);
    }

    void fillOpacity_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<double>("opacity");
        QTest::newRow("light") << false << false << 0.28;
        QTest::newRow("light, hovered") << false << true << 0.36;
        QTest::newRow("dark") << true << false << 0.34;
        QTest::newRow("dark, hovered") << true << true << 0.42;
    }
    void fillOpacity()
    {
        QFETCH(bool, dark);
        QFETCH(bool, hovered);
        QFETCH(double, opacity);
        QCOMPARE(FolderShape::fillOpacity(dark, hovered), opacity);
    }
};

QTEST_GUILESS_MAIN(FolderShapeTest)
#include "FolderShapeTest.moc"
