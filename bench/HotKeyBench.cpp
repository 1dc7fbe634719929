// HotKeyBench --ambrel PATH --db FILE --roots DIR [--presses N]: how long the global hot key
// takes to bring the quick-search panel up with the keyboard focus, measured on the X display
// in use (run it under xvfb-run with a window manager, such as openbox, that reports the active
// window).
//
// It starts the program in a home of its own (temporary settings, a private session bus) over
// the given index, waits for its main window, then presses Alt+Shift+Space through the XTEST
// extension N times. Each sample runs from the key's release (the hot key acts on release) to
// the moment the window manager reports the panel as the active window, its window viewable;
// the panel is closed with Escape between samples. The first showing, which creates the panel,
// is reported apart from the others.
//
// Prints every sample and the median, in milliseconds.

#include "bench/DesktopProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using ambrel::bench::take;

class Display : public ambrel::bench::DisplayConnection {
public:
    Display()
    {
        if (!valid())
            return;
        activeWindow_ = ambrel::bench::internAtom(connection_, "_NET_ACTIVE_WINDOW");
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    xcb_window_t activeWindow() const
    {
        auto reply = take(xcb_get_property_reply(connection_,
            xcb_get_property(connection_, 0, root_, activeWindow_, XCB_ATOM_WINDOW, 0, 1),
            nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) < 4)
            return 0;
        return *static_cast<xcb_window_t*>(xcb_get_property_value(reply.get()));
    }

    std::string name(xcb_window_t window) const
    {
        auto reply = take(xcb_get_property_reply(connection_,
            xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 256),
            nullptr));
        if (!reply)
            return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    }

    bool viewable(xcb_window_t window) const
    {
        auto reply = take(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr));
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // The managed windows of a process.
    std::vector<xcb_window_t> windowsOf(qint64 pid) const
    {
        return ambrel::bench::windowsOf(connection_, root_, pid);
    }

    // Presses and releases the chord's keys through XTEST.
    void press(const std::vector<xcb_keycode_t>& keys)
    {
        for (xcb_keycode_t key : keys)
            xcb_test_fake_input(connection_, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, root_, 0, 0, 0);
        for (auto key = keys.rbegin(); key != keys.rend(); ++key)
            xcb_test_fake_input(
                connection_, XCB_KEY_RELEASE, *key, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_flush(connection_);
    }

    xcb_keycode_t keycode(xcb_keysym_t keysym) const
    {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        auto map = take(xcb_get_keyboard_mapping_reply(connection_,
            xcb_get_keyboard_mapping(connection_, setup->min_keycode,
                static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1)),
            nullptr));
        if (!map)
            return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        const int perCode = map->keysyms_per_keycode;
        for (int code = setup->min_keycode; code <= setup->max_keycode; ++code) {
            for (int column = 0; column < perCode; ++column) {
                if (syms[(code - setup->min_keycode) * perCode + column] == keysym)
                    return static_cast<xcb_keycode_t>(code);
            }
        }
        return 0;
    }

    // Waits until `done` holds, reading events as they come; false after `timeout` ms.
    template<typename Done> bool waitFor(Done done, int timeout = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > timeout)
                return false;
            pollfd fd {xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&fd, 1, 1);
            while (auto* event = xcb_poll_for_event(connection_))
                std::free(event);
        }
        return true;
    }

private:
    xcb_atom_t activeWindow_ = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int usage()
{
    std::fprintf(stderr, "usage: HotKeyBench --ambrel PATH --db FILE --roots DIR [--presses N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QString ambrel;
    QString database;
    QString roots;
    int presses = 10;
    const QStringList arguments = application.arguments();
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == "--ambrel")
            ambrel = arguments[i + 1];
        else if (arguments[i] == "--db")
            database = arguments[i + 1];
        else if (arguments[i] == "--roots")
            roots = arguments[i + 1];
        else if (arguments[i] == "--presses")
            presses = arguments[i + 1].toInt();
        else
            return usage();
    }
    if (ambrel.isEmpty() || database.isEmpty() || roots.isEmpty() || presses < 1)
        return usage();

    Display display;
    if (!display.valid()) {
        std::fprintf(stderr, "HotKeyBench: no X display\n");
        return 1;
    }
    const std::vector<xcb_keycode_t> hotKey {display.keycode(0xffe9), display.keycode(0xffe1),
        display.keycode(0x20)}; // Alt_L, Shift_L, space
    const std::vector<xcb_keycode_t> escape {display.keycode(0xff1b)};

    ambrel::bench::DesktopProgram app;
    if (!app.start(ambrel,
            {"-AmbrelRoots", roots, "-AmbrelDatabase", database, "-AmbrelSkipOnboarding", "YES"}))
        return 1;
    const qint64 pid = app.processId();
    const auto stop = [&] { app.stop(); };

    if (!display.waitFor([&] { return !display.windowsOf(pid).empty(); }, 60000)) {
        std::fprintf(stderr, "HotKeyBench: the program showed no window\n");
        stop();
        return 1;
    }
    // Let the launch settle (the first scan of the roots, the main window's first frames).
    QThread::msleep(3000);

    const auto panelActive = [&] {
        const xcb_window_t active = display.activeWindow();
        return active != 0 && display.name(active) == "Quick Search" && display.viewable(active);
    };
    std::vector<double> samples;
    double first = 0;
    for (int i = 0; i <= presses; ++i) {
        QElapsedTimer timer;
        display.press(hotKey);
        timer.start();
        if (!display.waitFor(panelActive)) {
            std::fprintf(stderr, "HotKeyBench: the panel did not come up with the focus\n");
            stop();
            return 1;
        }
        const double milliseconds = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (i == 0) {
            first = milliseconds;
            std::printf("first showing (creates the panel): %.2f ms\n", first);
        } else {
            samples.push_back(milliseconds);
            std::printf("press %d: %.2f ms\n", i, milliseconds);
        }
        display.press(escape);
        if (!display.waitFor([&] { return !panelActive(); })) {
            std::fprintf(stderr, "HotKeyBench: Escape did not close the panel\n");
            stop();
            return 1;
        }
        QThread::msleep(300);
    }
    std::printf("median hot key to panel with focus: %.2f ms over %zu presses (first showing "
                "%.2f ms)\n",
        median(samples), samples.size(), first);
    stop();
    return 0;
}
