// What Ambrel was started with stays with Ambrel: a descriptor it inherited without
// close-on-exec (as a shell leaves its saved /dev/null or a pipe's write end) reaches none of the
// programs it starts, and standard input, output and error still do.

#include "app/platform/InheritedDescriptors.h"

#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace ambrel;

class InheritedDescriptorsTest : public QObject {
    Q_OBJECT

private slots:
    void aChildGetsOnlyTheStandardDescriptors()
    {
        // As the shell that started the application held them: no close-on-exec.
        int pipe[2];
        QCOMPARE(::pipe(pipe), 0);
        const int quiet = ::open("/dev/null", O_RDONLY);
        QVERIFY(quiet >= 0);
        QCOMPARE(::dup2(pipe[1], 251), 251);
        const int inherited[] {quiet, pipe[0], pipe[1], 251};

        keepInheritedDescriptorsFromChildren();

        for (const int descriptor : inherited) {
            QVERIFY2(
                ::fcntl(descriptor, F_GETFD) & FD_CLOEXEC, qPrintable(QString::number(descriptor)));
            // Marked, not closed: still usable here.
            QVERIFY(::fcntl(descriptor, F_GETFL) >= 0);
        }
        QCOMPARE(::write(251, "x", 1), 1);

        // A child started as Ambrel starts xdg-open lists only its own.
        QProcess child;
        child.start(QStringLiteral("/bin/ls"), {QStringLiteral("/proc/self/fd")});
        QVERIFY(child.waitForFinished(30000));
        QStringList listed = QString::fromUtf8(child.readAllStandardOutput()).split('\n');
        listed.removeAll(QString());
        for (const int descriptor : inherited)
            QVERIFY2(!listed.contains(QString::number(descriptor)), qPrintable(listed.join(' ')));
        QVERIFY(listed.contains(QStringLiteral("1"))); // its output reached us

        for (const int descriptor : inherited)
            ::close(descriptor);
    }
};

QTEST_GUILESS_MAIN(InheritedDescriptorsTest)
#include "InheritedDescriptorsTest.moc"
