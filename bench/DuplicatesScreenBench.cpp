// DuplicatesScreenBench --db INDEX --home HOME: the duplicates screen of the main window on an
// existing index (for instance one that `ambrel-probe index` wrote of a `make-tree` home), as a
// user meets it. The window (1180 × 820) opens at home, then shows Duplicates, which starts the
// identical-file and look-alike search; the benchmark measures
//
//   search-ms         from showing Duplicates to the report landing in the model
//   first-rows-ms     from the report landing to its first group rows drawn in a frame
//   answer-ms         while the search runs and the screen fills, how long an event posted
//                     every 20 ms waits for the interface thread (what a click would wait):
//                     median, 99th percentile and longest
//   end-ms            from asking the list for its end to the last group's row drawn
//   keep-click-ms     from a click on another copy of a group to its badge reading Keep
//   home-click-ms     from a click on Home in the sidebar to the home screen drawn
//   rss-mb            resident memory with the screen filled, and the peak
//
// with the number of groups, of group rows and of copy cards made. The search writes the digests
// it computes into the index: pass a copy. Runs offscreen unless QT_QPA_PLATFORM says otherwise.

#include "app/model/AppEnvironment.h"
#include "app/model/AppModel.h"
#include "app/platform/FileActions.h"
#include "app/views/Theme.h"
#include "app/views/Views.h"
#include "bench/ProcessStatus.h"
#include "bench/WindowShow.h"
#include "index/store/IndexStore.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

using namespace ambrel;
using ambrel::bench::statusMegabytes;

namespace {

QElapsedTimer clock_;

double now()
{
    return double(clock_.nsecsElapsed()) / 1e6;
}

template<typename Done> bool waitFor(Done done, int timeout = 600'000)
{
    const double start = now();
    while (!done()) {
        if (now() - start > timeout)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Posts an event every 20 ms and records how long each waited for the interface thread.
class AnswerProbe : public QObject {
public:
    AnswerProbe()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            if (!waiting_) {
                waiting_ = true;
                posted_ = now();
                QCoreApplication::postEvent(this, new QEvent(QEvent::User));
            }
        });
    }
    void start() { timer_.start(); }
    void stop() { timer_.stop(); }
    std::vector<double> waits;
    double longest = 0;
    double longestAt = 0; // when the longest wait began

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        waits.push_back(now() - posted_);
        if (waits.back() > longest) {
            longest = waits.back();
            longestAt = posted_;
        }
        waiting_ = false;
        return true;
    }

private:
    QTimer timer_;
    bool waiting_ = false;
    double posted_ = 0;
};

double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(q * double(values.size() - 1) + 0.5))];
}

void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& found)
{
    if (item->objectName() == name)
        found << item;
    for (QQuickItem* child : item->childItems())
        collect(child, name, found);
}

QList<QQuickItem*> items(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> found;
    collect(root, name, found);
    return found;
}

// The items of a name that are visible and inside the window.
QList<QQuickItem*> onScreen(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> shown;
    const QRectF window(QPointF(0, 0), root->window()->size());
    for (QQuickItem* item : items(root, name)) {
        bool visible = item->isVisible();
        for (QQuickItem* up = item->parentItem(); visible && up; up = up->parentItem())
            visible = up->isVisible();
        if (visible && item->mapRectToScene(item->boundingRect()).intersects(window))
            shown << item;
    }
    return shown;
}

// Clicks the middle of an item with the left button.
void click(QQuickWindow& window, QQuickItem* item)
{
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
}

// Frames drawn so far, and when an action started: a frame drawn after the start and after the
// action's effect shows the effect.
struct Mark {
    double at;
    int frames;
};

