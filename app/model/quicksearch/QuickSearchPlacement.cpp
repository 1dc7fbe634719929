/*
 * Finds the top-left corner for the quick-search panel from a list of screens, an optional primary
 * index, the pointer position and the panel size. It uses the screen whose whole geometry holds
 * the pointer, and falls back to the primary screen only when that index is in range. The panel is
 * then centred horizontally and vertically at 32 % down the free area, and `clampedStart` clamps
 * each axis on its own.
 */
#include "app/model/quicksearch/QuickSearchPlacement.h"

#include <algorithm>
#include <cmath>

namespace ambrel {

namespace {

// The start of a span of `size` centred at `centre`, kept within [start, start + length) when
// it fits, else at `start`.
int clampedStart(double centre, int size, int start, int length)
{
    // For example, a centre of 500 and a size of 200 give lround(400) = 400. With start 0 and
    // length 1000, the result is max(0, min(400, 800)) = 400. If size exceeds length, start +
    // length - size falls below start, so max returns start.
    const int wanted = static_cast<int>(std::lround(centre - size * 0.5));
    return std::max(start, std::min(wanted, start + length - size));
}

} // namespace

std::optional<QPoint> quickSearchPanelOrigin(const std::vector<ScreenArea>& screens,
    std::optional<std::size_t> primary, QPoint pointer, QSize panel)
{
    const auto under = std::find_if(screens.begin(), screens.end(),
        [&](const ScreenArea& screen) { return screen.geometry.contains(pointer); });
    const ScreenArea* screen = nullptr;
    if (under != screens.end())
        screen = &*under;
    else if (primary && *primary < screens.size())
        screen = &screens[*primary];
    if (screen == nullptr)
        return std::nullopt;

    const QRect& area = screen->available;
    const double centreX = area.x() + area.width() * 0.5;
    // Counting down from the top, 1.0 - 0.68 = 0.32 of the height. For an area with y 0 and height
    // 1000, the centre is at 320.
    const double centreY = area.y() + area.height() * (1.0 - 0.68);
    return QPoint(clampedStart(centreX, panel.width(), area.x(), area.width()),
        clampedStart(centreY, panel.height(), area.y(), area.height()));
}

} // namespace ambrel
