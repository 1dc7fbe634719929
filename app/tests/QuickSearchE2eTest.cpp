// The quick-search panel end to end: the real ambrel program on the X display (with a window
// manager), in a session of its own (AppSession), driven with xdotool and read back through the
// active window, the window manager's states, the clipboard, the arguments a stand-in xdg-open
// records, and screenshots.
//
//   - the hot key shows the panel in front with the focus, above other windows and out of
//     taskbars, and typing lands in its field;
//   - Down and Return open the chosen file (through xdg-open), and the panel goes;
//   - Escape, and a click on another window, hide it;
//   - holding the hot key down for two seconds toggles once; NumLock on changes nothing;
//   - `ambrel --toggle-quick-search` from a later launch shows it with the focus, then hides it;
//   - -AmbrelQuickSearch TEXT opens it with that text shortly after launch.

#include "app/tests/AppSession.h"

#include <QtTest>

#include <sys/stat.h>

using namespace ambrel::test;

namespace {

const QString panelTitle = QStringLiteral("Quick Search");

// Runs a program to its end; its standard output, trimmed, or none when it failed.
std::optional<QString> run(
    const QString& program, const QStringList& arguments, const AppSession& session)
{
    QProcess process;
    process.setProcessEnvironment(session.environment());
    process.start(program, arguments);
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The program in a session with three files to find, and an xdg-open that records what it is
// asked to open.
class QuickSearchSession {
public:
    QuickSearchSession()
    {
        session.writeFile("tree/Documents/budget-2024.pdf", "%PDF-1.4\n% the budget\n");
        session.writeFile("tree/Documents/holiday-plan.txt", "the plan for the holiday\n");
        session.writeFile("tree/Documents/invoice-march.pdf", "%PDF-1.4\n% an invoice\n");
        session.writeFile("bin/xdg-open",
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n")
                .arg(session.path("opened.log"))
                .toUtf8());
        ::chmod(qPrintable(session.path("bin/xdg-open")), 0755);
        // The program's environment is this process's, with the session's folders.
        path_ = qgetenv("PATH");
        qputenv("PATH", (session.path("bin") + ":").toUtf8() + path_);
    }
    ~QuickSearchSession() { qputenv("PATH", path_); }

    // Starts the program, and waits for its main window (the hot key is taken by then).
    bool start(const QStringList& more = {})
    {
        if (!session.ready())
            return false;
        app_ = &session.launch(QStringList {"-AmbrelRoots", session.path("tree"), "-AmbrelDatabase",
                                   session.path("index.sqlite"), "-AmbrelSkipOnboarding", "YES"}
            + more);
        return !session.waitForWindow(*app_, "Ambrel").isEmpty()
            && AppSession::waitForIndexed(session.path("index.sqlite"), 3);
    }

    bool running() const { return app_ && app_->state() == QProcess::Running; }

    // The panel's window, once it has been shown (it is created once and kept).
    QString panel() const
    {
        if (panel_.isEmpty() && app_)
            panel_ = AppSession::visibleWindows(*app_, '^' + panelTitle + '$').value(0);
        return panel_;
    }
    // Asked of the one window: a search of the whole tree fails now and then while windows
    // come and go.
    bool panelViewable() const
    {
        const QString window = panel();
        return !window.isEmpty()
            && run(QStringLiteral("xwininfo"), {"-id", window}, session)
                   .value_or(QString())
                   .contains(QLatin1String("IsViewable"));
    }
    bool panelShownWithFocus() const
    {
        return panelViewable() && AppSession::activeWindow() == panel();
    }
    bool panelHidden() const { return !panelViewable(); }
    // The window manager's states of the panel.
    QString panelStates() const
    {
        return run(QStringLiteral("xprop"), {"-id", panel(), "_NET_WM_STATE"}, session)
            .value_or(QString());
    }

    // The text of the panel's field, through the clipboard.
    QString fieldText() const
    {
        if (!AppSession::key("ctrl+a") || !AppSession::key("ctrl+c"))
            return QStringLiteral("<xdotool failed>");
        QTest::qWait(300);
        return run(QStringLiteral("xclip"), {"-o", "-selection", "clipboard"}, session)
            .value_or(QStringLiteral("<no clipboard>"));
    }

    QStringList opened() const
    {
        QFile file(session.path("opened.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    AppSession session;

private:
    QByteArray path_;
    QProcess* app_ = nullptr;
    mutable QString panel_;
};

bool pressHotKey()
{
    return AppSession::key("alt+shift+space");
}

} // namespace

class QuickSearchE2eTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!AppSession::displayAvailable())
            QSKIP("needs an X display with a window manager: scripts/test runs this in xvfb-run");
        for (const char* tool : {"xdotool", "xclip", "xprop", "xwininfo", "xmessage"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("needs %1 (scripts/install-deps)").arg(tool)));
        }
    }

