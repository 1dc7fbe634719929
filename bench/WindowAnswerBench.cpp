// WindowAnswerBench --ambrel PATH --db FILE --roots DIR [--step NAME=KEYS]... [--watch S]
//                   [--settle MS] [--frames DIR] [--late]: the real program's main window on an
//                   existing index, as a user drives it with the keyboard, measured on the X
//                   display in use (run it under xvfb-run with a window manager, such as
//                   openbox).
//
// It starts the program in a home of its own (temporary settings, a private session bus) over
// the given index and roots and waits for its main window to answer and settle. Then each step
// presses its keys (xdotool key names separated by spaces, such as "alt+g Down Return") and
// waits until the window's picture has changed and then not changed for the settle time (1500
// ms by default; at most 30 s) while the window answered pings. The keys before a step's last (a
// menu opened and walked to its entry) are pressed 200 ms ahead of it, and the step's times count
// from its last key, the one that asks for the screen. The last step is followed by S seconds of
// watching (default 0) while the analyses the screens started run. For every step it prints
//
//   first-ms    from the step's last key to the first change of the window's picture
//   fill-ms     from the step's last key to the last change of the window's picture before it
//               settled
//   answer-ms   how long the window took to answer a window-manager ping (_NET_WM_PING, which
//               the interface thread answers as it would a click), one ping every 20 ms:
//               median and longest, and how many waited over 100 ms
//   rss-mb      the program's resident memory when the step ended, and its peak so far
//   tree-mb     the resident memory of the program and every process under it (its helpers)
//               summed, when the step ended and its peak so far, read every 250 ms; then the
//               peak of their proportional sums (a library the processes share counted once)
//   ui-ms       how long the program's interface thread ran during the step, and how long it
//               waited, ready to run, for a processor (the kernel's schedstat): a late answer
//               with a long wait was a turn not given, not work of the program's own
//   laid-ms     from the step's last key to the last change of the picture outside the spots
//               that changed more than three times in the step (a spot: 32 pixels of a row
//               read): when the screen's content was laid out, while a spinner or a ticking
//               count may go on. It follows any content change that comes late (a growing
//               progress bar changes each spot once, so it counts), so it is the fill of a
//               screen that shows live progress; fill-ms waits for that progress to end too.
//
// The picture is the content area (right of the sidebar, below the tool bar), one row in eight,
// read every 40 ms, so fill times are good to about that; a screen that animates (a progress
// bar) fills when its animation ends. The program writes to the index it is given: pass a copy.
//
// With --late, every answer over 100 ms is also printed as it comes, on a line of its own:
//
//   late STEP at-ms T answer-ms A sent-mono S ui-ran-ms R ui-waited-ms W
//
// T from the step's last key (from the launch for the launch), S the moment the ping was sent
// in seconds of the system's monotonic clock (CLOCK_MONOTONIC), the clock `perf record -k mono`
// and `perf sched` traces can be given, to find what the program's threads did meanwhile; R how
// long the program's interface thread ran between the ping and its answer, and W how long it
// was ready to run but waited for a processor (the kernel's schedstat). The rest of the answer
// the interface thread slept: blocked inside an event, or the ping had not reached it.
//
// With --frames, every change of the picture is also saved whole, as DIR/STEP-MS.png (MS from
// the step's keys), to see what a screen's fill waited for; reading and saving them slows the
// watch, so answers and fills from such a run are not figures.

#include "bench/DesktopProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <xcb/xcb.h>

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Where the content area starts in the main window: right of the sidebar, below the menu and
// tool bars.
constexpr std::uint16_t contentLeft = 221;
constexpr std::uint16_t contentTop = 100;

using ambrel::bench::take;

