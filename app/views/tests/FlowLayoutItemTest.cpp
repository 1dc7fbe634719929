/*
 * Checks the FlowLayout QML item offscreen. Children are laid left to right with `spacing` between
 * them and wrap to a new line once the next child would pass the width. Each child is centred
 * vertically in the height of its line's tallest child, and invisible children take no room. The
 * layout is checked again after a width change and after a child's implicit width changes. Without
 * a set width, the item sizes itself to one line of all its children.
 */
#include "app/views/tests/ScreenHarness.h"

#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

// The FlowLayout item places its children by the flow rule, centred in their lines.
class FlowLayoutItemTest : public QObject {
    Q_OBJECT

private slots:
    void placesChildrenInLines()
    {
        ScreenHarness screen({240, 160});
        QVERIFY(screen.loadQml(R"(
            import QtQuick
            import Ambrel
            Item {
                FlowLayout {
                    objectName: "flow"
                    x: 10; y: 10; width: 110; spacing: 10; lineSpacing: 8
                    Rectangle { objectName: "a"; implicitWidth: 40; implicitHeight: 20; color: "tomato" }
                    Rectangle { objectName: "b"; implicitWidth: 50; implicitHeight: 30; color: "gold" }
                    Rectangle { objectName: "hidden"; implicitWidth: 500; implicitHeight: 90; visible: false }
                    Rectangle { objectName: "c"; implicitWidth: 60; implicitHeight: 20; color: "teal" }
                }
            }
        )"));
        auto* flow = screen.find("flow");
        QVERIFY(flow);
        const auto at = [&](const char* name) {
            auto* item = screen.find(name);
            return QRectF(item->position(), item->size());
        };
        // Positions are relative to the flow. Line one holds a and b (40 + 10 + 50 = 100 ≤ 110)
        // and is 30 high, so a sits at (30 − 20) / 2 = 5.
        QCOMPARE(at("a"), QRectF(0, 5, 40, 20));
        QCOMPARE(at("b"), QRectF(50, 0, 50, 30));
        // Adding c would reach 100 + 10 + 60 = 170 > 110, so c wraps to y = 30 + lineSpacing 8 =
        // 38; the invisible 500-wide child is skipped.
        QCOMPARE(at("c"), QRectF(0, 38, 60, 20));
        // The height is the second line's top 38 plus its height 20.
        QCOMPARE(flow->implicitHeight(), 58.0);
        // The implicit width is the single-line width 40 + 10 + 50 + 10 + 60, whatever the set
        // width.
        QCOMPARE(flow->implicitWidth(), 170.0);
        screen.screenshot("two-lines");

        // Wider: one line; a child grows: the lines follow.
        flow->setWidth(200);
        screen.settle();
        // At a width of 200 all three fit on one line, so c follows b at 50 + 50 + 10 and is
        // centred at y 5.
        QCOMPARE(at("c"), QRectF(110, 5, 60, 20));
        QCOMPARE(flow->implicitHeight(), 30.0);
        screen.find("a")->setImplicitWidth(100);
        screen.settle();
        // At a width of 100, a and b need 160, and 160 + 10 + 60 = 230 > 200, so c wraps back to
        // the second line.
        QCOMPARE(at("c"), QRectF(0, 38, 60, 20));
    }

    // Without a width of its own it takes one line of everything.
    void unconstrainedWidth()
    {
        ScreenHarness screen({400, 100});
        QVERIFY(screen.loadQml(R"(
            import QtQuick
            import Ambrel
            Item {
                FlowLayout {
                    objectName: "flow"; spacing: 6; lineSpacing: 6
                    Repeater { model: 3; Rectangle { implicitWidth: 30; implicitHeight: 10 } }
                }
            }
        )"));
        auto* flow = screen.find("flow");
        // Three 30-wide children with two gaps of 6 give 102; the height is one line of 10.
        QCOMPARE(flow->width(), 102.0);
        QCOMPARE(flow->height(), 10.0);
    }
};

QTEST_MAIN(FlowLayoutItemTest)
#include "FlowLayoutItemTest.moc"