// Waits for `done`, then for a frame drawn after it; the milliseconds from the mark. The effect
// of a click is in place when the click returns, so a frame drawn since then showed it; without
// one, the next frame is asked for.
template<typename Done>
double untilDrawn(QQuickWindow& window, Mark mark, Done done, std::atomic<int>& frames)
{
    if (!waitFor(done, 30'000))
        return -1;
    if (frames.load() > mark.frames)
        return now() - mark.at;
    const int seen = frames.load();
    window.requestUpdate();
    if (!waitFor([&] { return frames.load() > seen; }, 10'000))
        return -1;
    return now() - mark.at;
}

} // namespace

int main(int argc, char** argv)
{
    bench::runOffscreenUnlessAsked();
    QGuiApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList arguments = application.arguments();
    const auto option = [&](const char* name) {
        const auto at = arguments.indexOf(QLatin1String(name));
        return at >= 0 ? arguments.value(at + 1) : QString();
    };
    const QString database = option("--db");
    const QString home = option("--home");
    if (database.isEmpty() || home.isEmpty()) {
        std::fprintf(stderr, "usage: DuplicatesScreenBench --db INDEX --home HOME\n");
        return 2;
    }
    clock_.start();

    auto store = std::make_shared<IndexStore>(database.toStdString());
    const IndexConfiguration configuration({home.toStdString()},
        IndexConfiguration::defaultExcludedFolderNames(), (home + "/Downloads").toStdString());
    auto model = std::make_unique<AppModel>(
        store, configuration, false, AppEnvironment::standard({"-AmbrelSkipOnboarding", "YES"}));
    FileActions fileActions;
    Views::prepare();
    Views::setServices({model.get(), &fileActions});
    QQmlEngine engine;
    Views::setUpEngine(engine);
    QQuickWindow window;
    window.resize(1180, 820);
    Theme::instance()->follow(&window);
    std::atomic<int> frames = 0;
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [&] { ++frames; }, Qt::DirectConnection);

    const std::unique_ptr<QObject> root
        = bench::showInWindow(engine, window, "import QtQuick\nimport Ambrel\nContentView {}\n");
    auto* content = qobject_cast<QQuickItem*>(root.get());
    if (!content)
        return 1;
    // The scan has ended: the index is ready, as after the application's own scan.
    model->handleIndexerEvent(Indexer::Event::scanFinished(0, 0));
    waitFor([&] { return model->stats().total().count > 0; }, 60'000);
    waitFor([] { return false; }, 1000);
    std::printf("home rss-mb %.1f\n", statusMegabytes("VmRSS"));

    // Duplicates, with the probe of waits running until the screen has filled.
    AnswerProbe probe;
    probe.start();
    const double shown = now();
    double landed = -1;
    int framesAtLanding = 0;
    QObject::connect(model.get(), &AppModel::tidyChanged, [&] {
        if (landed < 0 && model->tidy().duplicates) {
            landed = now();
            framesAtLanding = frames.load();
        }
    });
    model->setDestination(Destination::tidy().back());
    if (!waitFor([&] { return landed >= 0; })) {
        std::fprintf(stderr, "the search did not land\n");
        return 1;
    }
    const double firstRows = untilDrawn(
        window, {landed, framesAtLanding}, [&] { return !onScreen(content, "groupRow").isEmpty(); },
        frames);
    // The screen as it stands a second later; the probe keeps running meanwhile.
    waitFor([] { return false; }, 1000);
    probe.stop();
    const auto& report = *model->tidy().duplicates;
    std::printf(
        "groups identical %zu look-alike %zu\n", report.identical.size(), report.lookAlikes.size());
    std::printf("search-ms %.0f\n", landed - shown);
    std::printf("first-rows-ms %.1f\n", firstRows);
    std::printf("answer-ms median %.1f p99 %.1f longest %.1f (%zu events)\n",
        quantile(probe.waits, 0.5), quantile(probe.waits, 0.99), quantile(probe.waits, 1.0),
        probe.waits.size());
    std::printf("longest wait began %.0f ms after the report landed\n", probe.longestAt - landed);
    std::printf("made rows %lld cards %lld\n",
        static_cast<long long>(items(content, "groupRow").size()),
        static_cast<long long>(items(content, "copyCard").size()));
    std::printf("filled rss-mb %.1f\n", statusMegabytes("VmRSS"));

    // Clicks on the copies of the first group on screen, each keeping another copy, until a
    // frame shows it.
    QList<QQuickItem*> rows = onScreen(content, "groupRow");
    if (!rows.isEmpty()) {
        QList<QQuickItem*> cards = onScreen(rows.first(), "copyCard");
        std::vector<double> wall;
        for (int round = 0; round < 10 && cards.size() > 1; ++round) {
            QQuickItem* other = nullptr;
            for (QQuickItem* card : cards) {
                if (!other && !card->property("isKept").toBool())
                    other = card;
            }
            const Mark mark {now(), frames.load()};
            click(window, other);
            wall.push_back(untilDrawn(
                window, mark, [&] { return other->property("isKept").toBool(); }, frames));
        }
        std::printf("keep-click-ms median %.1f longest %.1f (%zu clicks)\n", quantile(wall, 0.5),
            quantile(wall, 1.0), wall.size());
    }

    // The end of the list.
    if (QQuickItem* list = content->findChild<QQuickItem*>(QStringLiteral("duplicateGroups"))) {
        const QString lastId = QString::fromStdString(
            report.lookAlikes.empty() ? report.identical.back().id : report.lookAlikes.back().id);
        const Mark mark {now(), frames.load()};
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        std::printf("end-ms %.1f\n",
            untilDrawn(
                window, mark,
                [&] {
                    for (QQuickItem* row : onScreen(content, "groupRow")) {
                        if (row->property("groupId").toString() == lastId)
                            return true;
                    }
                    return false;
                },
                frames));
        std::printf("made after the end rows %lld cards %lld\n",
            static_cast<long long>(items(content, "groupRow").size()),
            static_cast<long long>(items(content, "copyCard").size()));
    }
    waitFor([] { return false; }, 500);
    std::printf("scrolled rss-mb %.1f\n", statusMegabytes("VmRSS"));

    // Home in the sidebar.
    for (QQuickItem* row : onScreen(content, "sidebarRow")) {
        QQuickItem* title = nullptr;
        for (QQuickItem* each : items(row, "sidebarRowTitle"))
            title = each;
        if (title && title->property("text").toString() == QLatin1String("Home")) {
            const Mark mark {now(), frames.load()};
            click(window, row);
            std::printf("home-click-ms %.1f\n",
                untilDrawn(
                    window, mark, [&] { return model->destination() == Destination(); }, frames));
            break;
        }
    }
    std::printf("peak rss-mb %.1f\n", statusMegabytes("VmHWM"));
    return 0;
}
