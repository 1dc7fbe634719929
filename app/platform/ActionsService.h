#pragma once

// ActionsService: the actions Find, LatestDownload and Search on the session bus, answered by
// the running application from its own model (see AmbrelActions.h for the names and the
// rules). `ambrel find|latest-download|search` call them when the application runs.
//
// The calls arrive on a thread of the service's own (BusThread), never on the interface thread,
// so a busy window keeps no caller waiting. Find and LatestDownload read the store on a worker
// thread and reply from there, so a slow query holds neither; the store is safe to share
// between threads, and the store, the clock and the index configuration are taken from the
// model when the service is made. Search checks its text and answers at once, then puts the
// text into the main window's search field and brings the window forward on the interface
// thread; a text longer than the actions take is refused with an error before it reaches the
// window. The bus is the user's own session bus: only the user's programs can call. Made,
// registered and destroyed on the main thread.

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <string>

namespace ambrel {

class AppModel;
class BusThread;

class ActionsService : public QObject {
    Q_OBJECT

public:
    // `bringForward` activates the application and shows its main window.
    ActionsService(AppModel& model, std::function<void()> bringForward, QObject* parent = nullptr);
    ~ActionsService() override;

    // Exports the object on `bus`; false when the path is taken or there is no bus.
    bool registerOn(QDBusConnection bus);

private:
    // Search's work on the interface thread, once its caller has the answer.
    void search(const std::string& text);

    AppModel& model_;
    std::function<void()> bringForward_;
    QThreadPool workers_;
    std::unique_ptr<BusThread> answering_;
    QList<QDBusConnection> registered_;
};

} // namespace ambrel
