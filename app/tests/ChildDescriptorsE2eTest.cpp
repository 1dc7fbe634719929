#include "app/tests/AppSession.h"

#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using namespace ambrel::test;

// What the program holds stays with it: started by a shell that left a pipe's write end open
// without close-on-exec (as shells do), the running program, its window shown and its folders
// indexed, holds every descriptor beyond standard input, output and error close-on-exec, so
// none reaches the helpers, xdg-open or the mail program it starts.
class ChildDescriptorsE2eTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        if (!AppSession::displayAvailable())
            QSKIP("needs an X display with a window manager: scripts/test runs this in xvfb-run");
    }

    void everyDescriptorIsCloseOnExec()
    {
        AppSession session;
        QVERIFY(session.ready());
        session.writeFile("tree/Documents/report.txt", "quarterly report");
        int pipe[2];
        QCOMPARE(::pipe2(pipe, O_CLOEXEC), 0);
        constexpr int inherited = 251;
        QProcess app;
        app.setProcessEnvironment(session.environment());
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        // dup2 leaves the copy without close-on-exec.
        app.setChildProcessModifier([writeEnd = pipe[1]] { ::dup2(writeEnd, inherited); });
        app.start(QStringLiteral(AMBREL_BINARY),
            {"-AmbrelRoots", session.path("tree"), "-AmbrelDatabase", session.path("index.sqlite"),
                "-AmbrelSkipOnboarding", "YES"});
        ::close(pipe[1]);
        QVERIFY(app.waitForStarted(30000));
        QVERIFY(!session.waitForWindow(app, "Ambrel").isEmpty());
        QVERIFY(AppSession::waitForIndexed(session.path("index.sqlite"), 1));

        const QString process = QStringLiteral("/proc/%1/").arg(app.processId());
        QStringList open;
        QStringList passedOn;
        for (const QString& name : QDir(process + "fdinfo").entryList(QDir::Files)) {
            QFile info(process + "fdinfo/" + name);
            if (name.toInt() <= STDERR_FILENO || !info.open(QIODevice::ReadOnly))
                continue; // closed since it was listed
            open << name;
            const QByteArray text = info.readAll();
            const auto flags = text.mid(text.indexOf("flags:") + 6).trimmed().split('\n').value(0);
            bool read = false;
            if (!(flags.toInt(&read, 8) & O_CLOEXEC) && read)
                passedOn << name + " → " + QFile::symLinkTarget(process + "fd/" + name);
        }
        QVERIFY2(open.contains(QString::number(inherited)), qPrintable(open.join(' ')));
        QVERIFY2(passedOn.isEmpty(), qPrintable(passedOn.join(", ")));

        app.terminate();
        QVERIFY(app.waitForFinished(30000));
        ::close(pipe[0]);
    }
};

QTEST_GUILESS_MAIN(ChildDescriptorsE2eTest)
#include "ChildDescriptorsE2eTest.moc"
