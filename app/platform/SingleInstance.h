#pragma once
// SingleInstance: one Ambrel per desktop session, through the session bus name
// "app.ambrel.Ambrel". The first launch claims the name and answers Activate(arguments) on the
// object /app/ambrel/Ambrel; a later launch finds the name taken, hands its arguments to the
// owner and exits, so a second index reader never opens the database. The owner decides what
// the arguments ask for (ShellLaunch: bring the window forward, toggle the quick-search panel,
// or act on the launch keys among them).
//
//   SingleInstance instance;
//   switch (instance.claim(arguments)) {
//   case SingleInstance::Claim::handedOver: return 0;   // the first one took over
//   case SingleInstance::Claim::refused: return 2;      // it refused them (error() says why)
//   case SingleInstance::Claim::unanswered: return 1;   // it runs but does not answer
//   case SingleInstance::Claim::noBus: break;           // run alone (instance.error() says why)
//   case SingleInstance::Claim::first: break;
//   }
//   connect(&instance, &SingleInstance::activated, ...);
//
// The owner answers Activate on a thread of its own (BusThread) at once and emits activated on
// the thread the SingleInstance lives on, once that thread's event loop runs: a later launch
// has its answer in milliseconds even while the first is busy making its window. A later launch
// waits two seconds; an owner that answers in none is hung or stopped, and is not worked around:
// a second instance would read and write the same index, so the later launch says so and
// exits. Without a session bus there is nothing to claim: the application runs on its own. The
// bus is the user's own session bus: only the user's programs can reach the name. Activate
// only raises a window, shows the panel (with the text it was given) or the tray list's
// preview; a quick-search text longer than the actions take is refused
// (app.ambrel.Actions.Error.TextTooLong) before it reaches the panel.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace ambrel {

class BusThread;

class SingleInstance : public QObject {
    Q_OBJECT

public:
    static constexpr const char* serviceName = "app.ambrel.Ambrel";
    static constexpr const char* objectPath = "/app/ambrel/Ambrel";
    static constexpr const char* interfaceName = "app.ambrel.Ambrel";
    // How long a later launch waits for the owner's answer: a working owner answers at once,
    // whatever its interface thread is doing.
    static constexpr int answerTimeoutMs = 2'000;

    enum class Claim {
        first, // this process owns the name and answers Activate
        handedOver, // another process owns it and took the arguments: exit
        refused, // another process owns it and refused the arguments (see error): exit
        unanswered, // another process owns it and did not answer (see error): exit
        noBus, // no session bus to claim a name on (see error): run alone
    };

    explicit SingleInstance(
        QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Claims the name, or hands `arguments` to its owner. Call once.
    Claim claim(const QStringList& arguments);
    // Whether this process holds the name (the claim gave first).
    bool owned() const { return owned_; }
    // Why the claim gave refused, unanswered or noBus; empty otherwise.
    QString error() const { return error_; }

signals:
    // A later launch's arguments (without the program name).
    void activated(const QStringList& arguments);

private:
    QDBusConnection bus_;
    std::unique_ptr<BusThread> answering_;
    QString error_;
    bool registered_ = false;
    bool owned_ = false;
};

} // namespace ambrel
