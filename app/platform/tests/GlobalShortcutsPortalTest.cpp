// The GlobalShortcuts portal backend against a fake portal on a private session bus: the
// session and the binding it asks for, one activation per press and release, signals from
// another sender, another session or another shortcut ignored, a refusal reported, a new chord
// in a new session. Skipped without dbus-daemon.

#include "app/platform/GlobalShortcutsPortal.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>

using namespace ambrel;

// One entry of the portal's a(sa{sv}) shortcut list, as the fake portal reads it. At file scope:
// D-Bus export resolves slot parameter types by name.
struct Shortcut {
    // The shortcut's id. The fake portal records it before the '=' of each trigger entry.
    QString id;
    // Only "preferred_trigger" is read from these options. If it is absent, the entry ends in "="
    // with nothing after it.
    QVariantMap options;
};

// Writes one (sa{sv}) structure: the id, then the options. This must match operator>> and the
// order in the portal's signature.
QDBusArgument& operator<<(QDBusArgument& argument, const Shortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.options;
    argument.endStructure();
    return argument;
}

// Reads the structure back in the same order. Both operators are needed for qDBusRegisterMetaType
// in initTestCase.
const QDBusArgument& operator>>(const QDBusArgument& argument, Shortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.options;
    argument.endStructure();
    return argument;
}

// Lets QVariant carry a Shortcut. Marshalling on the bus also needs the runtime registration in
// initTestCase.
Q_DECLARE_METATYPE(Shortcut)

namespace {

// The portal's object is registered here and its signals are sent from here. It is also the prefix
// of the session and request paths.
constexpr auto portalPath = "/org/freedesktop/portal/desktop";
constexpr auto interfaceName = "org.freedesktop.portal.GlobalShortcuts";

// The session object: records Close.
class FakeSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")

public:
    // Written by Close on the portal thread and read from the test thread through
    // FakePortal::closed, hence atomic.
    std::atomic<bool> closed = false;

public slots:
    // Exported by ExportAllSlots when CreateSession registers the session, so a Close from the
    // backend lands here.
    void Close() { closed = true; }
};

class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)

public:
    // Keeps the portal's own connection. It is used to register sessions and to send every signal
    // the portal emits.
    explicit FakePortal(QDBusConnection bus)
        : bus_(std::move(bus))
    {
    }
    uint version() const { return 1; }

    uint bindAnswer = 0; // 0 accepted, 1 cancelled by the user; set before the thread starts

    // Returns copies taken under the mutex, because the slots append on the portal thread while
    // the test polls.
    QStringList sessions() const
    {
        QMutexLocker lock(&mutex_);
        return sessions_;
    }
    QStringList triggers() const
    {
        QMutexLocker lock(&mutex_);
        return triggers_;
    }
    // Sessions are numbered in the order they were created, so 0 is the first. An index past them
    // throws std::out_of_range.
    bool closed(int session) const
    {
        QMutexLocker lock(&mutex_);
        return sessionObjects_.at(static_cast<std::size_t>(session))->closed;
    }

    // Sends one of the portal's shortcut signals.
    void send(const char* signal, const QString& session, const QString& id = "quickSearch")
    {
        // Sent on the portal's connection, so the sender is the portal's unique name, as the
        // backend expects.
        sendFrom(bus_, signal, session, id);
    }
    // Sends the signal on any connection. The test uses the client's connection to send a signal
    // whose sender is not the portal. The arguments are session path, id, timestamp 1000 and empty
    // options.
    static void sendFrom(
        QDBusConnection bus, const char* signal, const QString& session, const QString& id)
    {
        QDBusMessage message = QDBusMessage::createSignal(
            QLatin1String(portalPath), QLatin1String(interfaceName), QLatin1String(signal));
        message << QVariant::fromValue(QDBusObjectPath(session)) << id << quint64(1000)
                << QVariantMap();
        // On failure QVERIFY records it and returns from this function.
        QVERIFY(bus.send(message));
    }

