#pragma once
// What the benchmarks that drive the real program on an X display share: a connection, xcb
// replies, atoms, the managed windows of a process, and the program started in a home of its own
// (temporary settings, a private session bus) with the xcb platform.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace ambrel::bench {

template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template<typename T> Reply<T> take(T* reply)
{
    return Reply<T>(reply, &std::free);
}

// A connection to the display in use, with its first screen's root window.
class DisplayConnection {
public:
    DisplayConnection()
        : connection_(xcb_connect(nullptr, nullptr))
    {
        if (valid())
            root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~DisplayConnection() { xcb_disconnect(connection_); }
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    bool valid() const { return !xcb_connection_has_error(connection_); }

protected:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

inline xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    auto reply = take(xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The windows of the window manager's client list that the process owns.
inline std::vector<xcb_window_t> windowsOf(
    xcb_connection_t* connection, xcb_window_t root, qint64 pid)
{
    std::vector<xcb_window_t> windows;
    auto list = take(xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, root, internAtom(connection, "_NET_CLIENT_LIST"),
            XCB_ATOM_WINDOW, 0, 1024),
        nullptr));
    if (!list)
        return windows;
    const xcb_atom_t pidAtom = internAtom(connection, "_NET_WM_PID");
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / 4;
    for (int i = 0; i < count; ++i) {
        auto owner = take(xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, ids[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (owner && xcb_get_property_value_length(owner.get()) == 4
            && *static_cast<const std::uint32_t*>(xcb_get_property_value(owner.get())) == pid)
            windows.push_back(ids[i]);
    }
    return windows;
}

// The program in a home of its own; ended (politely, then not) with its bus when this goes.
class DesktopProgram {
public:
    DesktopProgram() = default;
    DesktopProgram(const DesktopProgram&) = delete;
    DesktopProgram& operator=(const DesktopProgram&) = delete;
    ~DesktopProgram() { stop(); }

    bool start(const QString& program, const QStringList& arguments)
    {
        bus_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        if (!bus_.waitForStarted() || !bus_.waitForReadyRead())
            return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(
            "DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(bus_.readLine()).trimmed());
        environment.insert("HOME", home_.path());
        environment.insert("XDG_CONFIG_HOME", home_.filePath(".config"));
        environment.insert("XDG_DATA_HOME", home_.filePath(".local/share"));
        environment.insert("XDG_STATE_HOME", home_.filePath(".local/state"));
        environment.insert("XDG_CACHE_HOME", home_.filePath(".cache"));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.remove("XDG_SESSION_TYPE");
        environment.remove("WAYLAND_DISPLAY");
        program_.setProcessEnvironment(environment);
        program_.setProcessChannelMode(QProcess::ForwardedChannels);
        program_.start(program, arguments);
        return program_.waitForStarted();
    }

    qint64 processId() const { return program_.processId(); }

    void stop()
    {
        if (program_.state() != QProcess::NotRunning) {
            program_.terminate();
            if (!program_.waitForFinished(30000))
                program_.kill();
            program_.waitForFinished();
        }
        if (bus_.state() != QProcess::NotRunning) {
            bus_.kill();
            bus_.waitForFinished();
        }
    }

private:
    QTemporaryDir home_;
    QProcess bus_;
    QProcess program_;
};

} // namespace ambrel::bench
