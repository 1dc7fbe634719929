/*
 * Runs the built ambrel program as a child process against a temporary home and fixture index,
 * checking find, latest-download and search end to end by exit status, raw standard output and
 * standard error text. User makes the folders, writes the index with IndexStore and starts the
 * program with HOME and the XDG folders pointing into its temporary directory, so the index it
 * wrote is the one the command opens by default. Each test indexes first and runs second.
 * HungApplication and HungInstance hold the bus name on a private bus, so the two-second give-up
 * path can be tested.
 */
#include "app/platform/tests/PrivateBus.h"
#include "index/store/IndexStore.h"
#include "index/store/tests/StoreFixture.h"

#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

namespace {

// A user with a home folder and an index of a few files, and no Ambrel running: the commands
// read the default index themselves.
struct User {
    // Declared first on purpose: members are built in declaration order, and home and database
    // below call directory.filePath, so moving this member down would use an unbuilt
    // QTemporaryDir.
    QTemporaryDir directory;
    QString home = directory.filePath("home");
    // The place the command is expected to find its default index once run sets XDG_DATA_HOME to
    // the data folder of this directory.
    QString database = directory.filePath("data/Ambrel/index.sqlite");

    // With downloads false no Downloads folder exists at all, which is the "no Downloads folder"
    // row of latestDownload; Documents is made in every case.
    explicit User(bool downloads = true)
    {
        QDir().mkpath(home + "/Documents");
        if (downloads)
            QDir().mkpath(home + "/Downloads/old");
    }

    // The absolute path as bytes for a FileRecord; relative may hold any character, a line break
    // included, and it comes through unchanged.
    std::string path(const QString& relative) const
    {
        return (home + "/" + relative).toStdString();
    }

    // The index, written and closed before a command reads it.
    void index(std::vector<FileRecord> records) const
    {
        // A local store, so it is closed when index returns, before any run starts.
        IndexStore store(database.toStdString());
        store.upsert(records);
    }

    // status stays -1 when the process does not finish in time or crashes; out is kept as bytes
    // because -0 writes NULs and paths need not be UTF-8.
    struct Run {
        int status = -1;
        QByteArray out;
        QString error;
    };

    // The session bus the commands see: none unless a test gives one.
    QString busAddress;
    // What the commands see of the display: the test's offscreen platform unless cleared.
    bool display = true;
    // Read only when display is false: empty leaves DISPLAY unset, while a value such as ":4093"
    // points the child at a display that is not there.
    QString x11Display;

    // Starts AMBREL_BINARY with the arguments, feeds input to its standard input and waits up to
    // 120 seconds.
    Run run(const QStringList& arguments, const QByteArray& input = {}) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removing all three variables leaves the child no display of any kind to open.
        if (!display) {
            environment.remove("QT_QPA_PLATFORM");
            environment.remove("WAYLAND_DISPLAY");
            environment.remove("DISPLAY");
            if (!x11Display.isEmpty())
                environment.insert("DISPLAY", x11Display);
        }
        // HOME and every XDG folder point into the temporary directory, so the default index, the
        // configuration and the state folder (where aMissingDisplay looks for crash reports) all
        // belong to this user.
        environment.insert("HOME", home);
        environment.insert("XDG_DATA_HOME", directory.filePath("data"));
        environment.insert("XDG_CONFIG_HOME", directory.filePath("config"));
        environment.insert("XDG_STATE_HOME", directory.filePath("state"));
        // No session bus: no running application to ask.
        environment.insert("DBUS_SESSION_BUS_ADDRESS",
            busAddress.isEmpty() ? "unix:path=" + directory.filePath("no-bus") : busAddress);
        // Fixes the child's locale, whatever the machine running the tests uses.
        environment.insert("LANG", "C.UTF-8");
        process.setProcessEnvironment(environment);
        process.start(AMBREL_BINARY, arguments);
        // The input goes in before the wait, and closing the channel gives end of file, so a
        // command reading a line returns even when input is empty.
        process.write(input);
        process.closeWriteChannel();
        // A run that times out returns the default Run, whose status of -1 fails any comparison
        // with an expected status.
        if (!process.waitForFinished(120000))
            return {};
        // A crash yields -1 instead of an exit code, so a crashing command can never pass as
        // status 0.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
    }
};