public slots:
    // The trailing QDBusMessage gives the caller's unique name. For example, ":1.5" with token "t"
    // gives the path /org/freedesktop/portal/desktop/session/1_5/t.
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& message)
    {
        const QString sender = escaped(message.service());
        const QString session = QStringLiteral("%1/session/%2/%3")
                                    .arg(QLatin1String(portalPath), sender,
                                        options.value("session_handle_token").toString());
        QMutexLocker lock(&mutex_);
        sessions_ << session;
        sessionObjects_.push_back(std::make_unique<FakeSession>());
        // Exports Close on the session path. The unique_ptr keeps each object's address fixed
        // while the vector grows.
        bus_.registerObject(session, sessionObjects_.back().get(), QDBusConnection::ExportAllSlots);
        // Sends the session path back to the caller in the Response results as "session_handle".
        return respond(message, options, 0, {{"session_handle", session}});
    }

    QDBusObjectPath BindShortcuts(const QDBusObjectPath& session, const QList<Shortcut>& shortcuts,
        const QString&, const QVariantMap& options, const QDBusMessage& message)
    {
        Q_UNUSED(session);
        QMutexLocker lock(&mutex_);
        // Each entry is recorded as "id=trigger", for example "quickSearch=ALT+SHIFT+space", which
        // the test compares.
        for (const Shortcut& shortcut : shortcuts)
            triggers_ << shortcut.id + "=" + shortcut.options.value("preferred_trigger").toString();
        // The code in the Response is bindAnswer, so 1 makes the bind a refusal.
        return respond(message, options, bindAnswer, {});
    }

private:
    // Drops the leading ':' of a unique name and turns dots into underscores: ":1.42" becomes
    // "1_42".
    static QString escaped(QString name)
    {
        return name.mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    }

    // Answers through the Request object, after the method's reply.
    QDBusObjectPath respond(const QDBusMessage& message, const QVariantMap& options, uint code,
        const QVariantMap& results)
    {
        // The request path is built from the sender and handle_token, the same path the backend
        // waits on for its Response.
        const QString request = QStringLiteral("%1/request/%2/%3")
                                    .arg(QLatin1String(portalPath), escaped(message.service()),
                                        options.value("handle_token").toString());
        // The 10 ms delay lets the method's reply, which carries the request path, reach the
        // caller before the Response. The timer fires on the portal's thread.
        QTimer::singleShot(10, this, [this, request, code, results] {
            QDBusMessage response = QDBusMessage::createSignal(request,
                QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            response << code << results;
            bus_.send(response);
        });
        return QDBusObjectPath(request);
    }

    QDBusConnection bus_;
    // Mutable so that the const getters can lock it.
    mutable QMutex mutex_;
    QStringList sessions_;
    QStringList triggers_;
    std::vector<std::unique_ptr<FakeSession>> sessionObjects_;
};

// A private bus with a fake portal on it, answering on a thread of its own (as a portal in
// another process would while the test waits).
struct PrivateBus {
    QProcess daemon;
    QThread portalThread;
    QString address;
    std::unique_ptr<QDBusConnection> portalBus;
    std::unique_ptr<QDBusConnection> clientBus;
    std::unique_ptr<FakePortal> portal;

    bool start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty())
            return false;
        daemon.start(program, {"--session", "--nofork", "--print-address=1"});
        if (!daemon.waitForStarted(30000) || !daemon.waitForReadyRead(30000))
            return false;
        // With --print-address=1, the first line the daemon writes to its standard output is the
        // bus address.
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        // Two named connections give the portal and the client different unique names, as two
        // processes would have. The destructor disconnects them by these names.
        portalBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("portal")));
        clientBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("client")));
        portal = std::make_unique<FakePortal>(*portalBus);
        // Once it is moved to the thread, the portal's slots and timers run there, so it answers
        // while the test thread waits.
        portalThread.start();
        portal->moveToThread(&portalThread);
        // Fails unless both connections work and the well-known name and the portal object are
        // registered.
        return portalBus->isConnected() && clientBus->isConnected()
            && portalBus->registerService(QStringLiteral("org.freedesktop.portal.Desktop"))
            && portalBus->registerObject(QLatin1String(portalPath), portal.get(),
                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
    }

    // The thread stops before the portal it runs is destroyed. The connections close before the
    // daemon is killed.
    ~PrivateBus()
    {
        portalThread.quit();
        portalThread.wait();
        portal.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        daemon.kill();
        daemon.waitForFinished(30000);
    }
};

struct Counting {
    std::unique_ptr<GlobalShortcutsPortal> backend;
    int releases = 0;
    QStringList failures;

    explicit Counting(QDBusConnection bus)
        : backend(std::make_unique<GlobalShortcutsPortal>(std::move(bus)))
    {
        // Counts one call per release, which is what the test checks.
        backend->released = [this] { ++releases; };
        backend->failed = [this](const QString& reason) { failures << reason; };
    }
};

const QKeyCombination altShiftSpace(Qt::AltModifier | Qt::ShiftModifier, Qt::Key_Space);

} // namespace

class GlobalShortcutsPortalTest : public QObject {
    Q_OBJECT

private slots:
    // Both types must be registered before any a(sa{sv}) is marshalled, in the backend or in the
    // fake.
    void initTestCase()
    {
        qDBusRegisterMetaType<Shortcut>();
        qDBusRegisterMetaType<QList<Shortcut>>();
    }

