#include "app/platform/BusThread.h"

namespace ambrel {

BusThread::BusThread(std::unique_ptr<QObject> object)
    : object_(object.release())
{
    thread_.setObjectName(QStringLiteral("ambrel-bus"));
    object_->moveToThread(&thread_);
    // Deleted on its own thread as the thread ends.
    QObject::connect(&thread_, &QThread::finished, object_, &QObject::deleteLater);
    thread_.start();
}

BusThread::~BusThread()
{
    thread_.quit();
    thread_.wait();
}

} // namespace ambrel
