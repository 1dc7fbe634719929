#include "app/platform/CrashHandler.h"

#include <QtTest>

#include <csignal>

using namespace ambrel;

// A child process (this test, started again) installs the handler and dies of a signal; the
// report it leaves names the signal and the version and says nothing of the home folder.
class CrashHandlerTest : public QObject {
    Q_OBJECT

private slots:
    void aCrashingProcessLeavesAReport_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("name");
        QTest::newRow("segmentation fault") << int(SIGSEGV) << "SIGSEGV";
        QTest::newRow("abort") << int(SIGABRT) << "SIGABRT";
        QTest::newRow("bus error") << int(SIGBUS) << "SIGBUS";
    }
    void aCrashingProcessLeavesAReport()
    {
        QFETCH(int, signal);
        QFETCH(QString, name);
        QTemporaryDir home;
        const QString folder = home.filePath("state/Ambrel/crash-reports");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("AMBREL_CRASH_FOLDER", folder);
        environment.insert("AMBREL_CRASH_SIGNAL", QString::number(signal));
        // The sanitizer keeps its hands off the signal: the handler under test takes it.
        environment.insert("ASAN_OPTIONS", "handle_segv=0:handle_sigbus=0:handle_abort=0");
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {"crashChild"});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit); // the signal still ends it
        QCOMPARE(child.exitCode(), signal);

        const QDir reports(folder);
        QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
        const QStringList files = reports.entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY2(
            QRegularExpression("^Ambrel-\\d{8}-\\d{6}-\\d+\\.crash$").match(files[0]).hasMatch(),
            qPrintable(files[0]));
        QFile report(reports.filePath(files[0]));
        QCOMPARE(report.permissions() & 0x0077, QFileDevice::Permissions());
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(report.readAll());
        QVERIFY2(text.startsWith(QStringLiteral("Signal: %1 (%2)\n").arg(signal).arg(name)),
            qPrintable(text));
        QVERIFY(text.contains("Version: 9.8.7\nBuild: test-build\n"));
        QVERIFY(text.contains("Backtrace:\n  "));
        // The program runs from the build folder; no folder of any frame is written.
        QVERIFY2(!text.contains(QDir::homePath()) && !text.contains(home.path())
                && !text.contains(QCoreApplication::applicationDirPath()),
            qPrintable(text));
        QVERIFY(text.contains("CrashHandlerTest"));
    }

    // Run in the child only.
    void crashChild()
    {
        const QByteArray folder = qgetenv("AMBREL_CRASH_FOLDER");
        if (folder.isEmpty())
            QSKIP("runs in the child process");
        QVERIFY(CrashHandler::install(folder.toStdString(), "9.8.7", "test-build"));
        ::raise(qEnvironmentVariableIntValue("AMBREL_CRASH_SIGNAL"));
    }
};

QTEST_GUILESS_MAIN(CrashHandlerTest)
#include "CrashHandlerTest.moc"
