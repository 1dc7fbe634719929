// GridScrollBench [--files N] [--step PX]: how smoothly the file grid scrolls. Over a generated
// library of N small pictures (2,000 by default; JPEGs and PNGs) indexed by the real indexer,
// the browser's grid is shown at 1180 × 820 and scrolled from the top to the bottom by PX points
// per frame (60 by default), the next step given as soon as a frame is on screen, while the
// cards' thumbnails load. Every interval between two frames is one frame of the interface
// thread: whatever it did in between (cards made, thumbnails handed over, layout, drawing)
// counts. The same scroll is then run again with every thumbnail already made, as the baseline
// of the same run.
//
// Prints, per pass, `<pass> frames <n> median <ms> p99 <ms> longest <ms> thumbnails <n>`, then
// `ratio p99 <cold/warm> longest <cold/warm>`. Runs offscreen unless QT_QPA_PLATFORM says
// otherwise (for instance under xvfb-run with QT_QPA_PLATFORM=xcb).

#include "bench/PictureLibrary.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace ambrel;
using ambrel::bench::waitFor;

namespace {

struct Pass {
    std::vector<double> frames; // milliseconds between two frames on screen
    double at(double quantile) const
    {
        if (frames.empty())
            return 0;
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        const auto index = static_cast<std::size_t>(quantile * double(sorted.size() - 1) + 0.5);
        return sorted[std::min(index, sorted.size() - 1)];
    }
    double longest() const
    {
        return frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
    }
};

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

// Scrolls the grid from the top to the bottom, one step per frame; the intervals between frames.
Pass scroll(QQuickWindow& window, QQuickItem* grid, double step, int* thumbnailsSeen)
{
    Pass pass;
    grid->setProperty("contentY", grid->property("originY").toDouble());
    waitFor([] { return false; }, 300);
    QElapsedTimer clock;
    clock.start();
    qint64 last = -1;
    bool swapped = false;
    const auto connection = QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&] {
            const qint64 now = clock.nsecsElapsed();
            if (last >= 0)
                pass.frames.push_back(double(now - last) / 1e6);
            last = now;
            swapped = true;
        },
        Qt::DirectConnection);
    int seen = 0;
    for (;;) {
        const double top = grid->property("contentY").toDouble();
        const double bottom = grid->property("originY").toDouble()
            + grid->property("contentHeight").toDouble() - grid->height()
            + grid->property("bottomMargin").toDouble();
        if (top >= bottom - 0.5)
            break;
        grid->setProperty("contentY", std::min(top + step, bottom));
        swapped = false;
        window.requestUpdate();
        if (!waitFor([&] { return swapped; }, 30'000))
            break;
    }
    // Not counted inside the loop: walking the cards there would be part of the frames.
    seen = countLoaded(grid);
    QObject::disconnect(connection);
    *thumbnailsSeen = seen;
    return pass;
}

void print(const char* name, const Pass& pass, int thumbnails)
{
    std::printf("%s frames %zu median %.2f p99 %.2f longest %.2f thumbnails-shown-at-end %d\n",
        name, pass.frames.size(), pass.at(0.5), pass.at(0.99), pass.longest(), thumbnails);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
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
    int thumbnails = 0;
    const Pass cold = scroll(window, grid, step, &thumbnails);
    print("loading", cold, thumbnails);
    const Pass warm = scroll(window, grid, step, &thumbnails);
    print("cached", warm, thumbnails);
    std::printf("ratio p99 %.2f longest %.2f\n",
        warm.at(0.99) > 0 ? cold.at(0.99) / warm.at(0.99) : 0,
        warm.longest() > 0 ? cold.longest() / warm.longest() : 0);
    return 0;
}
