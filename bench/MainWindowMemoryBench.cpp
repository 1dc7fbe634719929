// MainWindowMemoryBench [--files N] [--cache-mb N]: the resident memory of the main window over a
// library of N photos (2,000 by default), step by step — the window at home; the Images list of
// every photo with the thumbnails of an opened grid's cards; the same after every photo's thumbnail
// was made (what scrolling the grid from top to bottom leaves in the thumbnail cache); and the
// inspector of one photo. Runs offscreen unless QT_QPA_PLATFORM says otherwise.
//
// Prints one line per step, `<step> <resident MB>`, then `peak <MB>`.

#include "app/views/ThumbnailLoader.h"
#include "bench/PictureLibrary.h"
#include "bench/ProcessStatus.h"
#include "bench/WindowShow.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

using namespace ambrel;
using ambrel::bench::statusMegabytes;
using ambrel::bench::waitFor;

namespace {

void report(const char* step)
{
    std::printf("%s %.1f\n", step, statusMegabytes("VmRSS"));
    std::fflush(stdout);
}

void settle(QQuickWindow& window)
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        window.requestUpdate();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    int files = 2000;
    const QStringList arguments = application.arguments();
    if (const auto at = arguments.indexOf(QStringLiteral("--files")); at >= 0)
        files = arguments.value(at + 1).toInt();
    // --cache-mb N: the grid's thumbnails go through a loader with this memory budget instead
    // of the application's, to see what another budget would cost.
    std::unique_ptr<ThumbnailLoader> ownLoader;
    if (const auto at = arguments.indexOf(QStringLiteral("--cache-mb")); at >= 0) {
        ThumbnailLoader::Options options;
        options.byteLimit = std::int64_t(arguments.value(at + 1).toInt()) << 20;
        ownLoader = std::make_unique<ThumbnailLoader>(
            std::make_shared<StandardThumbnailGenerator>(), options);
    }
    ThumbnailLoader& loader = ownLoader ? *ownLoader : ThumbnailLoader::shared();

    bench::PictureLibrary library({files, {1600, 1200}, false});
    AppModel& model = *library.model;
    QQuickWindow& window = library.window;
    report("start");

    model.reload();
    const std::unique_ptr<QObject> root = bench::showInWindow(
        library.engine, window, "import QtQuick\nimport Ambrel\nContentView {}\n");
    if (!root)
        return 1;
    waitFor([&] { return model.stats().total().count == files; });
    settle(window);
    report("home");

    model.setDestination(Destination::category(FileCategory::images));
    if (!waitFor([&] { return static_cast<int>(model.files().size()) == files; }))
        return 1;
    // A grid's cards at the default side: first the cards of the opened grid (a window's worth
    // with the rows above and below that a grid view keeps ready), then every photo's, as
    // scrolling from the top to the bottom asks for them.
    const double side = model.cardSize();
    int delivered = 0;
    QObject context;
    const auto requestThumbnails = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to && i < model.files().size(); ++i) {
            const FileRecord& file = model.files()[i];
            loader.request({file.path, file.modifiedAt, file.contentType}, side,
                window.effectiveDevicePixelRatio(), &context,
                [&delivered](QImage) { ++delivered; });
        }
    };
    const int opened = std::min(files, 72);
    requestThumbnails(0, static_cast<std::size_t>(opened));
    if (!waitFor([&] { return delivered == opened; }))
        return 1;
    settle(window);
    report("grid");
    requestThumbnails(static_cast<std::size_t>(opened), model.files().size());
    if (!waitFor([&] { return delivered == files; }))
        return 1;
    settle(window);
    report("grid-scrolled-to-end");

    model.setSelection({model.files().front().path});
    model.setShowsInspector(true);
    settle(window);
    waitFor([] { return false; }, 1000);
    report("inspector");
    std::printf("peak %.1f\n", statusMegabytes("VmHWM"));
    return 0;
}
