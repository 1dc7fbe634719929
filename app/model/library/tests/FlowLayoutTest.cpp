/*
 * Checks how FlowLayout wraps item sizes into lines, the overall size it needs and where it places
 * each item, always with a layout built as {10, 8}. The rows show 10 as the gap between neighbours
 * on a line and 8 as the space between lines. Lines are compared as lists of item indices; for
 * sizes, a missing width means unbounded.
 */
#include <QtTest>

#include "app/model/library/FlowLayout.h"

#include <limits>

using namespace ambrel;

namespace {

using Sizes = std::vector<QSizeF>;
using Indices = std::vector<std::vector<int>>;

// Reduces each line to its item indices so a whole layout compares in one QCOMPARE.
Indices indicesOf(const std::vector<FlowLayout::Line>& lines)
{
    Indices result;
    for (const auto& line : lines)
        result.push_back(line.indices);
    return result;
}

} // namespace

// Registered so these vectors can serve as test table columns.
Q_DECLARE_METATYPE(Sizes)
Q_DECLARE_METATYPE(Indices)

class FlowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void lines_data()
    {
        QTest::addColumn<Sizes>("sizes");
        QTest::addColumn<double>("width");
        QTest::addColumn<Indices>("lines");
        const Sizes three {{40, 10}, {50, 10}, {60, 10}};
        // An infinite width never wraps.
        const double open = std::numeric_limits<double>::infinity();
        QTest::newRow("no items") << Sizes {} << 100.0 << Indices {};
        QTest::newRow("two fit, third wraps") << three << 110.0 << Indices {{0, 1}, {2}};
        // 40 + 10 + 50 = 100 equals the width, so the second item stays; adding 10 + 60 would
        // overflow, so the third item wraps.
        QTest::newRow("exact fit stays") << three << 100.0 << Indices {{0, 1}, {2}};
        // At 99, 40 + 10 + 50 already overflows, so every item gets a line of its own.
        QTest::newRow("one short") << three << 99.0 << Indices {{0}, {1}, {2}};
        QTest::newRow("open width") << three << open << Indices {{0, 1, 2}};
        // The 300-wide item still gets a line rather than being dropped, and its neighbours do not
        // share that line.
        QTest::newRow("wider than the width gets its own line")
            << Sizes {{20, 10}, {300, 10}, {20, 10}} << 100.0 << Indices {{0}, {1}, {2}};
        // Zero-width items still need the 10 gap between them, which exceeds 5.
        QTest::newRow("the gap counts against the width")
            << Sizes {{0, 10}, {0, 10}} << 5.0 << Indices {{0}, {1}};
    }
    void lines()
    {
        QFETCH(Sizes, sizes);
        QFETCH(double, width);
        QFETCH(Indices, lines);
        const FlowLayout layout {10, 8};
        QCOMPARE(indicesOf(layout.lines(sizes, width)), lines);
    }

    void sizeThatFits_data()
    {
        QTest::addColumn<Sizes>("sizes");
        QTest::addColumn<double>("width"); // negative: open
        QTest::addColumn<QSizeF>("size");
        // With no items, the height is 0 and the width is the proposal, or 0 when there is none.
        QTest::newRow("nothing, proposed width") << Sizes {} << 120.0 << QSizeF(120, 0);
        QTest::newRow("nothing, open width") << Sizes {} << -1.0 << QSizeF(0, 0);
        // 40 + 10 + 50 + 10 + 60 = 170 wide; the height is the tallest item, 20.
        QTest::newRow("open width: widths and gaps")
            << Sizes {{40, 10}, {50, 20}, {60, 10}} << -1.0 << QSizeF(170, 20);
        // Lines {40, 50} and {60} are 30 and 20 high, plus 8 between them: 58.
        QTest::newRow("two lines with line spacing")
            << Sizes {{40, 30}, {50, 20}, {60, 20}} << 100.0 << QSizeF(100, 58);
        QTest::newRow("proposed width wins even when narrower than an item")
            << Sizes {{300, 10}} << 100.0 << QSizeF(100, 10);
    }
    void sizeThatFits()
    {
        QFETCH(Sizes, sizes);
        QFETCH(double, width);
        QFETCH(QSizeF, size);
        const FlowLayout layout {10, 8};
        // Maps the table's negative width to nullopt, the open case.
        const std::optional<double> proposal
            = width < 0 ? std::nullopt : std::optional<double>(width);
        QCOMPARE(layout.sizeThatFits(sizes, proposal), size);
    }

    void positionsCentreItemsInTheirLine()
    {
        const FlowLayout layout {10, 8};
        // First line 40+10+50 (heights 20 and 30), second line the 60-wide item, 20 high.
        const auto positions = layout.positions({{40, 20}, {50, 30}, {60, 20}}, 100);
        // The first line is 30 high, so the 20-high item is centred at y = (30 − 20) / 2 = 5, and
        // the second item starts at x = 40 + 10 = 50; the second line starts at 30 + 8 = 38.
        QCOMPARE(positions, (std::vector<QPointF> {{0, 5}, {50, 0}, {0, 38}}));
    }
};

QTEST_GUILESS_MAIN(FlowLayoutTest)
#include "FlowLayoutTest.moc"
