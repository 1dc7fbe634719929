#pragma once
// AppSession: the real ambrel binary in a desktop session of its own, for end-to-end tests on an
// X display with a window manager (scripts/test runs them inside xvfb-run with openbox).
//
//   void init() { if (!AppSession::displayAvailable()) QSKIP("needs an X display"); }
//   AppSession session;
//   QVERIFY(session.ready());                             // its bus runs
//   session.writeFile("tree/Documents/report.txt", "quarterly report");
//   QProcess& app = session.launch({"-AmbrelRoots", session.path("tree"),
//       "-AmbrelDatabase", session.path("index.sqlite"), "-AmbrelSkipOnboarding", "YES"});
//   const QString window = session.waitForWindow(app, "Ambrel");
//   QVERIFY(session.waitForIndexed(session.path("index.sqlite"), 1));
//   AppSession::pressIn(window, "ctrl+comma", [&] { return ...; });   // xdotool key names
//   session.screenshot("settings");                       //
//   <build>/screenshots/<Test>-settings.png QCOMPARE(session.run({"--toggle-quick-search"}), 0); //
//   a later launch, to its end
//
// The session has its own home, XDG config, data, state, cache and runtime folders (so stored
// settings, the default index and the Trash start empty) and its own session bus (a dbus-daemon
// of the session), so the single-instance name and the hot key's portal are the session's.
// Everything the session started is ended when it goes: programs first (politely, then not),
// then the bus. Programs run on the X display with the xcb platform, without leak checks.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <csignal>
#include <list>
#include <memory>