// The object a later launch hands its arguments to, silent as HungApplication.
class HungInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.ambrel.Ambrel")

public slots:
    // Exported by ExportAllSlots on /app/ambrel/Ambrel; a later launch handing its arguments here
    // gets no answer while the test thread waits, as in the "a later launch" row.
    void Activate(const QStringList&) { }
};

// Holds the application's bus name and objects but never answers while the test waits for a
// command: calls to it are delivered to the test's own thread, which is blocked meanwhile.
class HungApplication : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.ambrel.Actions")

public:
    // Registers both objects, then the service name; && stops at the first failure, so false means
    // the claim did not complete.
    bool claim(QDBusConnection bus)
    {
        return bus.registerObject("/app/ambrel/Actions", this, QDBusConnection::ExportAllSlots)
            && bus.registerObject("/app/ambrel/Ambrel", &instance_, QDBusConnection::ExportAllSlots)
            && bus.registerService("app.ambrel.Ambrel");
    }

public slots:
    // These bodies run only after the test thread is free again; during a run the calls wait in
    // its queue, which is what makes the application look hung.
    QList<QByteArray> Find(const QString&, int) { return {}; }
    QByteArray LatestDownload() { return {}; }
    void Search(const QString&) { }

private:
    HungInstance instance_;
};

// Sets addedAt to the same date as the fixture record, so a record sits at the same point in time
// whichever of the two dates a command orders by.
FileRecord at(const std::string& path, double date)
{
    FileRecord record = makeRecord(path, FileCategory::documents, date);
    record.addedAt = date;
    return record;
}

// Splits output into lines, dropping the empty piece after the final line break: "a\nb\n" gives
// [a, b], and empty output gives an empty list, so a count of 0 works.
QList<QByteArray> lines(const QByteArray& out)
{
    QList<QByteArray> result = out.split('\n');
    if (!result.isEmpty() && result.back().isEmpty())
        result.pop_back();
    return result;
}

} // namespace