    void triggers_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("default") << int(Qt::AltModifier | Qt::ShiftModifier) << int(Qt::Key_Space)
                                 << "ALT+SHIFT+space";
        QTest::newRow("letter") << int(Qt::ControlModifier | Qt::MetaModifier) << int(Qt::Key_K)
                                << "CTRL+LOGO+k";
        QTest::newRow("function key") << int(Qt::NoModifier) << int(Qt::Key_F5) << "F5";
        QTest::newRow("digit") << int(Qt::AltModifier) << int(Qt::Key_7) << "ALT+7";
        // A key without a trigger name gives no value; value_or turns that into an empty string.
        QTest::newRow("no name") << int(Qt::AltModifier) << int(Qt::Key_LaunchMail) << "";
    }

    void triggers()
    {
        QFETCH(int, modifiers);
        QFETCH(int, key);
        QFETCH(QString, trigger);
        const QKeyCombination chord(
            Qt::KeyboardModifiers::fromInt(modifiers), static_cast<Qt::Key>(key));
        QCOMPARE(GlobalShortcutsPortal::triggerFor(chord).value_or(QString()), trigger);
    }

    void bindsAndActivatesOncePerPress()
    {
        PrivateBus bus;
        if (!bus.start())
            QSKIP("needs dbus-daemon");
        // True only for a name that is registered on the bus. The name of the second call is never
        // registered.
        QVERIFY(GlobalShortcutsPortal::offeredOn(*bus.clientBus, "org.freedesktop.portal.Desktop"));
        QVERIFY(!GlobalShortcutsPortal::offeredOn(*bus.clientBus, "org.example.NoPortal"));

        Counting counting(*bus.clientBus);
        QString error;
        // bind returns at once. The fake portal's answers arrive later, hence the polling below.
        QVERIFY(counting.backend->bind(altShiftSpace, &error));
        QTRY_COMPARE_WITH_TIMEOUT(
            bus.portal->triggers(), QStringList {"quickSearch=ALT+SHIFT+space"}, 10000);
        const QString session = counting.backend->session();
        QCOMPARE(bus.portal->sessions(), QStringList {session});

        // Two Activated signals and one Deactivated must give exactly one release.
        bus.portal->send("Activated", session);
        bus.portal->send("Activated", session); // held: the desktop may repeat
        bus.portal->send("Deactivated", session);
        QTRY_COMPARE_WITH_TIMEOUT(counting.releases, 1, 10000);

        // Not ours: another shortcut, another session, a release without a press, and a
        // sender that is not the portal.
        bus.portal->send("Activated", session, "other");
        bus.portal->send("Deactivated", session, "other");
        bus.portal->send("Activated", session + "x");
        bus.portal->send("Deactivated", session + "x");
        bus.portal->send("Deactivated", session);
        // Same path and id, but the sender is the client's connection, not the portal's.
        FakePortal::sendFrom(*bus.clientBus, "Activated", session, "quickSearch");
        FakePortal::sendFrom(*bus.clientBus, "Deactivated", session, "quickSearch");
        // Waits long enough for any signal accepted by mistake to arrive before the count is
        // checked.
        QTest::qWait(500);
        QCOMPARE(counting.releases, 1);
        QVERIFY(counting.failures.isEmpty());

        // Another chord: the old session is closed and a new one bound.
        QVERIFY(counting.backend->bind(
            QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_K), &error));
        // Session 0 is the first one, which the second bind must close.
        QTRY_VERIFY_WITH_TIMEOUT(bus.portal->closed(0), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(bus.portal->triggers().size(), 2, 10000);
        QCOMPARE(bus.portal->triggers().back(), QString("quickSearch=CTRL+ALT+k"));
        QVERIFY(counting.backend->session() != session);
        // Signals on the old session no longer count.
        bus.portal->send("Activated", session);
        bus.portal->send("Deactivated", session);
        QTest::qWait(300);
        QCOMPARE(counting.releases, 1);
    }

    void refusalIsReported()
    {
        PrivateBus bus;
        if (!bus.start())
            QSKIP("needs dbus-daemon");
        // Set before the backend binds, so the Response carries code 1.
        bus.portal->bindAnswer = 1;
        Counting counting(*bus.clientBus);
        QString error;
        // A refusal still returns true from bind. It is reported later through failed.
        QVERIFY(counting.backend->bind(altShiftSpace, &error));
        QTRY_COMPARE_WITH_TIMEOUT(counting.failures.size(), 1, 10000);
        QCOMPARE(
            counting.failures.front(), QString("The shortcut was not accepted on this desktop."));
    }
};

// Runs without a GUI, but with the event loop that D-Bus delivery needs.
QTEST_GUILESS_MAIN(GlobalShortcutsPortalTest)
#include "GlobalShortcutsPortalTest.moc"
