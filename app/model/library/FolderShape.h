#pragma once
// FolderShape: the outline of a collection folder — a body with corners of radius 16 and a tab
// at the top left, 0.36 of the width wide, that falls in an S-curve to the body's top edge 18
// points lower — as path segments, as SVG path data for the views, and as a hit test, so that a
// click beside the tab does not open the folder.
//
// Also the strength of the folder's tint fill, which the pointer and the colour scheme set.

#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

namespace ambrel {

struct FolderShape {
    struct Segment {
        enum class Kind { move, line, quad, cubic, close };
        Kind kind = Kind::move;
        QPointF to;
        QPointF control1; // quad and cubic
        QPointF control2; // cubic

        bool operator==(const Segment&) const = default;
    };

    // The outline in `rect` (y grows downward), starting on the top edge at the tab's left
    // corner and running clockwise, closed.
    static std::vector<Segment> path(const QRectF& rect);
    // The same as SVG path data ("M 16 0 L ...").
    static QString svgPath(const QRectF& rect);
    // Whether the point lies inside the outline (curves followed closely).
    static bool contains(const QRectF& rect, const QPointF& point);

    // The opacity of the tint filling the folder: 0.28, 0.36 while hovered; 0.34 and 0.42 in
    // the dark colour scheme.
    static double fillOpacity(bool dark, bool hovered);
};

} // namespace ambrel
