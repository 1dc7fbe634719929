#pragma once
// A session bus of a test's own, for tests of what the application offers on the bus.

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>

namespace ambrel::test {

// A session bus of the test's own: a dbus-daemon that lives as long as the object.
class PrivateBus {
public:
    PrivateBus()
    {
        daemon_.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address")});
        if (daemon_.waitForStarted(30000) && daemon_.waitForReadyRead(30000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        for (const QString& name : names_)
            QDBusConnection::disconnectFromBus(name);
        daemon_.kill();
        daemon_.waitForFinished(30000);
    }

    bool running() const { return !address_.isEmpty(); }
    // For another process: DBUS_SESSION_BUS_ADDRESS.
    QString address() const { return address_; }
    // A connection of its own, as another process would have.
    QDBusConnection connect(const QString& name)
    {
        names_ << name;
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

} // namespace ambrel::test
