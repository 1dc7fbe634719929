#include "app/tests/AppSession.h"

#include <QtTest>

#include <sqlite3.h>

using namespace ambrel::test;

namespace {

// Runs `cmake --install` of this build into a folder; its output when it failed, else empty.
QString install(const QString& prefix, const QString& destination)
{
    QProcess cmake;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (destination.isEmpty())
        environment.remove("DESTDIR");
    else
        environment.insert("DESTDIR", destination);
    cmake.setProcessEnvironment(environment);
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(AMBREL_CMAKE),
        {"--install", QStringLiteral(AMBREL_BUILD_DIR), "--prefix", prefix});
    if (!cmake.waitForFinished(300000))
        return QStringLiteral("cmake --install did not end");
    if (cmake.exitStatus() != QProcess::NormalExit || cmake.exitCode() != 0)
        return QString::fromLocal8Bit(cmake.readAll());
    return {};
}

// The stored text of one file and whether it is still waiting for it; ("", -1) when unread.
std::pair<QString, int> storedText(const QString& databasePath, const QString& path)
{
    std::pair<QString, int> found {QString(), -1};
    sqlite3* database = nullptr;
    if (sqlite3_open_v2(databasePath.toUtf8().constData(), &database, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_busy_timeout(database, 5000);
        sqlite3_stmt* statement = nullptr;
        const QByteArray bytes = path.toUtf8();
        if (sqlite3_prepare_v2(database, "SELECT contentText, textStatus FROM file WHERE path = ?",
                -1, &statement, nullptr)
                == SQLITE_OK
            && sqlite3_bind_text(statement, 1, bytes.constData(), int(bytes.size()), SQLITE_STATIC)
                == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW) {
            if (const auto* text = sqlite3_column_text(statement, 0))
                found.first = QString::fromUtf8(reinterpret_cast<const char*>(text));
            found.second = sqlite3_column_int(statement, 1);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(database);
    return found;
}

// An installed ambrel running in the session; ended when this goes.
struct Running {
    QProcess process;
    ~Running()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished(30000);
        }
    }
};

} // namespace

// Ambrel installed with `cmake --install` into a folder of its own, as a packager or a user
// with a prefix would: the installed program reads text through the helper installed with it,
// and through no other.
class InstallE2eTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        if (!AppSession::displayAvailable())
            QSKIP("needs an X display with a window manager: scripts/test runs this in xvfb-run");
    }

    void installedProgramReadsText_data()
    {
        QTest::addColumn<bool>("staged");
        QTest::addColumn<bool>("withHelper");

        QTest::newRow("a prefix of its own") << false << true;
        QTest::newRow("staged with DESTDIR") << true << true;
        // Without its own helper it reads no text: no helper elsewhere (such as the build
        // folder's) stands in for it.
        QTest::newRow("its helper removed") << false << false;
    }

    void installedProgramReadsText()
    {
        QFETCH(bool, staged);
        QFETCH(bool, withHelper);

        AppSession session;
        QVERIFY(session.ready());
        const QString stage = session.path("stage");
        const QString prefix = staged ? QStringLiteral("/opt/ambrel") : session.path("prefix");
        const QString failure = install(prefix, staged ? stage : QString());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QString root = staged ? stage + prefix : prefix;
        const QString program = root + "/bin/ambrel";
        const QString helper = root + "/libexec/ambrel/ambrel-extract";
        QVERIFY(QFileInfo(program).isExecutable());
        QVERIFY(QFileInfo(helper).isExecutable());
        if (!withHelper)
            QVERIFY(QFile::remove(helper));

        QDir().mkpath(session.path("tree/Documents"));
        QVERIFY(QFile::copy(QStringLiteral(AMBREL_SOURCE_DIR "/extract/tests/data/text.pdf"),
            session.path("tree/Documents/scan.pdf")));
        const QString database = session.path("index.sqlite");
        const QString pdf = session.path("tree/Documents/scan.pdf");

        Running app;
        app.process.setProcessEnvironment(session.environment());
        app.process.setProcessChannelMode(QProcess::ForwardedChannels);
        app.process.start(program,
            {"-AmbrelRoots", session.path("tree/Documents"), "-AmbrelDatabase", database,
                "-AmbrelSkipOnboarding", "YES"});
        QVERIFY(app.process.waitForStarted(30000));
        QVERIFY(AppSession::waitForIndexed(database, 1));

        if (!withHelper) {
            // Long enough for a helper to start and read a page, on a busy machine too.
            QTest::qWait(20000);
            QCOMPARE(storedText(database, pdf), std::make_pair(QString(), 0));
            QCOMPARE(app.process.state(), QProcess::Running);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            storedText(database, pdf).first.startsWith("Annual report"), 150000);

        // The installed command line finds it by a word of its text (asking the running
        // program).
        QProcess find;
        find.setProcessEnvironment(session.environment());
        find.start(program, {"find", "tomatoes"});
        QVERIFY(find.waitForFinished(120000));
        QCOMPARE(find.exitCode(), 0);
        QCOMPARE(find.readAllStandardOutput(), (pdf + "\n").toUtf8());
    }
};

QTEST_GUILESS_MAIN(InstallE2eTest)
#include "InstallE2eTest.moc"
