#pragma once
// QuickSearchPlacement: where the quick-search panel appears. It goes on the screen under the
// pointer (else the primary screen), centred across that screen's free area (without panels and
// docks), with its centre at 68 % of that area's height counted from the bottom, and is kept
// inside the free area, so on a small screen its top (where the search field is) is never above
// the screen. Coordinates are the desktop's, top-down, in device-independent pixels.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstddef>
#include <optional>
#include <vector>

namespace ambrel {

struct ScreenArea {
    QRect geometry; // the whole screen
    QRect available; // without panels and docks
};

// The panel's top-left corner; none when there is no screen to place it on.
std::optional<QPoint> quickSearchPanelOrigin(const std::vector<ScreenArea>& screens,
    std::optional<std::size_t> primary, QPoint pointer, QSize panel);

} // namespace ambrel
