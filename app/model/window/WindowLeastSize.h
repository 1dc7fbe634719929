#pragma once
// WindowLeastSize: the main window's least height, held within its screen. The window's parts
// want a least height (the toolbar, the menu bar and room for the detail area), but at a large
// scale factor on a small screen that is more than the screen has: 1366×768 at 2× leaves 384
// points, less a panel, and a least height above that puts the window's bottom, or its title
// bar, off the screen where the user cannot reach it. There the least height is what the screen
// leaves below the frame the window manager draws around the window; the parts then share less
// room, as the detail area scrolls.
//
//   minimumHeight: windowModel.leastHeight(partsWant, Screen.desktopAvailableHeight)

#include <QMargins>

namespace ambrel {

// The frame assumed before the window manager has drawn one: a title bar and thin edges.
inline constexpr QMargins windowFrameAllowance {8, 40, 8, 8};

// The least client height: `wanted`, but no more than `availableHeight` (the screen's free
// height, in the window's device-independent points) leaves for a window with `frame` around
// it; never below zero. An unknown screen (no free height) keeps `wanted`.
int leastWindowHeight(int wanted, int availableHeight, QMargins frame = windowFrameAllowance);

} // namespace ambrel
