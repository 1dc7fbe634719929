// Start-up benchmark: the time from launching the application to the first frame of its main
// window with the home screen filled, on an existing index, against the time the smallest Qt
// Quick window (one Window with one Text) takes from launch to its first frame, both launched
// the same way in the same run. Budget: the application's median at most twice the baseline's.
//
//   xvfb-run -a bench/StartupBench --db INDEX --roots FOLDER [--runs N]
//
// INDEX is an index of FOLDER (bench/make-tree, indexed with `ambrel-probe index`); each launch
// of the application gets a fresh copy of it, empty settings and a session bus of the
// benchmark's own, and starts as a user's would: it opens the index, shows the window, loads the
// home screen and starts watching and scanning FOLDER. One launch of each program is made first
// and not counted (it warms the file cache); the runs then alternate.
//
// Each program keeps its own cache folder (XDG_CACHE_HOME) from launch to launch, as a user's
// does: the graphics driver keeps compiled shaders there, so every launch but a program's very
// first finds them. --cold-caches gives every launch an empty cache folder instead: the first
// launch after installing (or after a driver update), where each shader is compiled while the
// first frame waits.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Options {
    QString database;
    QString roots;
    int runs = 5;
    bool coldCaches = false;
};

std::optional<Options> parse(const QStringList& arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); i += 2) {
        if (arguments[i] == "--cold-caches") {
            options.coldCaches = true;
            --i;
        } else if (i + 1 == arguments.size())
            return std::nullopt;
        else if (arguments[i] == "--db")
            options.database = arguments[i + 1];
        else if (arguments[i] == "--roots")
            options.roots = arguments[i + 1];
        else if (arguments[i] == "--runs")
            options.runs = std::max(1, arguments[i + 1].toInt());
        else
            return std::nullopt;
    }
    if (options.database.isEmpty() || options.roots.isEmpty())
        return std::nullopt;
    return options;
}

// Milliseconds from starting the program to its "frame" line; none when it gave none.
std::optional<double> timeToFirstFrame(
    const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    QByteArray output;
    while (!output.contains("frame\n") && process.waitForReadyRead(120000))
        output += process.readAllStandardOutput();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(30000);
    }
    return output.contains("frame\n") ? std::optional(elapsed) : std::nullopt;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const auto options = parse(application.arguments());
    if (!options) {
        std::fprintf(
            stderr, "usage: StartupBench --db INDEX --roots FOLDER [--runs N] [--cold-caches]\n");
        return 2;
    }
    const QString folder = QCoreApplication::applicationDirPath() + "/startup/";
    const QString probe = folder + "ambrel-startup-probe";
    const QString minimal = folder + "ambrel-minimal-window";

    QProcess bus;
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    if (!bus.waitForStarted(30000) || !bus.waitForReadyRead(30000)) {
        std::fprintf(stderr, "StartupBench: dbus-daemon did not start\n");
        return 1;
    }
    const QString busAddress = QString::fromUtf8(bus.readLine()).trimmed();

    const QTemporaryDir minimalCaches;
    const QTemporaryDir applicationCaches;
    auto launch = [&](bool application) -> std::optional<double> {
        QTemporaryDir session;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            environment.insert(name, session.filePath(name));
        environment.insert("XDG_CACHE_HOME",
            options->coldCaches ? session.filePath("XDG_CACHE_HOME")
                : application   ? applicationCaches.path()
                                : minimalCaches.path());
        environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
        if (!application)
            return timeToFirstFrame(minimal, {}, environment);
        const QString copy = session.filePath("index.sqlite");
        if (!QFile::copy(options->database, copy))
            return std::nullopt;
        return timeToFirstFrame(probe,
            {"-AmbrelRoots", options->roots, "-AmbrelDatabase", copy, "-AmbrelSkipOnboarding",
                "YES"},
            environment);
    };

    launch(false);
    launch(true);
    std::vector<double> baseline;
    std::vector<double> app;
    for (int run = 0; run < options->runs; ++run) {
        const auto minimalTime = launch(false);
        const auto appTime = launch(true);
        if (!minimalTime || !appTime) {
            std::fprintf(stderr, "StartupBench: a launch showed no frame (is there a display?)\n");
            bus.kill();
            bus.waitForFinished(30000);
            return 1;
        }
        baseline.push_back(*minimalTime);
        app.push_back(*appTime);
    }
    bus.kill();
    bus.waitForFinished(30000);

    const double ratio = median(app) / median(baseline);
    std::printf("caches: %s\n", options->coldCaches ? "cold (empty for every launch)" : "kept");
    std::printf(
        "minimal-window-first-frame %.1f ms (median of %d)\n", median(baseline), options->runs);
    std::printf("ambrel-home-first-frame %.1f ms (median of %d)\n", median(app), options->runs);
    std::printf("ratio %.2f (budget 2.00): %s\n", ratio, ratio <= 2.0 ? "met" : "MISSED");
    return 0;
}
