/*
 * Breaks items into lines greedily, in item order, and builds both the measured size and the item
 * positions from those same lines, so measuring and placing always wrap at the same points.
 */
#include "app/model/library/FlowLayout.h"

#include <algorithm>
#include <limits>

namespace ambrel {

std::vector<FlowLayout::Line> FlowLayout::lines(
    const std::vector<QSizeF>& sizes, double maxWidth) const
{
    std::vector<Line> result;
    Line current;
    for (std::size_t index = 0; index < sizes.size(); ++index) {
        const QSizeF size = sizes[index];
        // The width check comes before the item is added, and only when the line already holds an
        // item. With spacing 8, maxWidth 100 and widths 60 then 40, 60+8+40=108 is more than 100,
        // so 40 starts a new line.
        if (!current.indices.empty() && current.width + spacing + size.width() > maxWidth) {
            result.push_back(std::move(current));
            current = {};
        }
        // The gap goes only between items, so a line of n items counts spacing n-1 times.
        const double gap = current.indices.empty() ? 0 : spacing;
        current.height = std::max(current.height, size.height());
        current.width += size.width() + gap;
        current.indices.push_back(static_cast<int>(index));
    }
    if (!current.indices.empty())
        result.push_back(std::move(current));
    return result;
}

QSizeF FlowLayout::sizeThatFits(const std::vector<QSizeF>& sizes, std::optional<double> width) const
{
    // Without a width the limit is infinity, so every item fits on one line.
    const auto found = lines(sizes, width.value_or(std::numeric_limits<double>::infinity()));
    double height = 0;
    double widest = 0;
    for (const auto& line : found) {
        height += line.height;
        widest = std::max(widest, line.width);
    }
    // The guard keeps found.size()-1 from wrapping around when there are no lines.
    if (!found.empty())
        height += lineSpacing * static_cast<double>(found.size() - 1);
    // A proposed width is returned as given, even when every line is narrower.
    return {width.value_or(widest), height};
}

std::vector<QPointF> FlowLayout::positions(const std::vector<QSizeF>& sizes, double width) const
{
    std::vector<QPointF> result(sizes.size());
    double y = 0;
    for (const auto& line : lines(sizes, width)) {
        double x = 0;
        for (int index : line.indices) {
            const QSizeF size = sizes[static_cast<std::size_t>(index)];
            // Centres the item vertically in its line: a line of height 30 and an item of height
            // 20 puts the item at y+5.
            result[static_cast<std::size_t>(index)] = {x, y + (line.height - size.height()) * 0.5};
            x += size.width() + spacing;
        }
        y += line.height + lineSpacing;
    }
    return result;
}

} // namespace ambrel
