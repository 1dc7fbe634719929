#include "app/platform/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace ambrel {

SingleInstance::SingleInstance(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , bus_(std::move(bus))
{
}

SingleInstance::~SingleInstance()
{
    if (owned_)
        bus_.unregisterService(QString::fromLatin1(serviceName));
    if (registered_)
        bus_.unregisterObject(QString::fromLatin1(objectPath));
}

SingleInstance::Claim SingleInstance::claim(const QStringList& arguments)
{
    if (!bus_.isConnected() || !bus_.interface()) {
        error_ = QStringLiteral("no session bus (%1); running without the single-instance check")
                     .arg(bus_.lastError().message());
        return Claim::noBus;
    }
    // The object first, so that a launch that finds the name finds the object behind it.
    registered_ = bus_.registerObject(
        QString::fromLatin1(objectPath), this, QDBusConnection::ExportScriptableSlots);
    if (!registered_) {
        error_ = QStringLiteral("cannot register %1 on the session bus").arg(objectPath);
        return Claim::noBus;
    }
    // Twice: the owner may quit between our attempt to take the name and our call to it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto reply = bus_.interface()->registerService(QString::fromLatin1(serviceName),
            QDBusConnectionInterface::DontQueueService,
            QDBusConnectionInterface::DontAllowReplacement);
        if (!reply.isValid()) {
            error_ = QStringLiteral("cannot ask the session bus for %1: %2")
                         .arg(serviceName, reply.error().message());
            break;
        }
        if (reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            owned_ = true;
            return Claim::first;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(serviceName),
            QString::fromLatin1(objectPath), QString::fromLatin1(interfaceName),
            QStringLiteral("Activate"));
        call << arguments;
        const QDBusMessage answer = bus_.call(call, QDBus::Block, answerTimeoutMs);
        if (answer.type() == QDBusMessage::ReplyMessage)
            return Claim::handedOver;
        error_ = QStringLiteral("Ambrel is already running but does not answer: %1")
                     .arg(answer.errorMessage());
        if (answer.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown"))
            return Claim::unanswered;
    }
    // The bus itself misbehaves: nothing to hand over to.
    bus_.unregisterObject(QString::fromLatin1(objectPath));
    registered_ = false;
    return Claim::noBus;
}

void SingleInstance::Activate(const QStringList& arguments)
{
    emit activated(arguments);
}

} // namespace ambrel