// How long a thread has run and how long it has waited, ready to run, for a processor (the
// kernel's /proc/PID/task/TID/schedstat), in ms; zeros when it cannot be read.
struct ThreadTimes {
    double ran = 0;
    double waited = 0;
};
ThreadTimes threadTimes(qint64 pid, qint64 tid)
{
    QFile file(QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(tid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    return {fields.value(0).toDouble() / 1e6, fields.value(1).toDouble() / 1e6};
}

// Pings answered and pictures read, on one connection to the display.
class Watch : public ambrel::bench::DisplayConnection {
public:
    Watch()
    {
        if (!valid())
            return;
        protocols_ = ambrel::bench::internAtom(connection_, "WM_PROTOCOLS");
        ping_ = ambrel::bench::internAtom(connection_, "_NET_WM_PING");
        // The program answers a ping by sending it back to the root window, to the clients
        // that listen for its structure changes.
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        clock_.start();
        timespec monotonic {};
        clock_gettime(CLOCK_MONOTONIC, &monotonic);
        monotonicStart_ = double(monotonic.tv_sec) + double(monotonic.tv_nsec) / 1e9;
    }
    // The process's managed window named `title`, or 0.
    xcb_window_t windowOf(qint64 pid, std::string_view title) const
    {
        for (const xcb_window_t window : ambrel::bench::windowsOf(connection_, root_, pid)) {
            auto name = take(xcb_get_property_reply(connection_,
                xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256),
                nullptr));
            if (name
                && std::string_view(static_cast<const char*>(xcb_get_property_value(name.get())),
                       std::size_t(xcb_get_property_value_length(name.get())))
                    == title)
                return window;
        }
        return 0;
    }

    void setWindow(xcb_window_t window)
    {
        window_ = window;
        lastChange_ = now();
    }

    double now() const { return double(clock_.nsecsElapsed()) / 1e6; }

    // Saves each change of the picture into `folder` as STEP-MS.png, MS from `since`.
    void saveFrames(const QString& folder) { frames_ = folder; }
    void startStep(const QString& step, double since)
    {
        step_ = step;
        stepStart_ = since;
        for (Spot& spot : spots_)
            spot = Spot {};
    }

    // The last change of the picture since the step started, leaving out the spots that kept
    // changing (more than `liveAfter` times): a spinner, a ticking count. None when nothing
    // else changed.
    std::optional<double> lastSettledChange(int liveAfter) const
    {
        std::optional<double> last;
        for (const Spot& spot : spots_) {
            if (spot.changes > 0 && spot.changes <= liveAfter)
                last = std::max(last.value_or(spot.last), spot.last);
        }
        return last;
    }

    // Prints every answer over 100 ms as it comes.
    void printLate() { printLate_ = true; }

    // The program whose interface thread (its main thread) is timed around each ping and
    // between calls of takeAnswers.
    void setProgram(qint64 pid)
    {
        program_ = pid;
        takenThreadTimes_ = threadTimes(program_, program_);
    }

    // How long the interface thread ran and waited for a processor up to the last takeAnswers,
    // since the one before.
    ThreadTimes stepThreadTimes() const { return stepThreadTimes_; }

    // Reads answers, sends the next ping once the last is answered and 20 ms have passed, and
    // reads the picture every 40 ms; for `milliseconds`.
    void run(double milliseconds)
    {
        const double end = now() + milliseconds;
        while (now() < end) {
            pollfd fd {xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&fd, 1, 2);
            while (auto* event = xcb_poll_for_event(connection_)) {
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                    if (message->type == protocols_ && message->data.data32[0] == ping_ && pending_
                        && message->data.data32[1] == stamp_) {
                        answers_.push_back(now() - *pending_);
                        lastAnswer_ = answers_.back();
                        if (printLate_ && answers_.back() > 100)
                            reportLate(*pending_, answers_.back(), threadTimes(program_, program_),
                                pingThreadTimes_);
                        pending_.reset();
                    }
                }
                std::free(event);
            }
            if (pending_ && now() - *pending_ > 100)
                frozen_ = now();
            if (!pending_ && now() - lastPing_ >= 20)
                sendPing();
            if (now() - lastPicture_ >= 40)
                readPicture();
        }
    }

    // Waits, watching, until the picture has not changed for `settle` ms while the window
    // answered (a window that does not answer draws nothing either), and with `changing` until
    // it changed first (at most `limit` ms from now); the time of its last change.
    double runUntilSettled(double settle, double limit, bool changing = false)
    {
        const double start = now();
        while (now() - start < limit
            && ((changing && lastChange_ < start)
                || now() - std::max(lastChange_, frozen_) < settle))
            run(20);
        return lastChange_;
    }

    // Watches until the window answers a ping at once (within 100 ms), at most `limit` ms.
    void runUntilAnswering(double limit)
    {
        const double start = now();
        while (now() - start < limit && (!lastAnswer_ || *lastAnswer_ > 100))
            run(20);
    }

    // The first change of the picture since the last call.
    std::optional<double> takeFirstChange() { return std::exchange(firstChange_, std::nullopt); }

    // The answers since the last call, an unanswered ping counting as long as it has waited.
    std::vector<double> takeAnswers()
    {
        const ThreadTimes times = threadTimes(program_, program_);
        stepThreadTimes_
            = {times.ran - takenThreadTimes_.ran, times.waited - takenThreadTimes_.waited};
        takenThreadTimes_ = times;
        std::vector<double> answers = std::move(answers_);
        answers_.clear();
        if (pending_)
            answers.push_back(now() - *pending_);
        return answers;
    }

private:
    void sendPing()
    {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window_;
        event.type = protocols_;
        event.data.data32[0] = ping_;
        event.data.data32[1] = ++stamp_;
        event.data.data32[2] = window_;
        xcb_send_event(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT,
            reinterpret_cast<const char*>(&event));
        xcb_flush(connection_);
        lastPing_ = now();
        pending_ = lastPing_;
        if (printLate_)
            pingThreadTimes_ = threadTimes(program_, program_);
    }

    void reportLate(double sent, double answer, ThreadTimes now, ThreadTimes then) const
    {
        std::printf("late %s at-ms %.0f answer-ms %.1f sent-mono %.6f ui-ran-ms %.1f "
                    "ui-waited-ms %.1f\n",
            step_.toUtf8().constData(), sent - stepStart_, answer, monotonicStart_ + sent / 1000,
            now.ran - then.ran, now.waited - then.waited);
        std::fflush(stdout);
    }

    void readPicture()
    {
        lastPicture_ = now();
        auto geometry = take(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window_), nullptr));
        if (!geometry)
            return;
        // The content area only (the sidebar's status line and the search field's caret move on
        // their own), one row in every eight: a change of the screen's content spans more, and
        // reading it whole would keep the display server busy.
        if (geometry->width <= contentLeft || geometry->height <= contentTop)
            return;
        const auto width = std::uint16_t(geometry->width - contentLeft);
        std::vector<xcb_get_image_cookie_t> rows;
        for (auto y = contentTop; y < geometry->height; y = std::uint16_t(y + 8))
            rows.push_back(xcb_get_image(
                connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, contentLeft, y, width, 1, ~0u));
        std::size_t hash = 0;
        std::vector<std::string> pixels;
        pixels.reserve(rows.size());
        for (const xcb_get_image_cookie_t& row : rows) {
            auto image = take(xcb_get_image_reply(connection_, row, nullptr));
            if (!image) {
                pixels.emplace_back();
                continue;
            }
            const std::string_view data(
                reinterpret_cast<const char*>(xcb_get_image_data(image.get())),
                std::size_t(xcb_get_image_data_length(image.get())));
            hash = hash * 31 + std::hash<std::string_view> {}(data);
            pixels.emplace_back(data);
        }
        if (hash != picture_) {
            picture_ = hash;
            lastChange_ = lastPicture_;
            if (!firstChange_)
                firstChange_ = lastPicture_;
            countSpotChanges(std::move(pixels));
            if (!frames_.isEmpty())
                saveFrame(width, std::uint16_t(geometry->height - contentTop));
        }
    }

    // Each spot of the picture (a read row's run of spotWidth pixels) that differs from the last
    // picture read: how often it changed in the step, and when last.
    void countSpotChanges(std::vector<std::string> pixels)
    {
        const bool sameShape = pixels.size() == pixels_.size()
            && std::equal(pixels.begin(), pixels.end(), pixels_.begin(),
                [](const std::string& a, const std::string& b) { return a.size() == b.size(); });
        if (!sameShape) {
            spots_.clear();
            spotWidthBytes_ = 0;
            for (const std::string& row : pixels)
                spotWidthBytes_ = std::max(spotWidthBytes_, row.size());
            spotsPerRow_ = (spotWidthBytes_ + spotBytes - 1) / spotBytes;
            spots_.assign(pixels.size() * spotsPerRow_, Spot {});
        }
        for (std::size_t row = 0; row < pixels.size(); ++row) {
            const std::string& now = pixels[row];
            for (std::size_t spot = 0; spot * spotBytes < now.size(); ++spot) {
                const std::size_t length = std::min(spotBytes, now.size() - spot * spotBytes);
                if (sameShape
                    && std::string_view(now).substr(spot * spotBytes, length)
                        == std::string_view(pixels_[row]).substr(spot * spotBytes, length))
                    continue;
                Spot& changed = spots_[row * spotsPerRow_ + spot];
                ++changed.changes;
                changed.last = lastPicture_;
            }
        }
        pixels_ = std::move(pixels);
    }

    void saveFrame(std::uint16_t width, std::uint16_t height)
    {
        auto image = take(xcb_get_image_reply(connection_,
            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, contentLeft, contentTop,
                width, height, ~0u),
            nullptr));
        if (!image || xcb_get_image_data_length(image.get()) < int(width) * height * 4)
            return;
        // A 24-bit screen's pixels are 32-bit words, the layout of RGB32.
        const QImage frame(
            xcb_get_image_data(image.get()), width, height, int(width) * 4, QImage::Format_RGB32);
        frame.save(QStringLiteral("%1/%2-%3.png")
                       .arg(frames_, step_)
                       .arg(qint64(lastPicture_ - stepStart_), 6, 10, QLatin1Char('0')));
    }

    xcb_window_t window_ = 0;
    QString frames_;
    QString step_ = QStringLiteral("launch");
    double stepStart_ = 0;
    xcb_atom_t protocols_ = 0;
    xcb_atom_t ping_ = 0;
    QElapsedTimer clock_;
    double monotonicStart_ = 0; // the clock's start on CLOCK_MONOTONIC, in seconds
    bool printLate_ = false;
    qint64 program_ = 0;
    ThreadTimes pingThreadTimes_; // the interface thread's when the pending ping was sent
    ThreadTimes takenThreadTimes_; // the interface thread's at the last takeAnswers
    ThreadTimes stepThreadTimes_;
    std::uint32_t stamp_ = 0x40000000; // apart from the window manager's own pings
    std::optional<double> pending_;
    std::optional<double> lastAnswer_;
    double lastPing_ = -1e9;
    double lastPicture_ = -1e9;
    double lastChange_ = 0;
    double frozen_ = 0; // the last moment a ping had waited over 100 ms
    std::optional<double> firstChange_; // since the last takeFirstChange
    std::size_t picture_ = 0;
    std::vector<double> answers_;
    // The rows of the last picture read, and its spots of 32 pixels (4 bytes each).
    struct Spot {
        int changes = 0;
        double last = 0;
    };
    static constexpr std::size_t spotBytes = 32 * 4;
    std::vector<std::string> pixels_;
    std::vector<Spot> spots_;
    std::size_t spotWidthBytes_ = 0;
    std::size_t spotsPerRow_ = 0;
};

