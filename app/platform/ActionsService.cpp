#include "app/platform/ActionsService.h"

#include "app/model/AppModel.h"
#include "app/model/shell/AmbrelActions.h"
#include "app/platform/BusThread.h"
#include "index/store/IndexStore.h"

#include <QByteArray>
#include <QDBusContext>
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

// What the reading actions need of the model, taken on the main thread when the service is
// made; none of it changes while the model lives.
struct Reading {
    std::shared_ptr<IndexStore> store;
    std::function<double()> clock;
    IndexConfiguration configuration;
};

// The exported object, on the bus thread: it checks each call's arguments and answers; reads go
// to the workers and Search's window work to the interface thread.
class ActionsAnswerer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.ambrel.Actions")

public:
    ActionsAnswerer(Reading reading, QThreadPool& workers, std::function<void(std::string)> search)
        : reading_(std::move(reading))
        , workers_(workers)
        , search_(std::move(search))
    {
    }

public slots:
    Q_SCRIPTABLE QList<QByteArray> Find(const QString& text, int limit)
    {
        setDelayedReply(true);
        const double now = reading_.clock();
        replyFromWorker(workers_, connection(), message(),
            [store = reading_.store, text = text.toStdString(), limit, now] {
                QList<QByteArray> paths;
                for (const FileRecord& record : AmbrelActions::findFiles(*store, text, limit, now))
                    paths << QByteArray::fromStdString(record.path);
                return paths;
            });
        return {};
    }

    Q_SCRIPTABLE QByteArray LatestDownload()
    {
        setDelayedReply(true);
        replyFromWorker(workers_, connection(), message(),
            [store = reading_.store, configuration = reading_.configuration] {
                return QByteArray::fromStdString(
                    AmbrelActions::latestDownload(*store, configuration).path);
            });
        return {};
    }

    Q_SCRIPTABLE void Search(const QString& text)
    {
        try {
            AmbrelActions::checkText(text);
        } catch (const AmbrelActions::Failure& failure) {
            if (calledFromDBus()) {
                sendErrorReply(QString::fromLatin1(failure.errorName()),
                    QString::fromStdString(failure.what()));
            }
            return;
        }
        search_(text.toStdString());
    }

private:
    const Reading reading_;
    QThreadPool& workers_;
    const std::function<void(std::string)> search_;
};

} // namespace

ActionsService::ActionsService(AppModel& model, std::function<void()> bringForward, QObject* parent)
    : QObject(parent)
    , model_(model)
    , bringForward_(std::move(bringForward))
{
    qDBusRegisterMetaType<QList<QByteArray>>();
    workers_.setMaxThreadCount(2);
    // Queued to this object, on the interface thread: the caller has its answer before the
    // window is touched, and making the main window again can take longer than it waits.
    auto search = [this](std::string text) {
        QMetaObject::invokeMethod(
            this, [this, text = std::move(text)] { this->search(text); }, Qt::QueuedConnection);
    };
    answering_ = std::make_unique<BusThread>(std::make_unique<ActionsAnswerer>(
        Reading {model.sharedStore(), model.environment().clock, model.indexer().configuration()},
        workers_, std::move(search)));
}

ActionsService::~ActionsService()
{
    for (QDBusConnection& bus : registered_)
        bus.unregisterObject(QString::fromLatin1(AmbrelActions::busPath));
    // No call arrives after this, so no Search is queued to a service that is gone and no
    // worker starts after the wait below.
    answering_.reset();
    // Workers hold their own references to the store and the bus; they only finish here.
    workers_.waitForDone();
}

bool ActionsService::registerOn(QDBusConnection bus)
{
    if (!bus.isConnected()
        || !bus.registerObject(QString::fromLatin1(AmbrelActions::busPath), answering_->object(),
            QDBusConnection::ExportScriptableSlots))
        return false;
    registered_ << bus;
    return true;
}

void ActionsService::search(const std::string& text)
{
    model_.setSearchText(text);
    if (bringForward_)
        bringForward_();
}

} // namespace ambrel

#include "ActionsService.moc"
