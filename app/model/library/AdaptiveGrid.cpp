/*
 * Works out a grid's column count, tile width, total width and centring inset for an available
 * width; a width that is not finite, or is zero or less, gives one column zero wide.
 */
#include "app/model/library/AdaptiveGrid.h"

#include <algorithm>
#include <cmath>

namespace ambrel {

AdaptiveGrid adaptiveGrid(double available, double minimum, double maximum, double spacing)
{
    if (!std::isfinite(available) || available <= 0)
        return {1, 0, 0, 0};
    // Adding one spacing counts n tiles with n−1 gaps: 500 wide, minimum 100, spacing 10 gives
    // floor(510/110) = 4 columns, capped at 1000.
    const double fitting = std::floor((available + spacing) / (minimum + spacing));
    const int columns = fitting >= 1 ? static_cast<int>(std::min(fitting, 1000.0)) : 1;
    const double shared = (available - spacing * (columns - 1)) / columns;
    const double columnWidth = std::max(0.0, std::min(maximum, shared));
    const double width = columnWidth * columns + spacing * (columns - 1);
    return {columns, columnWidth, width, std::max(0.0, (available - width) / 2)};
}

} // namespace ambrel