// VmRSS and VmHWM of a process, in MB.
std::pair<double, double> residentMemory(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    std::pair<double, double> memory {0, 0};
    if (!status.open(QIODevice::ReadOnly))
        return memory;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const auto kilobytes = [&] { return line.simplified().split(' ').value(1).toDouble(); };
        if (line.startsWith("VmRSS:"))
            memory.first = kilobytes() / 1024;
        else if (line.startsWith("VmHWM:"))
            memory.second = kilobytes() / 1024;
    }
    return memory;
}

// A line of /proc/PID/FILE as a number: the first word after `field`'s colon.
double procField(qint64 pid, const char* file, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).simplified().split(' ').value(0).toDouble();
    }
    return 0;
}

// The program a process runs; empty when it is gone.
QString programOf(qint64 pid)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}

// The resident memory of a process and of every process under it, summed, read every 250 ms
// on a thread of its own so that reading /proc never delays an answer to a ping.
class TreeMemory {
public:
    explicit TreeMemory(qint64 root)
        : root_(root)
        , thread_([this](std::stop_token stop) {
            while (!stop.stop_requested()) {
                sample();
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
        })
    {
    }

    // Resident now, its peak, and the peak of the proportional sum.
    std::array<double, 3> read() const
    {
        std::lock_guard lock(mutex_);
        return {now_, peak_, pssPeak_};
    }

private:
    void sample()
    {
        std::multimap<qint64, qint64> children;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (number)
                children.emplace(qint64(procField(pid, "status", "PPid")), pid);
        }
        double rss = 0;
        double pss = 0;
        std::vector<qint64> pending {root_};
        while (!pending.empty()) {
            const qint64 pid = pending.back();
            pending.pop_back();
            rss += procField(pid, "smaps_rollup", "Rss") / 1024;
            pss += procField(pid, "smaps_rollup", "Pss") / 1024;
            const auto [begin, end] = children.equal_range(pid);
            for (auto child = begin; child != end; ++child) {
                // A child still running its parent's program is one being started: spawned
                // with the parent's memory and not yet the helper it becomes, it shows the
                // parent's resident memory a second time.
                if (programOf(child->second) != programOf(pid))
                    pending.push_back(child->second);
            }
        }
        std::lock_guard lock(mutex_);
        now_ = rss;
        peak_ = std::max(peak_, rss);
        pssPeak_ = std::max(pssPeak_, pss);
    }

