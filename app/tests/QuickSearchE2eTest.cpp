// The quick-search panel end to end: the real ambrel program on the X display (with a window
// manager), driven with xdotool and read back through the active window, the clipboard, the
// arguments a stand-in xdg-open records, and screenshots.
//
//   - the hot key shows the panel in front with the focus, and typing lands in its field;
//   - Down and Return open the chosen file (through xdg-open), and the panel goes;
//   - Escape, and a click on another window, hide it;
//   - holding the hot key down for two seconds toggles once; NumLock on changes nothing;
//   - `ambrel --toggle-quick-search` from a second launch toggles it;
//   - -AmbrelQuickSearch TEXT opens it with that text shortly after launch.
//
// Each case runs the program in a session of its own: a temporary home with a few files as the
// indexed folder, its own index, settings and session bus. Skipped without an X display,
// xdotool or dbus-daemon; run under xvfb-run with openbox (scripts/test).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

const QString panelTitle = QStringLiteral("Quick Search");

// Runs a program to its end; its standard output, trimmed, or none when it failed.
std::optional<QString> run(const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
    int timeout = 30000)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(timeout)) {
        process.kill();
        process.waitForFinished(timeout);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool xdotool(const QStringList& arguments)
{
    return run(QStringLiteral("xdotool"), arguments).has_value();
}

QString activeWindow()
{
    return run(QStringLiteral("xdotool"), {"getactivewindow"}).value_or(QString());
}

// The visible windows whose name is exactly `name`.
QStringList visibleWindows(const QString& name)
{
    const auto ids = run(QStringLiteral("xdotool"),
        {"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(name) + "$"});
    return ids ? ids->split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
}

bool panelShownWithFocus()
{
    const QStringList panels = visibleWindows(panelTitle);
    return panels.size() == 1 && activeWindow() == panels.front();
}

// The window manager's states of the visible panel.
QString panelStates()
{
    return run(
        QStringLiteral("xprop"), {"-id", visibleWindows(panelTitle).value(0), "_NET_WM_STATE"})
        .value_or(QString());
}

bool panelHidden()
{
    return visibleWindows(panelTitle).isEmpty();
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// One run of the program in a home of its own.
class Session {
public:
    Session()
    {
        home_ = directory_.filePath("home");
        roots_ = home_ + "/Documents";
        writeFile(roots_ + "/budget-2024.pdf", "%PDF-1.4\n% the budget\n");
        writeFile(roots_ + "/holiday-plan.txt", "the plan for the holiday\n");
        writeFile(roots_ + "/invoice-march.pdf", "%PDF-1.4\n% an invoice\n");

        // Opening a file goes through xdg-open: this one records its arguments.
        const QString bin = directory_.filePath("bin");
        openLog_ = directory_.filePath("opened.log");
        writeFile(bin + "/xdg-open",
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(openLog_).toUtf8());
        ::chmod(qPrintable(bin + "/xdg-open"), 0755);

        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert("HOME", home_);
        environment_.insert("XDG_CONFIG_HOME", home_ + "/.config");
        environment_.insert("XDG_DATA_HOME", home_ + "/.local/share");
        environment_.insert("XDG_STATE_HOME", home_ + "/.local/state");
        environment_.insert("XDG_CACHE_HOME", home_ + "/.cache");
        environment_.insert("PATH", bin + ":" + environment_.value("PATH"));
        environment_.insert("QT_QPA_PLATFORM", "xcb");
        environment_.insert("QT_QUICK_BACKEND", "software");
        environment_.remove("XDG_CURRENT_DESKTOP");
    }

    ~Session()
    {
        for (QProcess* process : {&app_, &bus_}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(10000)) {
                    process->kill();
                    process->waitForFinished(10000);
                }
            }
        }
    }

    // Starts the session bus and the program with these launch arguments, and waits for its
    // main window and its hot key.
    bool start(const QStringList& arguments = {})
    {
        bus_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        if (!bus_.waitForStarted(30000) || !bus_.waitForReadyRead(30000))
            return false;
        environment_.insert(
            "DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(bus_.readLine()).trimmed());

        app_.setProcessEnvironment(environment_);
        app_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app_.start(QStringLiteral(AMBREL_BINARY),
            QStringList {"-AmbrelRoots", roots_, "-AmbrelDatabase",
                directory_.filePath("index.sqlite"), "-AmbrelSkipOnboarding", "YES"}
                + arguments);
        if (!app_.waitForStarted(30000))
            return false;
        // The main window is up once the program shows a window that is not the panel.
        return QTest::qWaitFor(
            [&] {
                const auto ids = run(QStringLiteral("xdotool"),
                    {"search", "--onlyvisible", "--pid", QString::number(app_.processId())});
                return ids && !ids->isEmpty();
            },
            60000);
    }

    // A second launch with these arguments, to its end.
    bool launchAgain(const QStringList& arguments)
    {
        return run(QStringLiteral(AMBREL_BINARY), arguments, environment_).has_value();
    }

    bool running() const { return app_.state() == QProcess::Running; }
    qint64 processId() const { return app_.processId(); }

    QStringList opened() const
    {
        QFile file(openLog_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString root() const { return roots_; }

    // The text of the panel's field, through the clipboard.
    QString fieldText()
    {
        if (!xdotool({"key", "ctrl+a", "ctrl+c"}))
            return QStringLiteral("<xdotool failed>");
        QTest::qWait(300);
        return run(QStringLiteral("xclip"), {"-o", "-selection", "clipboard"}, environment_, 5000)
            .value_or(QStringLiteral("<no clipboard>"));
    }

    void screenshot(const QString& name)
    {
        QDir().mkpath(QStringLiteral(AMBREL_SCREENSHOT_DIR));
        run(QStringLiteral("import"),
            {"-window", "root",
                QStringLiteral(AMBREL_SCREENSHOT_DIR "/QuickSearchE2eTest-%1.png").arg(name)});
    }

private:
    QTemporaryDir directory_;
    QString home_;
    QString roots_;
    QString openLog_;
    QProcessEnvironment environment_;
    QProcess bus_;
    QProcess app_;
};

// Presses the hot key and waits for the panel.
bool pressHotKey()
{
    return xdotool({"key", "alt+shift+space"});
}

} // namespace

class QuickSearchE2eTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display with a window manager (run under xvfb-run with openbox)");
        for (const char* tool : {"xdotool", "xclip", "dbus-daemon"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("needs %1").arg(tool)));
        }
        const auto manager
            = run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"}).value_or("");
        if (!manager.contains(QLatin1String("window id")))
            QSKIP("needs a window manager that reports the active window");
    }

    // The hot key brings the panel up in front with the focus; what is typed lands in the
    // field; Down then Return open the second file through xdg-open and the panel goes.
    void hotKeyTypingAndOpening()
    {
        Session session;
        QVERIFY(session.start());
        QVERIFY(pressHotKey());
        QTRY_VERIFY_WITH_TIMEOUT(panelShownWithFocus(), 30000);
        session.screenshot("panel");
        // Above other windows, and out of taskbars and pagers.
        const QString states = run(
            QStringLiteral("xprop"), {"-id", visibleWindows(panelTitle).value(0), "_NET_WM_STATE"})
                                   .value_or(QString());
        QVERIFY2(states.contains("_NET_WM_STATE_ABOVE"), qPrintable(states));
        QVERIFY2(states.contains("_NET_WM_STATE_SKIP_TASKBAR"), qPrintable(states));

        QVERIFY(xdotool({"type", "--delay", "50", "pdf"}));
        QTRY_COMPARE_WITH_TIMEOUT(session.fieldText(), QString("pdf"), 30000);
        QVERIFY(xdotool({"key", "End"}));
        // Two PDFs: the second row is the older one.
        QTest::qWait(1500);
        session.screenshot("typed");
        QVERIFY(xdotool({"key", "Down", "Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(!session.opened().isEmpty(), 30000);
        const QStringList opened = session.opened();
        QCOMPARE(opened.size(), 1);
        QVERIFY2(opened[0].endsWith(".pdf"), qPrintable(opened[0]));
        QVERIFY2(opened[0].contains(session.root().mid(1)), qPrintable(opened[0]));
        QTRY_VERIFY_WITH_TIMEOUT(panelHidden(), 30000);
        QVERIFY(session.running());
    }

    // Escape hides the panel; so does a click on another window.
    void escapeAndClickElsewhereHide()
    {
        Session session;
        QVERIFY(session.start());
        QVERIFY(pressHotKey());
        QTRY_VERIFY_WITH_TIMEOUT(panelShownWithFocus(), 30000);
        QVERIFY(xdotool({"key", "Escape"}));
        QTRY_VERIFY_WITH_TIMEOUT(panelHidden(), 30000);

        QVERIFY(pressHotKey());
        QTRY_VERIFY_WITH_TIMEOUT(panelShownWithFocus(), 30000);
        QVERIFY2(panelStates().contains("_NET_WM_STATE_SKIP_TASKBAR"), qPrintable(panelStates()));
        // A window of another program, away from the panel, takes a click.
        QProcess other;
        other.start(QStringLiteral("xmessage"), {"-geometry", "200x80+5+5", "another window"});
        QVERIFY(other.waitForStarted(30000));
        QTRY_VERIFY_WITH_TIMEOUT(!visibleWindows("xmessage").isEmpty(), 30000);
        QVERIFY(xdotool({"mousemove", "30", "30", "click", "1"}));
        QTRY_VERIFY_WITH_TIMEOUT(panelHidden(), 30000);
        other.kill();
        other.waitForFinished(10000);
        QVERIFY(session.opened().isEmpty());
    }

    // Held for two seconds, the hot key toggles once; with NumLock on it still works.
    void holdingAndNumLock()
    {
        Session session;
        QVERIFY(session.start());
        QVERIFY(xdotool({"keydown", "alt+shift+space", "sleep", "2", "keyup", "alt+shift+space"}));
        QTRY_VERIFY_WITH_TIMEOUT(panelShownWithFocus(), 30000);
        QTest::qWait(1000);
        QVERIFY(panelShownWithFocus());

        QVERIFY(xdotool({"key", "Num_Lock"}));
        QVERIFY(pressHotKey());
        QTRY_VERIFY_WITH_TIMEOUT(panelHidden(), 30000);
        QVERIFY(pressHotKey());
        QTRY_VERIFY_WITH_TIMEOUT(panelShownWithFocus(), 30000);
        QVERIFY(xdotool({"key", "Num_Lock"}));
    }

    // The command a user binds in the desktop's settings toggles the running program's panel.
    void toggleCommand()
    {
        Session session;
        QVERIFY(session.start());
        QVERIFY(session.launchAgain({"--toggle-quick-search"}));
        QTRY_VERIFY_WITH_TIMEOUT(panelShownWithFocus(), 30000);
        QVERIFY(session.launchAgain({"--toggle-quick-search"}));
        QTRY_VERIFY_WITH_TIMEOUT(panelHidden(), 30000);
        QVERIFY(session.running());
    }

    // -AmbrelQuickSearch opens the panel with its text soon after launch.
    void launchText()
    {
        Session session;
        QVERIFY(session.start({"-AmbrelQuickSearch", "pdfs from last week"}));
        QTRY_VERIFY_WITH_TIMEOUT(panelShownWithFocus(), 30000);
        QCOMPARE(session.fieldText(), QString("pdfs from last week"));
        session.screenshot("launch-text");
    }
};

QTEST_GUILESS_MAIN(QuickSearchE2eTest)
#include "QuickSearchE2eTest.moc"
