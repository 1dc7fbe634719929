#pragma once
// SingleInstance: one Ambrel per desktop session, through the session bus name
// "app.ambrel.Ambrel". The first launch claims the name and answers Activate(arguments) on the
// object /app/ambrel/Ambrel; a later launch finds the name taken, hands its arguments to the
// owner and exits, so a second index reader never opens the database. The owner decides what
// the arguments ask for (ShellLaunch: bring the window forward, or toggle the quick-search
// panel).
//
//   SingleInstance instance;
//   switch (instance.claim(arguments)) {
//   case SingleInstance::Claim::handedOver: return 0;   // the first one took over
//   case SingleInstance::Claim::unanswered: return 1;   // it runs but does not answer
//   case SingleInstance::Claim::noBus: break;           // run alone (instance.error() says why)
//   case SingleInstance::Claim::first: break;
//   }
//   connect(&instance, &SingleInstance::activated, ...);
//
// Without a session bus there is nothing to claim: the application runs on its own. An owner
// that does not answer is not worked around: a second instance would read and write the same
// index. The bus is the user's own session bus: only the user's
// programs can reach the name. Activate only raises a window or toggles the panel. Main thread.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

namespace ambrel {

class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.ambrel.Ambrel")

public:
    static constexpr const char* serviceName = "app.ambrel.Ambrel";
    static constexpr const char* objectPath = "/app/ambrel/Ambrel";
    static constexpr const char* interfaceName = "app.ambrel.Ambrel";
    // How long a later launch waits for the owner's answer.
    static constexpr int answerTimeoutMs = 25'000;

    enum class Claim {
        first, // this process owns the name and answers Activate
        handedOver, // another process owns it and took the arguments: exit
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
    // Why the claim gave unanswered or noBus; empty otherwise.
    QString error() const { return error_; }

public slots:
    // Called over the bus by a later launch, with its arguments (without the program name).
    Q_SCRIPTABLE void Activate(const QStringList& arguments);

signals:
    void activated(const QStringList& arguments);

private:
    QDBusConnection bus_;
    QString error_;
    bool registered_ = false;
    bool owned_ = false;
};

} // namespace ambrel
