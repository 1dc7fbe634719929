// ambrel-probe index scans roots into a database, and when the index cannot be written says so:
// the store's error on standard error and exit code 1, never a scan of no files.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct ProbeRun {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

ProbeRun probe(const QStringList& arguments)
{
    QProcess process;
    process.start(
        QStringLiteral(QT_TESTCASE_BUILDDIR "/../ambrel-probe"), QStringList {"index"} + arguments);
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

bool writeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("text") == 4;
}

} // namespace

class ProbeIndexTest : public QObject {
    Q_OBJECT

private slots:
    void lockedIndexFails()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + "/root";
        const QString database = dir.path() + "/index.sqlite";
        QVERIFY(QDir().mkpath(root));
        QVERIFY(writeFile(root + "/a.txt"));
        const ProbeRun first = probe({root, "--db", database});
        QCOMPARE(first.exitCode, 0);
        QVERIFY2(first.output.startsWith("files 1\n"), first.output.constData());

        // A new file to write while another process holds the index's write lock.
        QVERIFY(writeFile(root + "/b.txt"));
        QProcess holder;
        holder.start("sqlite3", {database});
        QVERIFY(holder.waitForStarted(30000));
        holder.write("BEGIN IMMEDIATE;\nSELECT 'held';\n");
        QByteArray held;
        while (!held.contains("held") && holder.waitForReadyRead(30000))
            held += holder.readAllStandardOutput();
        QVERIFY(held.contains("held"));
        const ProbeRun locked = probe({root, "--db", database});
        holder.write("ROLLBACK;\n");
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(30000));

        QCOMPARE(locked.exitCode, 1);
        QVERIFY2(locked.errors.contains("ambrel-probe index: database is locked"),
            locked.errors.constData());
        QVERIFY2(!locked.output.contains("files"), locked.output.constData());
    }
};

QTEST_GUILESS_MAIN(ProbeIndexTest)
#include "ProbeIndexTest.moc"
