#pragma once
// BusThread: a thread of its own, with an event loop, for one object exported on the session
// bus. The bus hands a call to the thread its object lives on, so the object answers here while
// the interface thread is busy (a first frame on a loaded machine, a long layout): a working
// Ambrel answers in milliseconds, and only a hung or stopped one keeps a caller waiting. What a
// call asks of the windows, the object queues to the interface thread.
//
//   BusThread answering(std::make_unique<Answerer>(...));
//   bus.registerObject(path, answering.object(), QDBusConnection::ExportScriptableSlots);
//   ...
//   bus.unregisterObject(path); // before the BusThread goes
//
// The object is deleted on its thread when the BusThread goes.

#include <QObject>
#include <QThread>

#include <memory>

namespace ambrel {

class BusThread {
public:
    // Moves `object` (without a parent) to a new thread and starts that thread.
    explicit BusThread(std::unique_ptr<QObject> object);
    // Ends the thread and waits for it.
    ~BusThread();

    BusThread(const BusThread&) = delete;
    BusThread& operator=(const BusThread&) = delete;

    QObject* object() const { return object_; }

private:
    QThread thread_;
    QObject* object_;
};

} // namespace ambrel