namespace ambrel::test {

class AppSession {
public:
    AppSession()
    {
        for (const char* folder : {"home", "config", "data", "state", "cache", "runtime"})
            QDir().mkpath(path(QString::fromLatin1(folder)));
        QFile::setPermissions(path("runtime"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!displayAvailable())
            return;
        bus_.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address")});
        if (bus_.waitForStarted(30000) && bus_.waitForReadyRead(30000))
            busAddress_ = QString::fromUtf8(bus_.readLine()).trimmed();
    }

    ~AppSession()
    {
        for (auto& process : processes_) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(30000)) {
                process->kill();
                process->waitForFinished(30000);
            }
        }
        if (bus_.state() != QProcess::NotRunning) {
            bus_.kill();
            bus_.waitForFinished(30000);
        }
    }

    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    static bool displayAvailable() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }
    bool ready() const { return displayAvailable() && !busAddress_.isEmpty(); }

    // A path inside the session's folder.
    QString path(const QString& relative) const { return root_.filePath(relative); }
    QString home() const { return path("home"); }
    QString configHome() const { return path("config"); }
    QString dataHome() const { return path("data"); }
    QString busAddress() const { return busAddress_; }

    void writeFile(const QString& relative, const QByteArray& content)
    {
        QFileInfo info(path(relative));
        QDir().mkpath(info.absolutePath());
        QFile file(info.absoluteFilePath());
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }

    // The stored settings of Ambrel in this session (read afresh on every call).
    QVariant storedSetting(const QString& key) const
    {
        QSettings settings(configHome() + "/Ambrel/Ambrel.conf", QSettings::IniFormat);
        return settings.value(key);
    }
    void storeSetting(const QString& key, const QVariant& value)
    {
        QSettings settings(configHome() + "/Ambrel/Ambrel.conf", QSettings::IniFormat);
        settings.setValue(key, value);
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home());
        environment.insert("XDG_CONFIG_HOME", configHome());
        environment.insert("XDG_DATA_HOME", dataHome());
        environment.insert("XDG_STATE_HOME", path("state"));
        environment.insert("XDG_CACHE_HOME", path("cache"));
        environment.insert("XDG_RUNTIME_DIR", path("runtime"));
        environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress_);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1");
        environment.remove("XDG_SESSION_TYPE");
        environment.remove("WAYLAND_DISPLAY");
        return environment;
    }

    // Starts ambrel; the session keeps the process and ends it when it goes.
    QProcess& launch(const QStringList& arguments)
    {
        auto& process = processes_.emplace_back(std::make_unique<QProcess>());
        process->setProcessEnvironment(environment());
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QStringLiteral(AMBREL_BINARY), arguments);
        process->waitForStarted(30000);
        return *process;
    }

    // Runs ambrel to its end, as a later launch; its exit code, -1 when it did not end in time.
    int run(const QStringList& arguments, int timeoutMs = 60000)
    {
        QProcess& process = launch(arguments);
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Runs xdotool; its output, trimmed; empty when it failed.
    static QString xdotool(const QStringList& arguments)
    {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), arguments);
        if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
            return {};
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    // The visible windows of a process whose title matches `title` (a regular expression).
    static QStringList visibleWindows(const QProcess& process, const QString& title = ".*")
    {
        const QString found = xdotool({"search", "--all", "--onlyvisible", "--pid",
            QString::number(process.processId()), "--name", title});
        return found.isEmpty() ? QStringList() : found.split('\n');
    }

    // Waits for a visible window of the process titled exactly `title`; its id, or empty.
    QString waitForWindow(const QProcess& process, const QString& title, int timeoutMs = 60000)
    {
        QString window;
        (void)QTest::qWaitFor(
            [&] {
                const QStringList windows
                    = visibleWindows(process, '^' + QRegularExpression::escape(title) + '$');
                window = windows.value(0);
                return !window.isEmpty();
            },
            timeoutMs);
        return window;
    }

    static QString activeWindow() { return xdotool({"getactivewindow"}); }
    static QString windowName(const QString& window) { return xdotool({"getwindowname", window}); }
    static bool isVisible(const QString& window)
    {
        return xdotool({"search", "--onlyvisible", "--name", ".*"}).split('\n').contains(window);
    }

    // Presses keys (xdotool's names: "Return", "ctrl+comma") in the focused window.
    static bool key(const QString& keys)
    {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), {"key", "--clearmodifiers", keys});
        return tool.waitForFinished(30000) && tool.exitCode() == 0;
    }

    // Activates the window and presses the keys until `done` holds, again when a busy display
    // lost them (a key pressed while the window was still taking the focus); false when `done`
    // never held. Each attempt waits longer: a window is mapped well before it has drawn, and
    // until a window's first frame is drawn the program takes no keys. With software rendering
    // on a loaded machine and cold caches that took over 40 seconds, longer than three
    // attempts of 10 seconds.
    template<typename Done>
    static bool pressIn(const QString& window, const QString& keys, Done done)
    {
        for (const int waitMs : {20000, 40000, 60000}) {
            xdotool({"windowactivate", "--sync", window});
            if (!key(keys))
                return false;
            if (QTest::qWaitFor(done, waitMs))
                return true;
        }
        return false;
    }

    // The whole screen as <build>/screenshots/<test executable>-<name>.png, a second after the
    // call so that windows just shown have drawn; the path, or empty.
    static QString screenshot(const QString& name)
    {
        QTest::qWait(1000);
        QDir().mkpath(QStringLiteral(AMBREL_SCREENSHOT_DIR));
        const QString file = QStringLiteral(AMBREL_SCREENSHOT_DIR "/%1-%2.png")
                                 .arg(QCoreApplication::applicationName(), name);
        QProcess tool;
        tool.start(QStringLiteral("import"), {"-window", "root", file});
        return tool.waitForFinished(60000) && tool.exitCode() == 0 ? file : QString();
    }

    // The rows of an index database, read without writing; -1 when it cannot be read.
    static int indexedFileCount(const QString& databasePath)
    {
        if (!QFileInfo::exists(databasePath))
            return -1;
        sqlite3* database = nullptr;
        int count = -1;
        if (sqlite3_open_v2(
                databasePath.toUtf8().constData(), &database, SQLITE_OPEN_READONLY, nullptr)
            == SQLITE_OK) {
            sqlite3_busy_timeout(database, 5000);
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(database, "SELECT count(*) FROM file", -1, &statement, nullptr)
                    == SQLITE_OK
                && sqlite3_step(statement) == SQLITE_ROW)
                count = sqlite3_column_int(statement, 0);
            sqlite3_finalize(statement);
        }
        sqlite3_close(database);
        return count;
    }

    static bool waitForIndexed(const QString& databasePath, int count, int timeoutMs = 120000)
    {
        return QTest::qWaitFor([&] { return indexedFileCount(databasePath) == count; }, timeoutMs);
    }

    // The running ambrel processes of this session (found by the session's bus address).
    int runningCount() const
    {
        const QString binary = QFileInfo(QStringLiteral(AMBREL_BINARY)).canonicalFilePath();
        const QByteArray marker = "DBUS_SESSION_BUS_ADDRESS=" + busAddress_.toUtf8();
        int count = 0;
        for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
            bool number = false;
            entry.toInt(&number);
            if (!number || QFileInfo("/proc/" + entry + "/exe").symLinkTarget() != binary)
                continue;
            QFile environ("/proc/" + entry + "/environ");
            if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(marker))
                ++count;
        }
        return count;
    }

private:
    QTemporaryDir root_;
    QProcess bus_;
    QString busAddress_;
    std::list<std::unique_ptr<QProcess>> processes_;
};

} // namespace ambrel::test
