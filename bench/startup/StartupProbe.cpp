// The application side of the start-up benchmark: ambrel's own start (AmbrelApp with its
// arguments), ending at the first frame of the main window that shows the home screen filled,
// that is after the model's first load has put files on the home shelves (see FirstFrame.h).

#include "bench/startup/FirstFrame.h"

#include "app/AmbrelApp.h"
#include "app/AppDelegate.h"
#include "app/model/AppModel.h"

#include <memory>

int main(int argc, char** argv)
{
    std::unique_ptr<ambrel::bench::FirstFrame> frame;
    return ambrel::runAmbrel(argc, argv, [&frame](ambrel::AppDelegate& delegate) {
        QQuickWindow* window = delegate.mainWindow();
        ambrel::AppModel* model = delegate.model();
        if (!window || !model)
            ::_exit(1);
        frame = std::make_unique<ambrel::bench::FirstFrame>(*window);
        auto filled = [model] { return !model->home().recents.empty(); };
        auto check = [&frame, window, filled] {
            if (filled())
                frame->markReady(*window);
        };
        QObject::connect(model, &ambrel::AppModel::homeChanged, window, check);
        check();
    });
}
