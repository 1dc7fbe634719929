#pragma once
// Brings results of work done on other threads back to the main thread, and drops them once the
// object they belong to is gone. The owner calls end() first thing in its destructor; a call
// posted before that and not yet delivered is discarded with the owner's pending events.

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

namespace ambrel {

class MainThreadHandoff {
public:
    explicit MainThreadHandoff(QObject* receiver)
        : receiver_(receiver)
    {
    }

    // Any thread. Runs `call` on the receiver's thread, unless end() ran first.
    void post(std::function<void()> call)
    {
        std::lock_guard lock(mutex_);
        if (receiver_ != nullptr)
            QMetaObject::invokeMethod(receiver_, std::move(call), Qt::QueuedConnection);
    }

    // Receiver's thread: nothing is posted from now on.
    void end()
    {
        std::lock_guard lock(mutex_);
        receiver_ = nullptr;
    }

private:
    std::mutex mutex_;
    QObject* receiver_;
};

} // namespace ambrel
