#include "index/sql/DatabasePool.h"

#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <future>
#include <thread>

using namespace ambrel;
using namespace std::chrono_literals;

namespace {

constexpr std::uintmax_t pageSize = 4096;
constexpr std::uintmax_t framePages(std::uintmax_t bytes)
{
    return bytes / (pageSize + 24); // each page in the log has a 24-byte header
}

std::uintmax_t fileSize(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

DatabasePool::Configuration smallLog(int checkpointPages, int logPageLimit)
{
    DatabasePool::Configuration configuration;
    configuration.busyTimeout = 10s;
    configuration.checkpoints.checkpointPages = checkpointPages;
    configuration.checkpoints.logPageLimit = logPageLimit;
    configuration.checkpoints.limitWait = 100ms;
    return configuration;
}

// One row per transaction, each about a page of its own.
void insertRows(DatabasePool& pool, int from, int to, std::uintmax_t& largestLog)
{
    for (int i = from; i < to; ++i) {
        pool.write([i](DatabaseConnection& db) {
            db.execute("INSERT INTO t (id, body) VALUES (?, ?)",
                {std::int64_t(i), std::string(1500, char('a' + i % 26))});
        });
        largestLog = std::max(largestLog, fileSize(pool.path() + "-wal"));
    }
}

void verifyRows(DatabasePool& pool, int count)
{
    const auto row = pool.read([](DatabaseConnection& db) {
        return db.fetchOne("SELECT COUNT(*) AS n, SUM(length(body)) AS bytes, "
                           "SUM(substr(body, 1, 1) = char(97 + id % 26)) AS right FROM t");
    });
    QVERIFY(row);
    QCOMPARE(row->integer("n"), std::int64_t(count));
    QCOMPARE(row->integer("bytes"), std::int64_t(count) * 1500);
    QCOMPARE(row->integer("right"), std::int64_t(count));
    const auto check
        = pool.read([](DatabaseConnection& db) { return db.fetchValue("PRAGMA integrity_check"); });
    QCOMPARE(check->toText(), std::optional<std::string>("ok"));
}

} // namespace

class WalCheckpointerTest : public QObject {
    Q_OBJECT

    QTemporaryDir directory;

private slots:
    // Many small writes: the log stays near its limit, and once a reader that held an old
    // snapshot through part of them lets go, it comes back to it. Nothing written is lost,
    // open or after closing and opening again.
    void logStaysBoundedAndDataIntact_data()
    {
        QTest::addColumn<bool>("pinned");
        QTest::newRow("readers come and go") << false;
        QTest::newRow("a reader holds its snapshot for a while") << true;
    }
    void logStaysBoundedAndDataIntact()
    {
        QFETCH(bool, pinned);
        const int limit = 200;
        const std::string path
            = directory.filePath(pinned ? "pinned.sqlite" : "free.sqlite").toStdString();
        // A margin for a limit attempt that met the checkpointer's own copy and waited in vain.
        const std::uintmax_t bound = 2 * limit + 50;
        {
            DatabasePool pool(path, smallLog(20, limit));
            pool.write([](DatabaseConnection& db) {
                db.executeScript("CREATE TABLE t (id INTEGER PRIMARY KEY, body TEXT)");
            });
            std::uintmax_t largest = 0;
            if (pinned) {
                std::promise<void> release;
                std::promise<void> holding;
                std::thread reader([&] {
                    pool.read([&](DatabaseConnection& db) {
                        db.fetchValue("SELECT COUNT(*) FROM t");
                        holding.set_value();
                        release.get_future().wait();
                    });
                });
                holding.get_future().wait();
                insertRows(pool, 0, 600, largest);
                release.set_value();
                reader.join();
                QVERIFY(framePages(largest) > limit); // nothing may be copied past the reader
                largest = 0;
                insertRows(pool, 600, 1000, largest);
                largest = 0;
            }
            insertRows(pool, pinned ? 1000 : 0, 1500, largest);
            QVERIFY2(framePages(largest) <= bound, std::to_string(framePages(largest)).c_str());
            verifyRows(pool, 1500);
        }
        // The last connection to close copies the rest and removes the log.
        QCOMPARE(fileSize(path + "-wal"), std::uintmax_t(0));
        DatabasePool reopened(path, smallLog(20, limit));
        verifyRows(reopened, 1500);
    }

    // With the writer's limit out of reach, the log still reaches the file while the pool is
    // open: the checkpointer copies it on its own connection.
    void logIsCopiedOffTheWritersPath()
    {
        const std::string path = directory.filePath("copied.sqlite").toStdString();
        DatabasePool pool(path, smallLog(20, 1'000'000));
        pool.write([](DatabaseConnection& db) {
            db.executeScript("CREATE TABLE t (id INTEGER PRIMARY KEY, body TEXT)");
        });
        const auto before = fileSize(path);
        std::uintmax_t largest = 0;
        insertRows(pool, 0, 300, largest);
        QTRY_VERIFY_WITH_TIMEOUT(fileSize(path) >= before + 300 * 1500, 30'000);
        verifyRows(pool, 300);
    }
};

QTEST_GUILESS_MAIN(WalCheckpointerTest)
#include "WalCheckpointerTest.moc"
