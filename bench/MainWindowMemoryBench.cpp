// MainWindowMemoryBench [--files N] [--documents N] [--cards N] [--no-text] [--cache-mb N]: the
// resident memory of the main window over a home of N photos (4,000 by default) with printed
// words on them and N text documents (1,000 by default) while the index reads their text in the
// background, as after a first scan (--no-text leaves the index idle), step by step — the
// window at home; the Images list with the thumbnails of an opened grid's cards; the same after
// the first 2,000 cards' thumbnails were made (--cards: what scrolling the grid through that
// many cards leaves in the thumbnail cache); and the inspector of one photo. Runs offscreen
// unless QT_QPA_PLATFORM says otherwise.
//
// Each step is measured once more files' text was read since the step before, so every figure
// is taken while the reading runs. Prints one line per step, `<step> <resident MB> <files still
// waiting for their text> <files read so far>`, then `peak <MB>` and `text-read <files>`: how
// many files' text was read between the first and the last step. Fails when the reading stood
// still through a step.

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

// The steps' report; with text reading, each step waits until the reading moved on since the
// step before.
struct Steps {
    const AppModel& model;
    bool readText = false;
    std::int64_t waitingAtStart = 0;
    std::int64_t waitingBefore = -1;
    std::int64_t waitingAtFirst = -1;

    std::int64_t waiting() const { return model.textProgress().remaining; }

    bool report(const char* step)
    {
        if (readText && waitingBefore >= 0
            && !waitFor([&] { return waiting() < waitingBefore; }, 300'000)) {
            std::fprintf(stderr, "no file's text was read before the step %s\n", step);
            return false;
        }
        waitingBefore = waiting();
        if (waitingAtFirst < 0)
            waitingAtFirst = waitingBefore;
        std::printf("%s %.1f %lld %lld\n", step, statusMegabytes("VmRSS"),
            static_cast<long long>(waitingBefore),
            static_cast<long long>(readText ? waitingAtStart - waitingBefore : 0));
        std::fflush(stdout);
        return true;
    }
};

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
    int files = 4000;
    int documents = 1000;
    int cards = 2000;
    const QStringList arguments = application.arguments();
    if (const auto at = arguments.indexOf(QStringLiteral("--files")); at >= 0)
        files = arguments.value(at + 1).toInt();
    if (const auto at = arguments.indexOf(QStringLiteral("--cards")); at >= 0)
        cards = arguments.value(at + 1).toInt();
    if (const auto at = arguments.indexOf(QStringLiteral("--documents")); at >= 0)
        documents = arguments.value(at + 1).toInt();
    cards = std::min(cards, files);
    const bool readText = !arguments.contains(QStringLiteral("--no-text"));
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

    bench::PictureLibrary library({files, {1600, 1200}, false, true, documents});
    AppModel& model = *library.model;
    QQuickWindow& window = library.window;
    std::printf("start %.1f\n", statusMegabytes("VmRSS"));

    // The scan finds nothing new; the text of every file is still to be read, and the helpers
    // read it for the rest of the run.
    Steps steps {model, readText};
    if (readText) {
        model.start();
        if (!waitFor([&] { return model.textProgress().remaining > 0; }, 120'000)) {
            std::fprintf(stderr, "text reading did not start\n");
            return 1;
        }
        steps.waitingAtStart = model.textProgress().remaining;
    } else {
        model.reload();
    }
    const std::unique_ptr<QObject> root = bench::showInWindow(
        library.engine, window, "import QtQuick\nimport Ambrel\nContentView {}\n");
    if (!root)
        return 1;
    waitFor([&] { return model.stats().total().count == files + documents; });
    settle(window);
    if (!steps.report("home"))
        return 1;

    model.setDestination(Destination::category(FileCategory::images));
    // The list may stop short of the whole library; the cards scrolled through must be in it.
    if (!waitFor([&] { return static_cast<int>(model.files().size()) >= cards; })) {
        std::fprintf(stderr, "the Images list holds %zu files, fewer than %d cards\n",
            model.files().size(), cards);
        return 1;
    }
    settle(window);
    std::printf("listed %zu\n", model.files().size());
    // A grid's cards at the default side: first the cards of the opened grid (a window's worth
    // with the rows above and below that a grid view keeps ready), then the next ones up to
    // `cards`, as scrolling down through them asks for them.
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
    if (!waitFor([&] { return delivered == opened; })) {
        std::fprintf(stderr, "the opened grid's thumbnails did not come\n");
        return 1;
    }
    settle(window);
    if (!steps.report("grid"))
        return 1;
    requestThumbnails(static_cast<std::size_t>(opened), static_cast<std::size_t>(cards));
    if (!waitFor([&] { return delivered == std::max(cards, opened); })) {
        std::fprintf(stderr, "the scrolled cards' thumbnails did not come\n");
        return 1;
    }
    settle(window);
    if (!steps.report("grid-scrolled"))
        return 1;

    model.setSelection({model.files().front().path});
    model.setShowsInspector(true);
    settle(window);
    waitFor([] { return false; }, 1000);
    if (!steps.report("inspector"))
        return 1;
    std::printf("peak %.1f\n", statusMegabytes("VmHWM"));
    std::printf("text-read %lld\n", static_cast<long long>(steps.waitingAtFirst - steps.waiting()));
    return 0;
}
