#pragma once

// ActionsService: the actions Find, LatestDownload and Search on the session bus, answered by
// the running application from its own model (see AmbrelActions.h for the names and the
// rules). `ambrel find|latest-download|search` call them when the application runs.
//
// Find and LatestDownload read the store on a worker thread and reply from there, so a slow
// query never holds the interface thread; the store is safe to share between threads. Search
// puts the text into the main window's search field and brings the window forward; a text
// longer than the actions take is refused with an error before it reaches the window. The bus is
// the user's own session bus: only the user's programs can call. Main thread, except the
// workers.

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QThreadPool>

#include <functional>

namespace ambrel {

class AppModel;

class ActionsService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.ambrel.Actions")

public:
    // `bringForward` activates the application and shows its main window.
    ActionsService(AppModel& model, std::function<void()> bringForward, QObject* parent = nullptr);
    ~ActionsService() override;

    // Exports the object on `bus`; false when the path is taken or there is no bus.
    bool registerOn(QDBusConnection bus);

public slots:
    Q_SCRIPTABLE QList<QByteArray> Find(const QString& text, int limit);
    Q_SCRIPTABLE QByteArray LatestDownload();
    Q_SCRIPTABLE void Search(const QString& text);

private:
    AppModel& model_;
    std::function<void()> bringForward_;
    QThreadPool workers_;
    QList<QDBusConnection> registered_;
};

} // namespace ambrel
