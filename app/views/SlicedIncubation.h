#pragma once
// SlicedIncubation: the engine's controller of what QML makes asynchronously (a Loader marked
// `asynchronous`, and every item made inside such a creation, the delegates of a view among
// them). It makes them a slice of `sliceMs` at a time and lets the events that came meanwhile
// be handled before the next slice, so that the window keeps answering and drawing while a
// large screen is made. An engine without a controller makes all of it at once, and a window
// gives its engine one only while that window lives. Main thread only.

#include <QObject>
#include <QQmlIncubationController>
#include <QTimer>

namespace ambrel {

class SlicedIncubation : public QObject, public QQmlIncubationController {
public:
    static constexpr int sliceMs = 8;

    explicit SlicedIncubation(QObject* parent = nullptr);

protected:
    void incubatingObjectCountChanged(int incubatingObjectCount) override;

private:
    void incubateSlice();

    QTimer next_;
};

} // namespace ambrel
