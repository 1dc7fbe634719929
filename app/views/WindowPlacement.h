#pragma once
// Where a window first opens: its size fitted into the screen's free area with room for the
// frame the window manager draws around it, and the frame centred there. The frame's top-left
// is what is placed, so that the title bar is on the screen even where the window is as tall as
// the screen allows.
//
//   Component.onCompleted: WindowPlacement.placeFirst(window)

#include "app/model/window/WindowLeastSize.h"

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QWindow;

namespace ambrel {

class WindowPlacement : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The frame assumed before the window manager has drawn one: a title bar and thin edges.
    static constexpr QMargins frameAllowance = windowFrameAllowance;

    // The first client size and, as the rectangle's top-left, the frame's top-left: the wanted
    // size where it fits with the frame, else as much as fits, but never below the least size;
    // the frame centred in `available`, and at its top-left where it is larger.
    static QRect firstGeometry(QSize wanted, QSize minimum, QRect available, QMargins frame);

    // Gives a window that was not shown yet its first size and place on its screen.
    Q_INVOKABLE void placeFirst(QWindow* window) const;
};

} // namespace ambrel
