#include "app/views/WindowPlacement.h"

#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace ambrel {

QRect WindowPlacement::firstGeometry(QSize wanted, QSize minimum, QRect available, QMargins frame)
{
    const int width = std::max(minimum.width(),
        std::min(wanted.width(), available.width() - frame.left() - frame.right()));
    const int height = std::max(minimum.height(),
        std::min(wanted.height(), available.height() - frame.top() - frame.bottom()));
    const int outerWidth = width + frame.left() + frame.right();
    const int outerHeight = height + frame.top() + frame.bottom();
    return {available.x() + std::max(0, (available.width() - outerWidth) / 2),
        available.y() + std::max(0, (available.height() - outerHeight) / 2), width, height};
}

void WindowPlacement::placeFirst(QWindow* window) const
{
    if (!window || !window->screen())
        return;
    // A window shown before knows its frame; a new one has none yet.
    const QMargins known = window->frameMargins();
    const QRect geometry = firstGeometry(window->size(), window->minimumSize(),
        window->screen()->availableGeometry(), known.isNull() ? frameAllowance : known);
    window->resize(geometry.size());
    // The frame's position: the window manager puts the title bar there and the content below
    // it, where a position of the content would leave the title bar above the screen's top.
    window->setFramePosition(geometry.topLeft());
}

} // namespace ambrel
