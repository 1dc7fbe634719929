#include "app/tests/AppSession.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace ambrel::test;

namespace {

struct Run {
    int status = -1; // -1: it did not end in time, or it crashed
    QByteArray error; // standard error
    QByteArray out;
};

// Runs ambrel to its end with `environment`; standard output and error kept apart.
Run runToEnd(
    const QProcessEnvironment& environment, const QStringList& arguments, int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(AMBREL_BINARY), arguments);
    Run run;
    if (!process.waitForStarted(30000) || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(30000);
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.error = process.readAllStandardError();
    run.out = process.readAllStandardOutput();
    return run;
}

// The lines of a text, without empty ones.
QList<QByteArray> linesOf(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

// A socket file nobody listens on, as a compositor that ended leaves it.
bool makeDeadSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    if (fd < 0 || name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::copy(name.begin(), name.end(), address.sun_path);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

QByteArray sha256(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
        ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()
        : QByteArray();
}

bool execute(sqlite3* database, const char* sql)
{
    return sqlite3_exec(database, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Whether the user "nobody" may run `program`, as runAsNobody makes it.
bool nobodyCanRun(const QString& program)
{
    const QString user = QString::number(65534);
    return QProcess::execute(QStringLiteral("setpriv"),
               {"--reuid=" + user, "--regid=" + user, "--clear-groups", "test", "-x", program})
        == 0;
}

// Makes the launch of `program` run as the user "nobody" on the session's files: they become
// that user's, with a copy of the display's key, and no session bus (the session's is root's).
bool runAsNobody(const AppSession& session, QProcessEnvironment& environment, QString& program,
    QStringList& arguments)
{
    constexpr uid_t nobody = 65534;
    const QString key = environment.value("XAUTHORITY");
    if (!key.isEmpty()) {
        if (!QFile::copy(key, session.path("xauthority")))
            return false;
        environment.insert("XAUTHORITY", session.path("xauthority"));
    }
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + session.path("no-bus"));
    QStringList owned {session.path("")};
    QDirIterator entries(session.path(""),
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (entries.hasNext())
        owned << entries.next();
    for (const QString& path : owned) {
        if (::lchown(QFile::encodeName(path).constData(), nobody, nobody) != 0)
            return false;
    }
    const QString user = QString::number(nobody);
    arguments
        = QStringList {"--reuid=" + user, "--regid=" + user, "--clear-groups", program} + arguments;
    program = QStringLiteral("setpriv");
    return true;
}

} // namespace

// The real program's guards at launch: a window system Qt cannot reach is one line and status 1,
// not Qt's abort; one window per index without a session bus, however the path names the file
// (a lock beside the index, which kill -9 lets go and a quit removes, while the command line
// still reads the index); and an index this version must
// not write (another program's database, a newer Ambrel's index) or the user may not write (a
// read-only file) is refused in a message and left as it was, byte for byte, with nothing
// beside it.
class LaunchGuardsE2eTest : public QObject {
    Q_OBJECT

private slots:
    void unreachableWindowSystemsSayOneLine_data()
    {
        QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM; empty: unset
        QTest::addColumn<QString>("wayland"); // WAYLAND_DISPLAY; empty: unset
        QTest::addColumn<bool>("x11"); // DISPLAY kept
        QTest::newRow("a platform Qt does not have") << "bogus"
                                                     << "" << true;
        QTest::newRow("Wayland without a compositor") << "wayland"
                                                      << "wayland-0" << true;
        QTest::newRow("a dead Wayland socket and no X display") << ""
                                                                << "dead" << false;
    }
    void unreachableWindowSystemsSayOneLine()
    {
        QFETCH(QString, platform);
        QFETCH(QString, wayland);
        QFETCH(bool, x11);
        AppSession session;
        QProcessEnvironment environment = session.environment();
        environment.remove("QT_QPA_PLATFORM");
        if (!platform.isEmpty())
            environment.insert("QT_QPA_PLATFORM", platform);
        if (wayland == "dead") {
            wayland = session.path("runtime/wayland-dead");
            QVERIFY(makeDeadSocket(wayland));
        }
        if (!wayland.isEmpty())
            environment.insert("WAYLAND_DISPLAY", wayland);
        if (!x11)
            environment.remove("DISPLAY");

        const Run run = runToEnd(environment, {"-AmbrelRoots", session.path("home")});
        QCOMPARE(run.status, 1);
        const QList<QByteArray> lines = linesOf(run.error);
        QVERIFY2(lines.size() == 1 && lines.front().startsWith("ambrel: "), run.error.constData());
    }

    // Without a session bus a later launch cannot reach the first one: the lock beside the index
    // turns it away, with a bus or without, and by a link to the file too; the command line
    // reads the index meanwhile; once the first is killed the lock is free for the next launch,
    // and that one, quitting, leaves no lock file.
    void oneWindowPerIndexWithoutABus()
    {
        if (!AppSession::displayAvailable())
            QSKIP("needs an X display with a window manager: scripts/test runs this in xvfb-run");
        AppSession session;
        QVERIFY(session.ready());
        session.writeFile("home/Documents/report.txt", "quarterly report");
        const QStringList arguments {
            "-AmbrelRoots", session.path("home/Documents"), "-AmbrelSkipOnboarding", "YES"};
        // A bus address that leads nowhere: with none at all the bus library would start a bus
        // of its own (dbus-launch) from a process that already runs threads.
        QProcessEnvironment withoutBus = session.environment();
        withoutBus.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + session.path("no-bus"));

        QProcess first;
        first.setProcessEnvironment(withoutBus);
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(QStringLiteral(AMBREL_BINARY), arguments);
        QVERIFY(first.waitForStarted(30000));
        QVERIFY(!session.waitForWindow(first, "Ambrel").isEmpty());
        const QString index = session.path("data/Ambrel/index.sqlite");
        QVERIFY(AppSession::waitForIndexed(index, 1));

        for (const bool bus : {false, true}) {
            const Run later = runToEnd(bus ? session.environment() : withoutBus, arguments);
            QCOMPARE(later.status, 1);
            QVERIFY2(later.error.contains("Ambrel is already running (process "
                         + QByteArray::number(first.processId()) + ")"),
                later.error.constData());
        }
        // The same file by another name: a link to it, and a path through a linked folder.
        QVERIFY(QFile::link(index, session.path("index-link.sqlite")));
        QVERIFY(QFile::link(session.path("data/Ambrel"), session.path("linked")));
        for (const QString& named :
            {session.path("index-link.sqlite"), session.path("linked/index.sqlite")}) {
            const Run later
                = runToEnd(withoutBus, arguments + QStringList {"-AmbrelDatabase", named});
            QCOMPARE(later.status, 1);
            QVERIFY2(later.error.contains("Ambrel is already running (process "
                         + QByteArray::number(first.processId()) + ")"),
                later.error.constData());
        }
        QCOMPARE(first.state(), QProcess::Running);
        const Run find = runToEnd(withoutBus, {"find", "report"});
        QCOMPARE(find.status, 0);
        QCOMPARE(find.out, session.path("home/Documents/report.txt").toUtf8() + "\n");

        QCOMPARE(::kill(pid_t(first.processId()), SIGKILL), 0);
        QVERIFY(first.waitForFinished(30000));
        QProcess& next = session.launch(arguments);
        const QString window = session.waitForWindow(next, "Ambrel");
        QVERIFY(!window.isEmpty());
        QCOMPARE(next.state(), QProcess::Running);
        // One that quits takes its lock file with it.
        QVERIFY(QFile::exists(index + ".lock"));
        QVERIFY(AppSession::pressIn(
            window, "ctrl+q", [&] { return next.state() == QProcess::NotRunning; }));
        QCOMPARE(next.exitCode(), 0);
        QVERIFY(!QFile::exists(index + ".lock"));
    }

    // The window says why it cannot use the file, and leaves it and its folder as they were.
    void refusedIndexIsLeftAsItWas_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("another program's database") << "foreign" << QByteArray("not an index");
        QTest::newRow("an index made by a newer Ambrel")
            << "newer" << QByteArray("made by a newer version of Ambrel");
        QTest::newRow("an index the user may not write")
            << "read-only" << QByteArray("the index file cannot be written: it is read-only");
    }
    void refusedIndexIsLeftAsItWas()
    {
        if (!AppSession::displayAvailable())
            QSKIP("needs an X display with a window manager: scripts/test runs this in xvfb-run");
        QFETCH(QString, file);
        QFETCH(QByteArray, said);
        AppSession session;
        QVERIFY(session.ready());
        QDir().mkpath(session.path("index"));
        const QString index = session.path("index/index.sqlite");
        sqlite3* database = nullptr;
        QCOMPARE(sqlite3_open(index.toUtf8().constData(), &database), SQLITE_OK);
        // The newer index records a migration this version does not know; the other one only
        // the first, and opening it for writing would bring it up to date.
        const std::string migrations = std::string("PRAGMA journal_mode = WAL;")
            + "CREATE TABLE schemaMigrations (identifier TEXT NOT NULL PRIMARY KEY);"
            + "INSERT INTO schemaMigrations VALUES ('v1')"
            + (file == "newer" ? ", ('v99-from-the-future');" : ";");
        const bool made = file == "foreign" ? execute(database,
                              "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT);"
                              "INSERT INTO notes (text) VALUES ('groceries'), ('a poem');")
                                            : execute(database, migrations.c_str());
        sqlite3_close(database);
        QVERIFY(made);
        QProcessEnvironment environment = session.environment();
        QString program = QStringLiteral(AMBREL_BINARY);
        QStringList arguments {"-AmbrelDatabase", index, "-AmbrelRoots", session.path("home"),
            "-AmbrelSkipOnboarding", "YES"};
        if (file == "read-only") {
            // Root writes any file: the program then runs as an unprivileged user, in a session
            // of its own files.
            if (::geteuid() == 0) {
                // A build inside a folder only root may enter has nothing that user can run.
                if (!nobodyCanRun(program))
                    QSKIP("the unprivileged user cannot reach the program in this build folder");
                QVERIFY(runAsNobody(session, environment, program, arguments));
            }
            QVERIFY(QFile::setPermissions(
                index, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        const QStringList files = QDir(session.path("index")).entryList(QDir::Files);
        QCOMPARE(files, QStringList {"index.sqlite"});
        const QByteArray before = sha256(index);
        const QFile::Permissions permissions = QFile::permissions(index);

        QProcess app;
        app.setProcessEnvironment(environment);
        app.start(program, arguments);
        QVERIFY(app.waitForStarted(30000));
        const QString message = session.waitForWindow(app, "Ambrel");
        QVERIFY(!message.isEmpty());
        AppSession::screenshot(file);
        QVERIFY(AppSession::pressIn(
            message, "Escape", [&] { return app.state() == QProcess::NotRunning; }));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 1);
        const QByteArray error = app.readAllStandardError();
        QVERIFY2(error.contains(said) && error.contains("left as it is"), error.constData());
        QCOMPARE(sha256(index), before);
        QCOMPARE(QFile::permissions(index), permissions);
        // Nothing beside it: the lock the launch took before it looked at the file went with it.
        QCOMPARE(QDir(session.path("index")).entryList(QDir::Files), files);
    }
};

QTEST_GUILESS_MAIN(LaunchGuardsE2eTest)
#include "LaunchGuardsE2eTest.moc"
