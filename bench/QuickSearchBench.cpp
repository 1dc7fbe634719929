// QuickSearchBench --db FILE [--keys N] [--words W,W...]: how long a keystroke in the quick-search
// panel takes to show its rows, over an existing index, with the panel's real window and view on
// the display in use (run it under xvfb-run with QT_QPA_PLATFORM=xcb, or offscreen).
//
// Each sample types one character into the panel's field and waits until the search for the
// new text has landed in the model and, when that changed the rows, the window has drawn the
// frame after it. The 60 ms
// debounce is left out: the panel's timers fire at once here. The searches type words of the
// synthetic tree (bench/make-tree), or the given words, one letter at a time into a blank field,
// measuring from the third letter on.
//
// Prints every sample and the medians, in milliseconds: the whole, the store's search within
// it, and the rest (the panel's own work: the key to the field, parsing, handing the search to
// a worker and back, applying the rows and drawing them).

#include "app/model/AppEnvironment.h"
#include "app/model/AppSettings.h"
#include "app/model/quicksearch/QuickSearchModel.h"
#include "app/platform/QuickSearchPanel.h"
#include "app/views/Views.h"
#include "index/store/IndexStore.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace ambrel;

namespace {

// Runs each timer at the next turn of the event loop, whatever its delay.
class ImmediateScheduler : public Scheduler {
public:
    TaskHandle schedule(double, std::function<void()> action) override
    {
        auto task = std::make_shared<Task>();
        QTimer::singleShot(0, qApp, [task, action = std::move(action)] {
            if (task->pending) {
                task->pending = false;
                action();
            }
        });
        return task;
    }
    double continuousNow() const override { return clock_.elapsed() / 1000.0; }

private:
    struct Task : ScheduledTask {
        bool pending = true;
        void cancel() override { pending = false; }
        bool isPending() const override { return pending; }
    };
    QElapsedTimer clock_ = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
};

// Processes events until `done` holds; false after 30 s.
template<typename Done> bool waitFor(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 30'000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void sendKey(QWindow& window, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QGuiApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QGuiApplication::sendEvent(&window, &release);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int usage()
{
    std::fprintf(stderr, "usage: QuickSearchBench --db FILE [--keys N] [--words W,W...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QString database;
    int keys = 10;
    std::vector<std::string> words {"invoice", "holiday", "budget", "report", "faktura"};
    const QStringList arguments = application.arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--db" && i + 1 < arguments.size()) {
            database = arguments[++i];
        } else if (arguments[i] == "--keys" && i + 1 < arguments.size()) {
            keys = arguments[++i].toInt();
        } else if (arguments[i] == "--words" && i + 1 < arguments.size()) {
            words.clear();
            for (const QString& word : arguments[++i].split(',', Qt::SkipEmptyParts))
                words.push_back(word.toLower().toStdString());
        } else {
            return usage();
        }
    }
    const bool lettersOnly = std::all_of(words.begin(), words.end(), [](const std::string& word) {
        return word.size() >= 3
            && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    });
    if (database.isEmpty() || keys < 1 || words.empty() || !lettersOnly)
        return usage();

    auto store = std::make_shared<IndexStore>(database.toStdString());
    // The query of the last refresh read that ended (example searches read with limit 1), and
    // how long it took.
    struct LastSearch {
        std::mutex mutex;
        SearchQuery query;
        double milliseconds = 0;
        int count = 0;
    };
    auto last = std::make_shared<LastSearch>();
    QuickSearchModel::Reads reads = QuickSearchModel::Reads::over(store);
    reads.search = [search = reads.search, last](const SearchQuery& query, int limit) {
        QElapsedTimer read;
        read.start();
        auto files = search(query, limit);
        if (limit == QuickSearchModel::resultLimit) {
            std::lock_guard lock(last->mutex);
            last->query = query;
            last->milliseconds = static_cast<double>(read.nsecsElapsed()) / 1e6;
            ++last->count;
        }
        return files;
    };
    const auto searched = [last](const SearchQuery& query, int after) {
        std::lock_guard lock(last->mutex);
        return last->count > after && last->query == query;
    };
    const auto searchCount = [last] {
        std::lock_guard lock(last->mutex);
        return last->count;
    };

    AppEnvironment environment = AppEnvironment::standard();
    environment.scheduler = std::make_shared<ImmediateScheduler>();
    environment.settings
        = std::make_shared<AppSettings>(QStringList {}, std::make_unique<MemorySettingsStore>());
    QuickSearchModel model(environment, reads);

    Views::prepare();
    QQmlEngine engine;
    Views::setUpEngine(engine);
    QuickSearchPanel panel(engine, &model);
    if (!panel.view())
        return 1;
    std::atomic<int> frames = 0;
    QObject::connect(&panel, &QQuickWindow::frameSwapped, &panel, [&] { ++frames; });
    // Whether applying a search changed what the list shows.
    bool changed = false;
    const auto change = [&] { changed = true; };
    QuickSearchResultList* list = model.resultList();
    QObject::connect(list, &QAbstractItemModel::dataChanged, &panel, change);
    QObject::connect(list, &QAbstractItemModel::rowsInserted, &panel, change);
    QObject::connect(list, &QAbstractItemModel::rowsRemoved, &panel, change);
    QObject::connect(list, &QAbstractItemModel::rowsMoved, &panel, change);
    QObject::connect(list, &QAbstractItemModel::modelReset, &panel, change);
    QObject::connect(&model, &QuickSearchModel::rowsChanged, &panel, change);
    QObject::connect(&model, &QuickSearchModel::selectedIndexChanged, &panel, change);
    model.prepare("");
    panel.show();
    panel.requestActivate();
    if (!waitFor([&] { return frames > 0; })) {
        std::fprintf(stderr, "QuickSearchBench: the panel drew no frame\n");
        return 1;
    }

    std::vector<double> samples;
    std::vector<double> storeSamples;
    QElapsedTimer timer;
    // Waits for the field's search to land, then a little longer.
    const auto pause = [&] {
        waitFor([&] { return model.query().isEmpty() || searched(model.query(), 0); });
        QElapsedTimer paused;
        paused.start();
        waitFor([&] { return paused.elapsed() > 100; });
    };
    for (std::size_t word = 0; static_cast<int>(samples.size()) < keys; ++word) {
        const std::string& letters = words[word % words.size()];
        // A blank field, then the first two letters unmeasured: one letter alone is no search.
        model.fill(std::string());
        pause();
        for (std::size_t letter = 0; letter < letters.size(); ++letter) {
            const QChar character = QChar::fromLatin1(letters[letter]);
            const int key = Qt::Key_A + (character.unicode() - 'a');
            if (letter < 2) {
                sendKey(panel, key, QString(character));
                pause();
                continue;
            }
            const int searchesBefore = searchCount();
            timer.start();
            sendKey(panel, key, QString(character));
            // The search for the new text ended, its files were applied, and a frame followed.
            if (!waitFor([&] {
                    return model.text().size() == letter + 1
                        && searched(model.query(), searchesBefore);
                })) {
                std::fprintf(
                    stderr, "QuickSearchBench: no search for \"%s\"\n", model.text().c_str());
                return 1;
            }
            const int framesBefore = frames;
            changed = false;
            QCoreApplication::processEvents();
            // Rows that changed are on screen with the next frame; the same rows as before are
            // on screen already.
            if (changed && !waitFor([&] { return frames > framesBefore; })) {
                std::fprintf(stderr, "QuickSearchBench: no frame after the rows\n");
                return 1;
            }
            samples.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            {
                std::lock_guard lock(last->mutex);
                storeSamples.push_back(last->milliseconds);
            }
            std::printf("keystroke %zu \"%s\": %.2f ms (store search %.2f ms), %zu rows%s\n",
                samples.size(), model.text().c_str(), samples.back(), storeSamples.back(),
                model.results().size(), changed ? "" : " (unchanged)");
            if (static_cast<int>(samples.size()) == keys)
                break;
        }
    }

    std::vector<double> rest;
    for (std::size_t i = 0; i < samples.size(); ++i)
        rest.push_back(samples[i] - storeSamples[i]);
    std::printf("median keystroke to rows: %.2f ms over %zu keystrokes (%s); of it the store's "
                "search %.2f ms, the panel's own work %.2f ms\n",
        median(samples), samples.size(), qPrintable(QGuiApplication::platformName()),
        median(storeSamples), median(rest));
    return 0;
}