    qint64 root_;
    mutable std::mutex mutex_;
    double now_ = 0;
    double peak_ = 0;
    double pssPeak_ = 0;
    std::jthread thread_; // last: it ends before the values it writes go
};

// A spot of the picture that changed more often than this in a step shows something live.
constexpr int liveSpotChanges = 3;

void report(const char* step, std::optional<double> first, std::optional<double> fill,
    std::optional<double> laid, Watch& watch, std::pair<double, double> memory,
    const TreeMemory& tree)
{
    std::vector<double> answers = watch.takeAnswers();
    const ThreadTimes ui = watch.stepThreadTimes();
    std::sort(answers.begin(), answers.end());
    const double median = answers.empty() ? 0 : answers[answers.size() / 2];
    const double longest = answers.empty() ? 0 : answers.back();
    const auto late
        = std::count_if(answers.begin(), answers.end(), [](double a) { return a > 100; });
    const auto [treeNow, treePeak, treePssPeak] = tree.read();
    const auto text
        = [](std::optional<double> ms) { return ms ? std::to_string(int(*ms)) : std::string("-"); };
    std::printf("%-12s first-ms %6s fill-ms %6s  answer-ms median %.1f longest %.1f (%zu pings, "
                "%ld over 100)  "
                "rss-mb %.0f peak %.0f  tree-mb %.0f peak %.0f (pss peak %.0f)  ui-ms ran %.0f "
                "waited %.0f  laid-ms %s\n",
        step, text(first).c_str(), text(fill).c_str(), median, longest, answers.size(), long(late),
        memory.first, memory.second, treeNow, treePeak, treePssPeak, ui.ran, ui.waited,
        text(laid).c_str());
    std::fflush(stdout);
}

