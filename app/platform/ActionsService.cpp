#include "app/platform/ActionsService.h"

#include "app/model/AmbrelActions.h"
#include "app/model/AppModel.h"
#include "index/store/IndexStore.h"

#include <QDBusMessage>
#include <QDBusMetaType>

namespace ambrel {

namespace {

// The reply to `request` from a worker: the action's value, or its failure as a bus error.
template<typename Work>
void replyFromWorker(QThreadPool& pool, QDBusConnection bus, QDBusMessage request, Work work)
{
    pool.start([bus, request, work]() mutable {
        QDBusMessage reply;
        try {
            reply = request.createReply(QVariant::fromValue(work()));
        } catch (const AmbrelActions::Failure& failure) {
            reply = request.createErrorReply(
                QString::fromLatin1(failure.errorName()), QString::fromStdString(failure.what()));
        } catch (const std::exception& error) {
            reply = request.createErrorReply(QString::fromLatin1(AmbrelActions::failedError),
                QString::fromStdString(error.what()));
        }
        bus.send(reply);
    });
}

} // namespace

ActionsService::ActionsService(AppModel& model, std::function<void()> bringForward, QObject* parent)
    : QObject(parent)
    , model_(model)
    , bringForward_(std::move(bringForward))
{
    qDBusRegisterMetaType<QList<QByteArray>>();
    workers_.setMaxThreadCount(2);
}

ActionsService::~ActionsService()
{
    for (QDBusConnection& bus : registered_)
        bus.unregisterObject(QString::fromLatin1(AmbrelActions::busPath));
    // Workers hold their own references to the store and the bus; they only finish here.
    workers_.waitForDone();
}

bool ActionsService::registerOn(QDBusConnection bus)
{
    if (!bus.isConnected()
        || !bus.registerObject(QString::fromLatin1(AmbrelActions::busPath), this,
            QDBusConnection::ExportScriptableSlots))
        return false;
    registered_ << bus;
    return true;
}

QList<QByteArray> ActionsService::Find(const QString& text, int limit)
{
    setDelayedReply(true);
    const std::shared_ptr<IndexStore> store = model_.sharedStore();
    const double now = model_.environment().clock();
    replyFromWorker(
        workers_, connection(), message(), [store, text = text.toStdString(), limit, now] {
            QList<QByteArray> paths;
            for (const FileRecord& record : AmbrelActions::findFiles(*store, text, limit, now))
                paths << QByteArray::fromStdString(record.path);
            return paths;
        });
    return {};
}

QByteArray ActionsService::LatestDownload()
{
    setDelayedReply(true);
    const std::shared_ptr<IndexStore> store = model_.sharedStore();
    replyFromWorker(workers_, connection(), message(),
        [store, configuration = model_.indexer().configuration()] {
            return QByteArray::fromStdString(
                AmbrelActions::latestDownload(*store, configuration).path);
        });
    return {};
}

void ActionsService::Search(const QString& text)
{
    try {
        AmbrelActions::checkText(text);
    } catch (const AmbrelActions::Failure& failure) {
        if (calledFromDBus()) {
            sendErrorReply(
                QString::fromLatin1(failure.errorName()), QString::fromStdString(failure.what()));
        }
        return;
    }
    // After the answer: making the main window again can take longer than a caller waits.
    QMetaObject::invokeMethod(
        this,
        [this, text = text.toStdString()] {
            model_.setSearchText(text);
            if (bringForward_)
                bringForward_();
        },
        Qt::QueuedConnection);
}

} // namespace ambrel