    // The hot key brings the panel up in front with the focus; what is typed lands in the
    // field; Down then Return open the second file through xdg-open and the panel goes.
    void hotKeyTypingAndOpening()
    {
        QuickSearchSession quick;
        QVERIFY(quick.start());
        QVERIFY(pressHotKey());
        QTRY_VERIFY_WITH_TIMEOUT(quick.panelShownWithFocus(), 30000);
        // Above other windows, and out of taskbars and pagers.
        const QString states = quick.panelStates();
        QVERIFY2(states.contains("_NET_WM_STATE_ABOVE"), qPrintable(states));
        QVERIFY2(states.contains("_NET_WM_STATE_SKIP_TASKBAR"), qPrintable(states));
        AppSession::screenshot("panel");

        QVERIFY(run(QStringLiteral("xdotool"), {"type", "--delay", "50", "pdf"}, quick.session));
        QTRY_COMPARE_WITH_TIMEOUT(quick.fieldText(), QString("pdf"), 30000);
        QVERIFY(AppSession::key("End"));
        QTest::qWait(1500);
        AppSession::screenshot("typed");
        // Two PDFs: Down selects the second.
        QVERIFY(AppSession::key("Down"));
        QVERIFY(AppSession::key("Return"));
        QTRY_VERIFY_WITH_TIMEOUT(!quick.opened().isEmpty(), 30000);
        const QStringList opened = quick.opened();
        QCOMPARE(opened.size(), 1);
        QVERIFY2(opened[0].endsWith(".pdf"), qPrintable(opened[0]));
        QVERIFY2(
            opened[0].contains(quick.session.path("tree/Documents").mid(1)), qPrintable(opened[0]));
        QTRY_VERIFY_WITH_TIMEOUT(quick.panelHidden(), 30000);
        QVERIFY(quick.running());
    }

    // Escape hides the panel; so does a click on another window.
    void escapeAndClickElsewhereHide()
    {
        QuickSearchSession quick;
        QVERIFY(quick.start());
        QVERIFY(pressHotKey());
        QTRY_VERIFY_WITH_TIMEOUT(quick.panelShownWithFocus(), 30000);
        QVERIFY(AppSession::key("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(quick.panelHidden(), 30000);

        QVERIFY(pressHotKey());
        QTRY_VERIFY_WITH_TIMEOUT(quick.panelShownWithFocus(), 30000);
        // Shown again, it is still out of taskbars.
        QVERIFY2(quick.panelStates().contains("_NET_WM_STATE_SKIP_TASKBAR"),
            qPrintable(quick.panelStates()));
        // A window of another program, away from the panel, takes a click.
        QProcess other;
        other.start(QStringLiteral("xmessage"), {"-geometry", "200x80+5+5", "another window"});
        QVERIFY(other.waitForStarted(30000));
        AppSession::screenshot("another-window"); // waits a second for it to show
        QVERIFY(
            run(QStringLiteral("xdotool"), {"mousemove", "30", "30", "click", "1"}, quick.session));
        QTRY_VERIFY_WITH_TIMEOUT(quick.panelHidden(), 30000);
        other.kill();
        other.waitForFinished(10000);
        QVERIFY(quick.opened().isEmpty());
    }

    // Held for two seconds, the hot key toggles once; with NumLock on it still works.
    void holdingAndNumLock()
    {
        QuickSearchSession quick;
        QVERIFY(quick.start());
        QVERIFY(run(QStringLiteral("xdotool"),
            {"keydown", "alt+shift+space", "sleep", "2", "keyup", "alt+shift+space"},
            quick.session));
        QTRY_VERIFY_WITH_TIMEOUT(quick.panelShownWithFocus(), 30000);
        QTest::qWait(1000);
        QVERIFY(quick.panelShownWithFocus());

        QVERIFY(AppSession::key("Num_Lock"));
        QVERIFY(pressHotKey());
        QTRY_VERIFY_WITH_TIMEOUT(quick.panelHidden(), 30000);
        QVERIFY(pressHotKey());
        QTRY_VERIFY_WITH_TIMEOUT(quick.panelShownWithFocus(), 30000);
        QVERIFY(AppSession::key("Num_Lock"));
    }

    // The command a user binds in the desktop's settings shows the panel with the focus.
    void toggleCommand()
    {
        QuickSearchSession quick;
        QVERIFY(quick.start());
        QCOMPARE(quick.session.run({"--toggle-quick-search"}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(quick.panelShownWithFocus(), 30000);
        QCOMPARE(quick.session.run({"--toggle-quick-search"}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(quick.panelHidden(), 30000);
        QVERIFY(quick.running());
    }

    // -AmbrelQuickSearch opens the panel with its text soon after launch.
    void launchText()
    {
        QuickSearchSession quick;
        QVERIFY(quick.start({"-AmbrelQuickSearch", "pdfs from last week"}));
        QTRY_VERIFY_WITH_TIMEOUT(quick.panelShownWithFocus(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(quick.fieldText(), QString("pdfs from last week"), 30000);
        AppSession::screenshot("launch-text");
    }
};

QTEST_GUILESS_MAIN(QuickSearchE2eTest)
#include "QuickSearchE2eTest.moc"
