#pragma once
// Reports a window's first frame that shows what a benchmark waits for: once `ready` has become
// true on the GUI thread, the next frame synchronised after that is the one; when it has been
// swapped to the screen the process writes "frame" to its standard output and ends at once.
// Works with either render loop: the render thread only reads flags.

#include <QQuickWindow>

#include <atomic>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace ambrel::bench {

class FirstFrame {
public:
    explicit FirstFrame(QQuickWindow& window)
    {
        auto state = state_;
        QObject::connect(
            &window, &QQuickWindow::beforeSynchronizing, &window,
            [state] {
                if (state->ready.load())
                    state->synchronised.store(true);
            },
            Qt::DirectConnection);
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, &window,
            [state] {
                if (!state->synchronised.load())
                    return;
                std::fputs("frame\n", stdout);
                std::fflush(stdout);
                ::_exit(0);
            },
            Qt::DirectConnection);
    }

    // Call on the GUI thread when the window's content is what the frame must show.
    void markReady(QQuickWindow& window)
    {
        state_->ready.store(true);
        window.update();
    }

private:
    struct State {
        std::atomic<bool> ready {false};
        std::atomic<bool> synchronised {false};
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace ambrel::bench
