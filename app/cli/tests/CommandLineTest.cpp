#include "index/store/IndexStore.h"
#include "index/store/tests/StoreFixture.h"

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
    QTemporaryDir directory;
    QString home = directory.filePath("home");
    QString database = directory.filePath("data/Ambrel/index.sqlite");

    explicit User(bool downloads = true)
    {
        QDir().mkpath(home + "/Documents");
        if (downloads)
            QDir().mkpath(home + "/Downloads/old");
    }

    std::string path(const QString& relative) const
    {
        return (home + "/" + relative).toStdString();
    }

    // The index, written and closed before a command reads it.
    void index(std::vector<FileRecord> records) const
    {
        IndexStore store(database.toStdString());
        store.upsert(records);
    }

    struct Run {
        int status = -1;
        QByteArray out;
        QString error;
    };

    Run run(const QStringList& arguments, const QByteArray& input = {}) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        environment.insert("XDG_DATA_HOME", directory.filePath("data"));
        environment.insert("XDG_CONFIG_HOME", directory.filePath("config"));
        environment.insert("XDG_STATE_HOME", directory.filePath("state"));
        // No session bus: no running application to ask.
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + directory.filePath("no-bus"));
        environment.insert("LANG", "C.UTF-8");
        process.setProcessEnvironment(environment);
        process.start(AMBREL_BINARY, arguments);
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(120000))
            return {};
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
    }
};

FileRecord at(const std::string& path, double date)
{
    FileRecord record = makeRecord(path, FileCategory::documents, date);
    record.addedAt = date;
    return record;
}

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
        QTest::newRow("default limit") << QStringList {"find", "invoice"} << 0 << 3;
        QTest::newRow("limit 1") << QStringList {"find", "--limit", "1", "invoice"} << 0 << 1;
        QTest::newRow("limit 200") << QStringList {"find", "--limit=200", "invoice"} << 0 << 3;
        QTest::newRow("limit 0") << QStringList {"find", "--limit", "0", "invoice"} << 2 << 0;
        QTest::newRow("limit 201") << QStringList {"find", "--limit", "201", "invoice"} << 2 << 0;
        QTest::newRow("limit -1") << QStringList {"find", "--limit", "-1", "invoice"} << 2 << 0;
        QTest::newRow("limit not a number")
            << QStringList {"find", "--limit", "x", "invoice"} << 2 << 0;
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
        if (status == 2 && arguments.contains("--limit"))
            QVERIFY2(run.error.contains("The limit must be a number from 1 to 200."),
                qPrintable(run.error));
    }

    void pathsWithLineBreaksSurviveNulAndJson()
    {
        User user;
        const std::string odd = user.path("Documents/two\nlines report.txt");
        user.index({at(odd, 1'700'000'000), at(user.path("Documents/report.txt"), 1'600'000'000)});

        auto run = user.run({"find", "-0", "report"});
        QCOMPARE(run.status, 0);
        QList<QByteArray> found = run.out.split('\0');
        QCOMPARE(found.takeLast(), QByteArray()); // every path ends in a NUL
        std::sort(found.begin(), found.end(),
            [](const QByteArray& a, const QByteArray& b) { return a.size() > b.size(); });
        QCOMPARE(found,
            (QList<QByteArray> {QByteArray::fromStdString(odd),
                QByteArray::fromStdString(user.path("Documents/report.txt"))}));

        run = user.run({"find", "--json", "report"});
        QCOMPARE(run.status, 0);
        const QJsonArray array = QJsonDocument::fromJson(run.out).array();
        QCOMPARE(array.size(), 2);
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
        QTest::newRow("nothing arrived") << true << false << 1;
        QTest::newRow("no Downloads folder") << false << true << 1;
    }
    void latestDownload()
    {
        QFETCH(bool, downloadsFolder);
        QFETCH(bool, filesInDownloads);
        QFETCH(int, status);
        User user(downloadsFolder);
        std::vector<FileRecord> records {at(user.path("Documents/newest.txt"), 1'900'000'000)};
        if (filesInDownloads) {
            records.push_back(at(user.path("Downloads/a.zip"), 1'700'000'000));
            records.push_back(at(user.path("Downloads/old/b.zip"), 1'800'000'000));
        }
        user.index(records);
        const auto run = user.run({"latest-download"});
        QCOMPARE(run.status, status);
        if (status == 0) {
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
        QCOMPARE(run.status, 1);
        QVERIFY(!QFileInfo::exists(user.database));
        QVERIFY(!QFileInfo::exists(QFileInfo(user.database).path()));

        // An index of an older version is neither migrated nor read.
        QDir().mkpath(QFileInfo(user.database).path());
        {
            IndexStore store(user.database.toStdString());
            store.pool().write([](DatabaseConnection& db) {
                db.execute("DELETE FROM schemaMigrations WHERE identifier = 'v8-tallies'");
            });
        }
        run = user.run({"find", "report"});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.error.contains("needs updating"), qPrintable(run.error));
        DatabaseConnection check(user.database.toStdString(), DatabaseConnection::Mode::ReadOnly,
            std::chrono::seconds(10));
        QCOMPARE(check
                     .fetchValue("SELECT COUNT(*) FROM schemaMigrations"
                                 " WHERE identifier = 'v8-tallies'")
                     ->toInteger(),
            std::optional<std::int64_t>(0)); // still without it
    }

    void searchWithoutAnApplicationHasNothingToAsk()
    {
        User user;
        const auto run = user.run({"search", "--json", "x"});
        QCOMPARE(run.status, 2);
        QVERIFY(run.error.contains("Usage:"));
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
