#pragma once

// FlowLayout: places items left to right at their ideal sizes and wraps onto further lines when
// the next one would not fit the width, like words in a paragraph (the quick-search examples,
// chips). The rule is kept here as plain functions of sizes so that it is tested headless; the
// views' FlowLayout item applies it to its children.

#include <QPointF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace ambrel {

struct FlowLayout {
    double spacing = 0; // between neighbours on a line
    double lineSpacing = 0; // between lines

    struct Line {
        std::vector<int> indices; // the items on the line, left to right
        double width = 0; // their widths plus one spacing between each two
        double height = 0; // the tallest item's height
        bool operator==(const Line&) const = default;
    };

    // Greedy, in item order: an item starts a new line when the line already holds an item and
    // adding the spacing and the item would make it wider than `maxWidth`. An item wider than
    // `maxWidth` still gets a line of its own. No items give no lines.
    std::vector<Line> lines(const std::vector<QSizeF>& sizes, double maxWidth) const;

    // The size the items need: the proposed width when there is one (else the widest line) by
    // the lines' heights with `lineSpacing` between them; 0 by 0 without items and width.
    QSizeF sizeThatFits(const std::vector<QSizeF>& sizes, std::optional<double> width) const;

    // Each item's top-left corner within a box of `width` starting at (0, 0): lines follow each
    // other top to bottom, items are centred vertically in their line.
    std::vector<QPointF> positions(const std::vector<QSizeF>& sizes, double width) const;
};

} // namespace ambrel