// `ambrel find`, `ambrel latest-download` and `ambrel search` end to end, on a fixture index and
// without a running application.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void findChecksTheLimit_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("found");
        // Three indexed names contain "invoice", so the default limit of 20 finds all 3; only
        // invoice-beta also matches "beta", hence 1 for the joined words.
        QTest::newRow("default limit") << QStringList {"find", "invoice"} << 0 << 3;
        QTest::newRow("limit 1") << QStringList {"find", "--limit", "1", "invoice"} << 0 << 1;
        QTest::newRow("limit 200") << QStringList {"find", "--limit=200", "invoice"} << 0 << 3;
        // Limits out of range or not a number end with status 2 and no output, since the limit is
        // checked in parse before any index is read.
        QTest::newRow("limit 0") << QStringList {"find", "--limit", "0", "invoice"} << 2 << 0;
        QTest::newRow("limit 201") << QStringList {"find", "--limit", "201", "invoice"} << 2 << 0;
        QTest::newRow("limit -1") << QStringList {"find", "--limit", "-1", "invoice"} << 2 << 0;
        QTest::newRow("limit not a number")
            << QStringList {"find", "--limit", "x", "invoice"} << 2 << 0;
        // A text that reduces to nothing is not an error: status 0 and no lines.
        QTest::newRow("text that parses to nothing") << QStringList {"find", "the"} << 0 << 0;
        QTest::newRow("words joined") << QStringList {"find", "invoice", "beta"} << 0 << 1;
        QTest::newRow("unknown option") << QStringList {"find", "--everything", "x"} << 2 << 0;
        QTest::newRow("both formats") << QStringList {"find", "--json", "-0", "x"} << 2 << 0;
    }
    void findChecksTheLimit()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(int, found);
        User user;
        user.index({at(user.path("Documents/invoice-alpha.pdf"), 1'700'000'000),
            at(user.path("Documents/invoice-beta.pdf"), 1'700'100'000),
            at(user.path("Downloads/invoice-gamma.pdf"), 1'700'200'000)});
        const auto run = user.run(arguments);
        QCOMPARE(run.status, status);
        QCOMPARE(lines(run.out).size(), found);
        // Only rows giving --limit as a separate argument are checked for the message; the
        // --limit=200 row succeeds and has no message to check.
        if (status == 2 && arguments.contains("--limit"))
            QVERIFY2(run.error.contains("The limit must be a number from 1 to 200."),
                qPrintable(run.error));
    }

    void pathsWithLineBreaksSurviveNulAndJson()
    {
        User user;
        // A path with a line break in it, which plain line output would split in two.
        const std::string odd = user.path("Documents/two\nlines report.txt");
        user.index({at(odd, 1'700'000'000), at(user.path("Documents/report.txt"), 1'600'000'000)});

        auto run = user.run({"find", "-0", "report"});
        QCOMPARE(run.status, 0);
        QList<QByteArray> found = run.out.split('\0');
        QCOMPARE(found.takeLast(), QByteArray()); // every path ends in a NUL
        // The order of the two results is not fixed, so they are sorted by length, longest first:
        // the odd path is the longer of the two.
        std::sort(found.begin(), found.end(),
            [](const QByteArray& a, const QByteArray& b) { return a.size() > b.size(); });
        QCOMPARE(found,
            (QList<QByteArray> {QByteArray::fromStdString(odd),
                QByteArray::fromStdString(user.path("Documents/report.txt"))}));

        run = user.run({"find", "--json", "report"});
        QCOMPARE(run.status, 0);
        const QJsonArray array = QJsonDocument::fromJson(run.out).array();
        QCOMPARE(array.size(), 2);
        // Picks whichever element holds the line break, since the array's order is not fixed
        // either.
        const QJsonObject first = array[0].toObject()["path"].toString().contains('\n')
            ? array[0].toObject()
            : array[1].toObject();
        QCOMPARE(first["path"].toString(), QString::fromStdString(odd));
        QCOMPARE(first["name"].toString(), "two\nlines report.txt");
    }

    void aMissingTextIsAskedFor()
    {
        User user;
        user.index({at(user.path("Documents/budget.ods"), 1'700'000'000)});
        // With no words, find asks its question on standard error and reads "budget" from standard
        // input; the trailing line break is not part of the text.
        const auto run = user.run({"find"}, "budget\n");
        QCOMPARE(run.status, 0);
        QVERIFY(run.error.contains("What are you looking for?"));
        QCOMPARE(lines(run.out),
            QList<QByteArray> {QByteArray::fromStdString(user.path("Documents/budget.ods"))});
    }

    void latestDownload_data()
    {
        QTest::addColumn<bool>("downloadsFolder");
        QTest::addColumn<bool>("filesInDownloads");
        QTest::addColumn<int>("status");
        QTest::newRow("the newest arrival below Downloads") << true << true << 0;
        // A Downloads folder holding nothing indexed fails with status 1, the one failure kind
        // that is not a usage error.
        QTest::newRow("nothing arrived") << true << false << 1;
        // Without the folder the same message and status come back even though records under
        // Downloads are in the index.
        QTest::newRow("no Downloads folder") << false << true << 1;
    }
    void latestDownload()
    {
        QFETCH(bool, downloadsFolder);
        QFETCH(bool, filesInDownloads);
        QFETCH(int, status);
        User user(downloadsFolder);
        // Newer than anything in Downloads but outside it, so it must never be the answer.
        std::vector<FileRecord> records {at(user.path("Documents/newest.txt"), 1'900'000'000)};
        if (filesInDownloads) {
            records.push_back(at(user.path("Downloads/a.zip"), 1'700'000'000));
            records.push_back(at(user.path("Downloads/old/b.zip"), 1'800'000'000));
        }
        user.index(records);
        const auto run = user.run({"latest-download"});
        QCOMPARE(run.status, status);
        if (status == 0) {
            // b.zip sits in the subfolder old and is newer than a.zip, so files below Downloads
            // count and the newest of them wins.
            QCOMPARE(run.out, QByteArray::fromStdString(user.path("Downloads/old/b.zip") + "\n"));
        } else {
            QCOMPARE(run.error.trimmed(), "Nothing has arrived in Downloads yet.");
            QVERIFY(run.out.isEmpty());
        }
    }

    void theIndexIsOnlyRead()
    {
        User user;
        // No index yet: none is made.
        auto run = user.run({"find", "report"});
        // Without an index find fails with status 1 and creates neither the file nor its folder.
        QCOMPARE(run.status, 1);
        QVERIFY(!QFileInfo::exists(user.database));
        QVERIFY(!QFileInfo::exists(QFileInfo(user.database).path()));

        // An index of an older version is neither migrated nor read.
        QDir().mkpath(QFileInfo(user.database).path());
        {
            IndexStore store(user.database.toStdString());
            store.pool().write([](DatabaseConnection& db) {
                // Removing one applied migration makes the index look older than the program
                // expects.
                db.execute("DELETE FROM schemaMigrations WHERE identifier = 'v8-tallies'");
            });
        }
        run = user.run({"find", "report"});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.error.contains("needs updating"), qPrintable(run.error));
        // Opened read-only to confirm the failed run did not apply the missing migration.
        DatabaseConnection check(user.database.toStdString(), DatabaseConnection::Mode::ReadOnly,
            std::chrono::seconds(10));
        QCOMPARE(check
                     .fetchValue("SELECT COUNT(*) FROM schemaMigrations"
                                 " WHERE identifier = 'v8-tallies'")
                     ->toInteger(),
            std::optional<std::int64_t>(0)); // still without it
    }

    // JSON holds text: a path that is not UTF-8 goes out as its exact bytes, never as a text
    // with U+FFFD in it, which would name another file.
    void jsonNeverNamesAnotherFile_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("text");
        QTest::newRow("plain") << QByteArray("setup.zip") << true;
        QTest::newRow("letters beyond ASCII") << QByteArray("łódź.zip") << true;
        QTest::newRow("a replacement character itself") << QByteArray("\xef\xbf\xbd.zip") << true;
        QTest::newRow("a Latin-1 byte") << QByteArray("caf\xe9.zip") << false;
        QTest::newRow("a lone continuation byte") << QByteArray("a\x80.zip") << false;
        QTest::newRow("an overlong slash") << QByteArray("a\xc0\xaf.zip") << false;
        QTest::newRow("half a surrogate pair") << QByteArray("a\xed\xa0\x80.zip") << false;
        QTest::newRow("cut off at the end") << QByteArray("a.zip\xe2\x82") << false;
    }
    void jsonNeverNamesAnotherFile()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, text);
        User user;
        const std::string path = user.path("Downloads/") + name.toStdString();
        FileRecord record = at(path, 1'700'000'000);
        // The record's name carries the same raw bytes as the end of its path.
        record.name = name.toStdString();
        user.index({record});

        const auto run = user.run({"latest-download", "--json"});
        QCOMPARE(run.status, 0);
        const QJsonObject object = QJsonDocument::fromJson(run.out).object();
        QVERIFY2(!object.isEmpty(), run.out.constData());
        QCOMPARE(object.contains("path"), text);
        QCOMPARE(object.contains("pathBase64"), !text);
        // Whichever key is present, decoding it must give back the exact bytes of the indexed
        // path.
        const QByteArray written = text
            ? object["path"].toString().toUtf8()
            : QByteArray::fromBase64(object["pathBase64"].toString().toLatin1());
        QCOMPARE(written, QByteArray::fromStdString(path));

        // The other formats write the bytes as they are.
        QCOMPARE(user.run({"latest-download", "-0"}).out, QByteArray::fromStdString(path + '\0'));
    }

    // A text longer than a search field holds is refused before anything is asked or read.
    void longTextsAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("status");
        // 4096 characters is accepted; one more, 4097, is refused with status 2.
        const QString bound(4096, 'a');
        QTest::newRow("find, at the bound") << QStringList {"find", bound} << QByteArray() << 0;
        QTest::newRow("find, one past it")
            << QStringList {"find", bound + "b"} << QByteArray() << 2;
        QTest::newRow("find, words that add up past it")
            << QStringList {"find", QString(2048, 'a'), QString(2048, 'b')} << QByteArray() << 2;
        // The bound also holds for a line read from standard input: 5000 characters is refused.
        QTest::newRow("find, a long line asked for") << QStringList {
            "find"} << QByteArray(5000, 'x') + "\n" << 2;
        QTest::newRow("search, one past it")
            << QStringList {"search", bound + "b"} << QByteArray() << 2;
    }
    void longTextsAreRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, status);
        User user;
        user.index({at(user.path("Documents/budget.ods"), 1'700'000'000)});
        const auto run = user.run(arguments, input);
        QCOMPARE(run.status, status);
        if (status != 0) {
            QVERIFY2(run.error.contains("The search text is longer than 4096 characters."),
                qPrintable(run.error));
            // A refused text writes nothing to standard output.
            QVERIFY(run.out.isEmpty());
        }
    }

    // Help, the version and the commands that read the index need no display; starting the
    // window without one is a line of explanation, not an abort.
    void aMissingDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("x11Display"); // empty: DISPLAY unset
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said"); // on standard output for 0, else on standard error
        QTest::newRow("help") << QStringList {"--help"} << "" << 0 << "ambrel find";
        QTest::newRow("short help") << QStringList {"-h"} << "" << 0 << "Usage:";
        QTest::newRow("version") << QStringList {"--version"} << "" << 0 << "Ambrel 0.1.0";
        QTest::newRow("find") << QStringList {"find", "budget"} << "" << 0 << "budget.ods";
        // No arguments means the main window, which needs a display and must fail with a single
        // line.
        QTest::newRow("the window") << QStringList {} << "" << 1 << "DISPLAY is not set";
        QTest::newRow("the panel")
            << QStringList {"--toggle-quick-search"} << "" << 1 << "DISPLAY is not set";
        QTest::newRow("search starts the window")
            << QStringList {"search", "budget"} << "" << 1 << "DISPLAY is not set";
        QTest::newRow("a display that is not there")
            << QStringList {} << ":4093" << 1 << "cannot connect to the display :4093";
    }
    void aMissingDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, x11Display);
        QFETCH(int, status);
        QFETCH(QString, said);
        User user;
        user.index({at(user.path("Documents/budget.ods"), 1'700'000'000)});
        user.display = false;
        user.x11Display = x11Display;
        const auto run = user.run(arguments);
        QCOMPARE(run.status, status);
        if (status == 0) {
            QVERIFY2(QString::fromUtf8(run.out).contains(said), run.out.constData());
        } else {
            QVERIFY2(run.error.contains(said), qPrintable(run.error));
            // The explanation is one line: after trimming there is no line break left in it.
            QCOMPARE(run.error.trimmed().count('\n'), 0);
            // Failing for want of a display must not leave a crash report in the state folder.
            QVERIFY(!QFileInfo::exists(user.directory.filePath("state/Ambrel/crash-reports")));
        }
    }

    // An application that holds the bus name but does not answer is given up on: find and
    // latest-download read the index themselves, search and a later launch say so.
    void anApplicationThatDoesNotAnswer_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::newRow("find") << QStringList {"find", "budget"} << 0;
        QTest::newRow("latest-download") << QStringList {"latest-download"} << 0;
        QTest::newRow("search") << QStringList {"search", "budget"} << 1;
        QTest::newRow("a later launch") << QStringList {} << 1;
    }
    void anApplicationThatDoesNotAnswer()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        // A dbus-daemon of the test's own, so no real session bus or running application is
        // involved.
        PrivateBus bus;
        QVERIFY2(bus.running(), "dbus-daemon did not start");
        HungApplication hung;
        // The hung object takes the bus name on its own connection; the command then sees a
        // running application that never answers.
        QVERIFY(hung.claim(bus.connect("hung")));
        User user;
        user.busAddress = bus.address();
        const std::string file = user.path("Downloads/budget.ods");
        // The file sits in Downloads and matches "budget", so both find and latest-download print
        // it once they fall back to reading the index.
        user.index({at(file, 1'700'000'000)});
        const auto run = user.run(arguments);
        QCOMPARE(run.status, status);
        if (status == 0)
            QCOMPARE(run.out, QByteArray::fromStdString(file + "\n"));
        else
            QVERIFY2(run.error.contains("does not answer"), qPrintable(run.error));
    }

    // A reader names what is wrong with an index it cannot read and leaves nothing beside it.
    void unreadableIndexesAreNamed_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("said");
        QTest::newRow("empty") << "empty"
                               << "is damaged";
        QTest::newRow("cut off") << "cut off"
                                 << "is damaged";
        QTest::newRow("a newer version") << "newer"
                                         << "was made by a newer Ambrel";
        QTest::newRow("another program's database") << "foreign"
                                                    << "is not an Ambrel index";
    }
    void unreadableIndexesAreNamed()
    {
        QFETCH(QString, change);
        QFETCH(QString, said);
        User user;
        std::vector<FileRecord> records;
        // Three hundred records, so the "cut off" row halves a file holding real content.
        for (int i = 0; i < 300; ++i)
            records.push_back(at(user.path("Documents/report-" + QString::number(i) + ".txt"), i));
        user.index(records);
        if (change == "newer") {
            IndexStore store(user.database.toStdString());
            store.pool().write([](DatabaseConnection& db) {
                // An applied migration this program does not know marks the index as made by a
                // newer version.
                db.execute("INSERT INTO schemaMigrations VALUES ('v99-from-the-future')");
            });
        } else if (change == "foreign") {
            // The index is replaced by a SQLite database with only an unrelated table in it.
            QVERIFY(QFile::remove(user.database));
            DatabaseConnection db(user.database.toStdString(),
                DatabaseConnection::Mode::ReadWriteCreate, std::chrono::milliseconds(1000));
            db.executeScript("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)");
        } else {
            QFile file(user.database);
            // Empties the file, or cuts it to half its size.
            QVERIFY(file.resize(change == "empty" ? 0 : file.size() / 2));
        }
        const auto run = user.run({"find", "report"});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.error.contains(said), qPrintable(run.error));
        // None of these cases may be reported as an index that only needs updating.
        QVERIFY(!run.error.contains("needs updating"));
        // After the failed read the folder holds only the index file: no journal or other file was
        // left beside it.
        QCOMPARE(QDir(QFileInfo(user.database).path()).entryList(QDir::Files),
            QStringList {"index.sqlite"});
    }

    void searchWithoutAnApplicationHasNothingToAsk()
    {
        User user;
        // search takes no output format, so --json is a usage error: status 2 with the usage text
        // after the message, before any bus or index is touched.
        const auto run = user.run({"search", "--json", "x"});
        QCOMPARE(run.status, 2);
        QVERIFY(run.error.contains("Usage:"));
    }
};

// Runs the tests without a GUI application; each command under test runs in its own process.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