int usage()
{
    std::fprintf(stderr,
        "usage: WindowAnswerBench --ambrel PATH --db FILE --roots DIR [--step NAME=KEYS]... "
        "[--watch S] [--settle MS] [--frames DIR] [--late]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QString ambrel;
    QString database;
    QString roots;
    std::vector<std::pair<QString, QStringList>> steps;
    double watchSeconds = 0;
    double settle = 1500;
    QString frames;
    bool late = false;
    QStringList arguments = application.arguments();
    // The one option without a value.
    if (arguments.removeAll(QStringLiteral("--late")) > 0)
        late = true;
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        const QString& value = arguments[i + 1];
        if (arguments[i] == "--ambrel")
            ambrel = value;
        else if (arguments[i] == "--db")
            database = value;
        else if (arguments[i] == "--roots")
            roots = value;
        else if (arguments[i] == "--step" && value.contains('='))
            steps.emplace_back(
                value.section('=', 0, 0), value.section('=', 1).split(' ', Qt::SkipEmptyParts));
        else if (arguments[i] == "--watch")
            watchSeconds = value.toDouble();
        else if (arguments[i] == "--settle")
            settle = value.toDouble();
        else if (arguments[i] == "--frames")
            frames = value;
        else
            return usage();
    }
    if (ambrel.isEmpty() || database.isEmpty() || roots.isEmpty() || arguments.size() % 2 == 0)
        return usage();

    Watch watch;
    if (!watch.valid()) {
        std::fprintf(stderr, "WindowAnswerBench: no X display\n");
        return 1;
    }
    ambrel::bench::DesktopProgram app;
    const double launched = watch.now();
    if (!frames.isEmpty() && QDir().mkpath(frames))
        watch.saveFrames(frames);
    if (late)
        watch.printLate();
    watch.startStep(QStringLiteral("launch"), launched);
    if (!app.start(ambrel,
            {"-AmbrelRoots", roots, "-AmbrelDatabase", database, "-AmbrelSkipOnboarding", "YES"}))
        return 1;
    const qint64 pid = app.processId();
    watch.setProgram(pid);
    const auto stop = [&] { app.stop(); };
    const TreeMemory tree(pid);

    xcb_window_t window = 0;
    QElapsedTimer waited;
    waited.start();
    while (!(window = watch.windowOf(pid, "Ambrel")) && waited.elapsed() < 60000)
        QThread::msleep(20);
    if (!window) {
        std::fprintf(stderr, "WindowAnswerBench: the program showed no main window\n");
        stop();
        return 1;
    }
    watch.setWindow(window);
    // Launched once the window answers and its picture has settled.
    watch.runUntilAnswering(120000);
    const double launchFill = watch.runUntilSettled(settle, 30000) - launched;
    const std::optional<double> launchFirst = watch.takeFirstChange();
    const std::optional<double> launchLaid = watch.lastSettledChange(liveSpotChanges);
    report("launch", launchFirst ? std::optional(*launchFirst - launched) : std::nullopt,
        launchFill, launchLaid ? std::optional(*launchLaid - launched) : std::nullopt, watch,
        residentMemory(pid), tree);

    for (const auto& [name, keys] : steps) {
        watch.run(200);
        watch.takeAnswers();
        // The keys before the last (a menu opened and walked) are pressed first; the screen is
        // asked for by the last, and its times count from there.
        const auto press = [&watch](const QStringList& pressed) {
            QProcess xdotool;
            xdotool.start(
                QStringLiteral("xdotool"), QStringList {"key", "--delay", "30"} + pressed);
            while (!xdotool.waitForFinished(5))
                watch.run(10);
        };
        if (keys.size() > 1) {
            press(keys.mid(0, keys.size() - 1));
            watch.run(200);
        }
        watch.takeFirstChange();
        const double pressed = watch.now();
        watch.startStep(name, pressed);
        press(keys.mid(keys.size() - 1));
        const double changed = watch.runUntilSettled(settle, 30000, true);
        const std::optional<double> first = watch.takeFirstChange();
        const std::optional<double> laid = watch.lastSettledChange(liveSpotChanges);
        report(name.toUtf8().constData(), first ? std::optional(*first - pressed) : std::nullopt,
            changed > pressed ? std::optional(changed - pressed) : std::nullopt,
            laid ? std::optional(*laid - pressed) : std::nullopt, watch, residentMemory(pid), tree);
    }
    watch.saveFrames({}); // what the analyses animate afterwards is not a screen's fill
    if (watchSeconds > 0) {
        watch.startStep(QStringLiteral("watching"), watch.now());
        for (double left = watchSeconds; left > 0; left -= 10) {
            watch.run(std::min(left, 10.0) * 1000);
            report("watching", std::nullopt, std::nullopt, std::nullopt, watch, residentMemory(pid),
                tree);
        }
    }
    stop();
    return 0;
}
