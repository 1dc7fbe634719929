#pragma once
// AdaptiveGrid: the columns of a grid whose tiles are at least `minimum` and at most `maximum`
// wide — as many as fit the width with `spacing` between them, sharing the width, each no
// wider than `maximum`; the grid is centred in the width. The home screen's category tiles, the
// downloads screen's source tiles and the collection folders are laid out this way.

#include <QObject>

namespace ambrel {

// QML reads `columns.columnWidth`, `columns.inset`, ...
struct AdaptiveGrid {
    Q_GADGET
    Q_PROPERTY(int columns MEMBER columns CONSTANT)
    Q_PROPERTY(double columnWidth MEMBER columnWidth CONSTANT)
    Q_PROPERTY(double width MEMBER width CONSTANT)
    Q_PROPERTY(double inset MEMBER inset CONSTANT)

public:
    int columns = 1;
    double columnWidth = 0; // each tile's width
    double width = 0; // the columns and the gaps between them
    double inset = 0; // from the leading edge, so that the grid is centred

    bool operator==(const AdaptiveGrid&) const = default;
};

// At least one column. A width narrower than `minimum` gives one column as wide as the width
// (never negative), so a narrow window still shows whole tiles.
AdaptiveGrid adaptiveGrid(double available, double minimum, double maximum, double spacing);

} // namespace ambrel
