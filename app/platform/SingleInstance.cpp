#include "app/platform/SingleInstance.h"

#include "app/model/AppSettings.h"
#include "app/model/shell/AmbrelActions.h"
#include "app/platform/BusThread.h"
#include "app/platform/QuickSearchController.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusReply>

namespace ambrel {

namespace {

// Answers a later launch on the bus thread: the answer goes out at once, the arguments to the
// SingleInstance's thread. Any program of the session can call: a quick-search text longer than
// a search field holds is refused before it reaches the panel.
class ActivateAnswerer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.ambrel.Ambrel")

public slots:
    Q_SCRIPTABLE void Activate(const QStringList& arguments)
    {
        try {
            if (const auto text = QuickSearchController::launchText(
                    AppSettings(arguments, std::make_unique<MemorySettingsStore>())))
                AmbrelActions::checkText(*text);
        } catch (const AmbrelActions::Failure& failure) {
            if (calledFromDBus()) {
                sendErrorReply(QString::fromLatin1(failure.errorName()),
                    QString::fromStdString(failure.what()));
            }
            return;
        }
        emit activated(arguments);
    }

signals:
    void activated(const QStringList& arguments);
};

// What a later launch tells its user about an owner that does not answer: which process it is,
// so that it can be ended.
QString unansweredMessage(QDBusConnection& bus, const QDBusMessage& answer)
{
    const QDBusReply<uint> pid
        = bus.interface()->servicePid(QString::fromLatin1(SingleInstance::serviceName));
    const QString running = pid.isValid()
        ? QStringLiteral("Ambrel is already running (process %1)").arg(pid.value())
        : QStringLiteral("Ambrel is already running");
    if (answer.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")
        || answer.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
        return running + QStringLiteral(" but does not answer; it may be hung or stopped.");
    return running + QStringLiteral(" but does not answer: ") + answer.errorMessage();
}

} // namespace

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
        error_ = QStringLiteral(
            "no session bus (%1); a later launch cannot hand its arguments to this one")
                     .arg(bus_.lastError().message());
        return Claim::noBus;
    }
    // The object first, so that a launch that finds the name finds the object behind it.
    auto answerer = std::make_unique<ActivateAnswerer>();
    connect(answerer.get(), &ActivateAnswerer::activated, this, &SingleInstance::activated,
        Qt::QueuedConnection);
    answering_ = std::make_unique<BusThread>(std::move(answerer));
    registered_ = bus_.registerObject(QString::fromLatin1(objectPath), answering_->object(),
        QDBusConnection::ExportScriptableSlots);
    if (!registered_) {
        answering_.reset();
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
        if (answer.errorName() == QLatin1String(AmbrelActions::textTooLongError)) {
            error_ = answer.errorMessage();
            return Claim::refused;
        }
        error_ = unansweredMessage(bus_, answer);
        if (answer.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown"))
            return Claim::unanswered;
    }
    // The bus itself misbehaves: nothing to hand over to.
    bus_.unregisterObject(QString::fromLatin1(objectPath));
    registered_ = false;
    answering_.reset();
    return Claim::noBus;
}

} // namespace ambrel

#include "SingleInstance.moc"
