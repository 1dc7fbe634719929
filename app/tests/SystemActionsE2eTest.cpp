#include "app/tests/AppSession.h"

#include <QtTest>

using namespace ambrel::test;

namespace {

struct Output {
    int status = -1;
    QByteArray out;
    QString error;
};

// Runs `ambrel` with these arguments in the session, to its end, with its output.
Output runCommand(AppSession& session, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(session.environment());
    process.start(QStringLiteral(AMBREL_BINARY), arguments);
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

// The command-line actions while the program runs: they are answered over the session bus
// from the running program's own index (here one the launch chose, which a lone command would
// not find), and `ambrel search` puts the text into the main window.
class SystemActionsE2eTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        if (!AppSession::displayAvailable())
            QSKIP("needs an X display with a window manager: scripts/test runs this in xvfb-run");
    }

    void commandsAskTheRunningProgram()
    {
        AppSession session;
        QVERIFY(session.ready());
        session.writeFile("tree/Documents/quarterly report.txt", "numbers");
        session.writeFile("tree/Downloads/invoice.pdf", "%PDF-1.4");
        QProcess& app = session.launch(
            {"-AmbrelRoots", session.path("tree/Documents") + ":" + session.path("tree/Downloads"),
                "-AmbrelDatabase", session.path("index.sqlite"), "-AmbrelSkipOnboarding", "YES"});
        const QString window = session.waitForWindow(app, "Ambrel");
        QVERIFY(!window.isEmpty());
        QVERIFY(AppSession::waitForIndexed(session.path("index.sqlite"), 2));

        Output found = runCommand(session, {"find", "quarterly"});
        QCOMPARE(found.status, 0);
        QCOMPARE(found.out, (session.path("tree/Documents/quarterly report.txt") + "\n").toUtf8());

        found = runCommand(session, {"find", "--limit", "201", "quarterly"});
        QCOMPARE(found.status, 2);

        Output latest = runCommand(session, {"latest-download", "-0"});
        QCOMPARE(latest.status, 0);
        QCOMPARE(latest.out, session.path("tree/Downloads/invoice.pdf").toUtf8() + '\0');

        // The main window closed, a search brings it back with the text. (Closed, the program
        // keeps running only while its hot key works.)
        QVERIFY(
            AppSession::pressIn(window, "ctrl+w", [&] { return !AppSession::isVisible(window); }));
        QTest::qWait(2000);
        if (app.state() != QProcess::Running)
            QSKIP("the program ended with its window: no hot key on this display");
        const Output searched = runCommand(session, {"search", "invoice"});
        QVERIFY2(searched.status == 0, qPrintable(searched.error));
        // Its title now names the search: "Results · 1 file · “invoice” — Ambrel".
        QTRY_VERIFY_WITH_TIMEOUT(!AppSession::visibleWindows(app, ".*invoice.*").isEmpty(), 30000);
        QTest::qWait(1500);
        AppSession::screenshot("search");
        QCOMPARE(app.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(SystemActionsE2eTest)
#include "SystemActionsE2eTest.moc"
