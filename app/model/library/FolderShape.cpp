/*
 * Builds the folder outline once as segments. svgPath writes those segments out as SVG path
 * commands, and contains flattens the curves into a polygon and tests the point with an even-odd
 * crossing count. Because both read the same path, the drawn shape and the hit area match.
 */
#include "app/model/library/FolderShape.h"

#include <QStringList>

namespace ambrel {

namespace {

using Segment = FolderShape::Segment;
using Kind = Segment::Kind;

QString number(double value)
{
    // The 'g' format with 10 significant digits drops trailing zeros, so 16.0 prints as "16".
    return QString::number(value, 'g', 10);
}

QString point(const QPointF& p)
{
    return number(p.x()) + QLatin1Char(' ') + number(p.y());
}

// The outline as a polygon, each curve cut into short straight pieces.
std::vector<QPointF> polygon(const QRectF& rect)
{
    // Each curve is cut into 24 straight pieces; more steps follow the curve more closely but cost
    // more on every hit test.
    constexpr int steps = 24;
    std::vector<QPointF> points;
    QPointF current;
    for (const Segment& segment : FolderShape::path(rect)) {
        switch (segment.kind) {
        case Kind::move:
        case Kind::line:
            points.push_back(segment.to);
            break;
        case Kind::quad:
            // t starts at 1/steps because the curve's start point is already the previous
            // endpoint; starting at 0 would add a duplicate point.
            for (int i = 1; i <= steps; ++i) {
                const double t = double(i) / steps;
                const double u = 1 - t;
                // Quadratic Bézier: at t=1/2 the point is a quarter of the start, a half of the
                // control point and a quarter of the end.
                points.push_back(
                    u * u * current + 2 * u * t * segment.control1 + t * t * segment.to);
            }
            break;
        case Kind::cubic:
            for (int i = 1; i <= steps; ++i) {
                const double t = double(i) / steps;
                const double u = 1 - t;
                points.push_back(u * u * u * current + 3 * u * u * t * segment.control1
                    + 3 * u * t * t * segment.control2 + t * t * t * segment.to);
            }
            break;
        // Close adds no point; contains pairs the last point with the first, which closes the
        // polygon.
        case Kind::close:
            break;
        }
        // The end of each segment becomes the start of the next curve; close has no end point, so
        // current is left alone.
        if (segment.kind != Kind::close)
            current = segment.to;
    }
    return points;
}

} // namespace

std::vector<FolderShape::Segment> FolderShape::path(const QRectF& rect)
{
    const double minX = rect.left();
    const double minY = rect.top();
    const double maxX = rect.right();
    const double maxY = rect.bottom();
    // The tab scales with the width, but the corner and tab offsets are fixed in points. For a
    // width of 200 the tab is 72 wide: the top edge runs to x 62 and curves down to (100, 18).
    const double tab = 0.36 * rect.width();
    return {
        {Kind::move, {minX + 16, minY}, {}, {}},
        {Kind::line, {minX + tab - 10, minY}, {}, {}},
        {Kind::cubic, {minX + tab + 28, minY + 18}, {minX + tab + 4, minY},
            {minX + tab + 6, minY + 18}},
        {Kind::line, {maxX - 16, minY + 18}, {}, {}},
        {Kind::quad, {maxX, minY + 34}, {maxX, minY + 18}, {}},
        {Kind::line, {maxX, maxY - 16}, {}, {}},
        {Kind::quad, {maxX - 16, maxY}, {maxX, maxY}, {}},
        {Kind::line, {minX + 16, maxY}, {}, {}},
        {Kind::quad, {minX, maxY - 16}, {minX, maxY}, {}},
        {Kind::line, {minX, minY + 16}, {}, {}},
        {Kind::quad, {minX + 16, minY}, {minX, minY}, {}},
        {Kind::close, {}, {}, {}},
    };
}

QString FolderShape::svgPath(const QRectF& rect)
{
    QStringList parts;
    for (const Segment& segment : path(rect)) {
        switch (segment.kind) {
        case Kind::move:
            parts << QStringLiteral("M ") + point(segment.to);
            break;
        case Kind::line:
            parts << QStringLiteral("L ") + point(segment.to);
            break;
        case Kind::quad:
            parts << QStringLiteral("Q ") + point(segment.control1) + QLatin1Char(' ')
                    + point(segment.to);
            break;
        case Kind::cubic:
            parts << QStringLiteral("C ") + point(segment.control1) + QLatin1Char(' ')
                    + point(segment.control2) + QLatin1Char(' ') + point(segment.to);
            break;
        case Kind::close:
            parts << QStringLiteral("Z");
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

bool FolderShape::contains(const QRectF& rect, const QPointF& p)
{
    // The bounding rectangle rejects points outside it before any polygon is built.
    if (!rect.contains(p))
        return false;
    const std::vector<QPointF> points = polygon(rect);
    bool inside = false;
    // j trails i and starts at the last point, so the last edge joins the last point to the first.
    // The y test ensures a.y differs from b.y, so the division never divides by zero.
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const QPointF& a = points[i];
        const QPointF& b = points[j];
        if ((a.y() > p.y()) != (b.y() > p.y())
            && p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
            inside = !inside;
    }
    return inside;
}

double FolderShape::fillOpacity(bool dark, bool hovered)
{
    if (dark)
        return hovered ? 0.42 : 0.34;
    return hovered ? 0.36 : 0.28;
}

} // namespace ambrel
