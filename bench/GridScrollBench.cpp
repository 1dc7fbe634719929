// GridScrollBench [--files N] [--step PX]: how smoothly the file grid scrolls. Over a generated
// library of N small pictures (2,000 by default; JPEGs and PNGs) indexed by the real indexer,
// the browser's grid is shown at 1180 × 820 and scrolled from the top to the bottom by PX points
// per frame at 60 frames a second (60 by default), while the cards' thumbnails load. Each frame
// of the interface thread is timed from the scroll step to the frame on screen (the cards made
// for the rows coming into view, layout, drawing); the interval from one frame's start to the
// next shows whether what the thread did in between (thumbnails handed over) overran the 16.7
// ms. The same scroll is then run again with every thumbnail already made, as the baseline of
// the same run.
//
// Prints, per pass, the number of frames, the median, 99th percentile and longest frame, the
// 99th percentile and longest interval and the thumbnails shown at the end, then the ratios of
// the loading pass to the cached one. Runs offscreen unless QT_QPA_PLATFORM says
// otherwise (for instance under xvfb-run with QT_QPA_PLATFORM=xcb).

#include "bench/PictureLibrary.h"
#include "bench/WindowShow.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using namespace ambrel;
using ambrel::bench::waitFor;

namespace {

// Milliseconds, in the order measured.
struct Samples {
    std::vector<double> values;
    double at(double quantile) const
    {
        if (values.empty())
            return 0;
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const auto index = static_cast<std::size_t>(quantile * double(sorted.size() - 1) + 0.5);
        return sorted[std::min(index, sorted.size() - 1)];
    }
    double longest() const
    {
        return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    }
};

struct Pass {
    // From a scroll step to its frame on screen: the cards made for the rows that came into
    // view, the layout and the drawing.
    Samples frames;
    // The part of it on the interface thread (the same with the single-threaded software
    // renderer; without the drawing where a render thread draws).
    Samples guiThread;
    // The processor time the interface thread spent on the frame: the frame's own cost, whatever
    // else the machine is running at the same time.
    Samples guiThreadCpu;
    // From one frame's start to the next one's at 60 frames a second: longer than 16.7 ms when
    // what the interface thread did between frames (thumbnails handed over) overran.
    Samples intervals;
    int thumbnails = 0; // cards showing their picture at the end
};

double threadCpuMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

int countLoaded(QQuickItem* root)
{
    int loaded = 0;
    if (root->objectName() == QLatin1String("thumbnailImage")
        && root->property("hasImage").toBool())
        ++loaded;
    for (QQuickItem* child : root->childItems())
        loaded += countLoaded(child);
    return loaded;
}

// Scrolls the grid from the top to the bottom by `step` points a frame, 60 frames a second.
Pass scroll(QQuickWindow& window, QQuickItem* grid, double step)
{
    Pass pass;
    grid->setProperty("contentY", grid->property("originY").toDouble());
    waitFor([] { return false; }, 300);
    // Set on the render thread where there is one.
    std::atomic<bool> swapped = false;
    const auto connection = QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [&] { swapped = true; },
        Qt::DirectConnection);
    constexpr qint64 frameNanoseconds = 1'000'000'000 / 60;
    QElapsedTimer clock;
    clock.start();
    qint64 previousStart = -1;
    for (;;) {
        const double top = grid->property("contentY").toDouble();
        const double bottom = grid->property("originY").toDouble()
            + grid->property("contentHeight").toDouble() - grid->height()
            + grid->property("bottomMargin").toDouble();
        if (top >= bottom - 0.5)
            break;
        const qint64 start = clock.nsecsElapsed();
        const double cpuStart = threadCpuMilliseconds();
        if (previousStart >= 0)
            pass.intervals.values.push_back(double(start - previousStart) / 1e6);
        previousStart = start;
        swapped = false;
        grid->setProperty("contentY", std::min(top + step, bottom));
        QEvent update(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&window, &update);
        pass.guiThread.values.push_back(double(clock.nsecsElapsed() - start) / 1e6);
        if (!swapped && !waitFor([&] { return swapped.load(); }, 30'000))
            break;
        pass.frames.values.push_back(double(clock.nsecsElapsed() - start) / 1e6);
        pass.guiThreadCpu.values.push_back(threadCpuMilliseconds() - cpuStart);
        // The rest of the frame's time goes to what else waits (thumbnails that arrived), with
        // at least one pass of the event loop.
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        while (clock.nsecsElapsed() - start < frameNanoseconds);
    }
    QObject::disconnect(connection);
    // Not counted inside the loop: walking the cards there would be part of the frames.
    pass.thumbnails = countLoaded(grid);
    return pass;
}

void print(const char* name, const Pass& pass)
{
    std::printf("%s frames %zu | frame-ms median %.2f p99 %.2f longest %.2f | gui-thread-ms "
                "median %.2f p99 %.2f longest %.2f | gui-thread-cpu-ms median %.2f p99 %.2f "
                "longest %.2f | interval-ms p99 %.2f longest %.2f | thumbnails-shown-at-end %d\n",
        name, pass.frames.values.size(), pass.frames.at(0.5), pass.frames.at(0.99),
        pass.frames.longest(), pass.guiThread.at(0.5), pass.guiThread.at(0.99),
        pass.guiThread.longest(), pass.guiThreadCpu.at(0.5), pass.guiThreadCpu.at(0.99),
        pass.guiThreadCpu.longest(), pass.intervals.at(0.99), pass.intervals.longest(),
        pass.thumbnails);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    bench::runOffscreenUnlessAsked();
    QGuiApplication application(argc, argv);
    int files = 2000;
    double step = 60;
    const QStringList arguments = application.arguments();
    if (const auto at = arguments.indexOf(QStringLiteral("--files")); at >= 0)
        files = arguments.value(at + 1).toInt();
    if (const auto at = arguments.indexOf(QStringLiteral("--step")); at >= 0)
        step = arguments.value(at + 1).toDouble();

    bench::PictureLibrary library({files, {640, 480}, true});
    AppModel& model = *library.model;
    QQuickWindow& window = library.window;

    model.setDestination(Destination::category(FileCategory::images));
    model.reload();
    if (!waitFor([&] { return static_cast<int>(model.files().size()) == files; })) {
        std::fprintf(stderr, "the list did not load %d files\n", files);
        return 1;
    }
    QQmlComponent component(&library.engine);
    component.setData(
        "import QtQuick\nimport Ambrel\nFileBrowserView { title: \"Images\" }\n", QUrl());
    std::unique_ptr<QObject> root(component.create());
    auto* browser = qobject_cast<QQuickItem*>(root.get());
    if (!browser) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    browser->setParentItem(window.contentItem());
    browser->setSize(window.size());
    window.show();
    waitFor([] { return false; }, 500);
    QQuickItem* grid = browser->findChild<QQuickItem*>(QStringLiteral("fileGrid"));
    if (!grid) {
        std::fprintf(stderr, "no grid\n");
        return 1;
    }
    const Pass cold = scroll(window, grid, step);
    print("loading", cold);
    const Pass warm = scroll(window, grid, step);
    print("cached", warm);
    std::printf("ratio loading/cached frame p99 %.2f longest %.2f\n",
        warm.frames.at(0.99) > 0 ? cold.frames.at(0.99) / warm.frames.at(0.99) : 0,
        warm.frames.longest() > 0 ? cold.frames.longest() / warm.frames.longest() : 0);
    return 0;
}
