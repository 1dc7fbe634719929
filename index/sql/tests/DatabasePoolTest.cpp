#include "index/sql/DatabasePool.h"
#include "index/sql/DatabaseMigrator.h"
#include "index/sql/SmallCacheRead.h"
#include "index/sql/tests/DatabaseLockHolder.h"
#include "index/sql/tests/UnprivilegedUser.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <future>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <type_traits>
#include <vector>

#include <sys/stat.h>

using namespace ambrel;

namespace {

std::string readAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

void writeAll(const std::string& path, const std::string& bytes)
{
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

DatabasePool::Configuration quickConfiguration()
{
    DatabasePool::Configuration configuration;
    configuration.busyTimeout = std::chrono::milliseconds(200);
    return configuration;
}

} // namespace

class DatabasePoolTest : public QObject {
    Q_OBJECT

    QTemporaryDir directory;
    std::string path(const char* name) { return directory.filePath(name).toStdString(); }

private slots:
    void valuesRoundTripByColumnName()
    {
        DatabasePool pool(path("values.sqlite"), quickConfiguration());
        const std::string oddText = std::string("a\0b'\"\n\xff\xfe%_", 11);
        const SqlBlob blob {0, 1, 2, 255};
        pool.write([&](DatabaseConnection& db) {
            db.executeScript("CREATE TABLE t (i INTEGER, r DOUBLE, s TEXT, b BLOB, n TEXT)");
            db.execute("INSERT INTO t VALUES (?, ?, ?, ?, ?)",
                {std::int64_t {1} << 40, 2.5, oddText, blob, std::optional<int>()});
        });
        auto row = pool.read([](DatabaseConnection& db) {
            return db.fetchOne("SELECT b, n, s AS text, r, i FROM t");
        });
        QVERIFY(row.has_value());
        QCOMPARE(row->integer("i"), std::int64_t {1} << 40);
        QCOMPARE(row->real("r"), 2.5);
        QCOMPARE(row->real("i"), double(std::int64_t {1} << 40));
        QVERIFY(row->text("text") == oddText);
        QVERIFY(row->optionalBlob("b") == blob);
        QVERIFY(!row->optionalText("n").has_value());
        QVERIFY(!row->optionalText("missing").has_value());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, row->text("n"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, row->integer("text"));
    }

    // A row read in place gives what the same row read as a SqlRow gives, value or error, for
    // every accessor, whatever order the columns are asked for in.
    void cursorReadsAsARowDoes_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::newRow("select-list order") << QStringList {"i", "r", "s", "n", "b", "missing"};
        QTest::newRow("reversed") << QStringList {"missing", "b", "n", "s", "r", "i"};
        QTest::newRow("repeated") << QStringList {"s", "s", "i", "s", "missing", "i"};
    }

    void cursorReadsAsARowDoes()
    {
        QFETCH(QStringList, order);
        DatabasePool pool(path("cursor.sqlite"), quickConfiguration());
        pool.write([&](DatabaseConnection& db) {
            db.executeScript("CREATE TABLE IF NOT EXISTS t (i INTEGER, r DOUBLE, s TEXT, b BLOB, "
                             "n TEXT); DELETE FROM t");
            db.execute("INSERT INTO t VALUES (?, ?, ?, ?, ?)",
                {std::int64_t {1} << 40, 2.5, std::string("a\0b", 3), SqlBlob {0, 255},
                    SqlValue()});
            db.execute("INSERT INTO t VALUES (?, ?, ?, ?, ?)", {1e300, -0.5, "", SqlBlob {}, "x"});
        });
        // Each accessor's result as text, "throws" for a DatabaseError.
        const auto outcomes = [&](const auto& row) {
            QStringList seen;
            const auto show = [&](const auto& read) {
                try {
                    const auto value = read();
                    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>)
                        seen << QString::fromStdString(value);
                    else if constexpr (std::is_arithmetic_v<std::decay_t<decltype(value)>>)
                        seen << QString::number(value);
                    else if (!value)
                        seen << "none";
                    else if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, std::string>)
                        seen << QString::fromStdString(*value);
                    else
                        seen << QString::number(*value);
                } catch (const DatabaseError&) {
                    seen << "throws";
                }
            };
            for (const QString& column : order) {
                const std::string name = column.toStdString();
                show([&] { return row.text(name); });
                show([&] { return row.optionalText(name); });
                show([&] { return row.integer(name); });
                show([&] { return row.optionalInteger(name); });
                show([&] { return row.real(name); });
                show([&] { return row.optionalReal(name); });
            }
            return seen;
        };
        // The cursor's views of texts read as its copies do, errors included.
        const auto texts = [&](const SqlCursor& row, bool views) {
            QStringList seen;
            const auto show = [&](const auto& read) {
                try {
                    const std::optional<std::string> value = read();
                    seen << (value ? QString::fromStdString(*value) : QString("none"));
                } catch (const DatabaseError&) {
                    seen << "throws";
                }
            };
            for (const QString& column : order) {
                const std::string name = column.toStdString();
                show([&]() -> std::optional<std::string> {
                    return views ? std::string(row.textView(name)) : row.text(name);
                });
                show([&]() -> std::optional<std::string> {
                    if (!views)
                        return row.optionalText(name);
                    const auto view = row.optionalTextView(name);
                    return view ? std::optional(std::string(*view)) : std::nullopt;
                });
            }
            return seen;
        };
        // The cursor's cells hold the values a row holds, of every type.
        const auto valueOf = [](const SqlCursor::Cell& cell) -> SqlValue {
            switch (cell.type) {
            case SqlCursor::Cell::Type::integer:
                return cell.integer;
            case SqlCursor::Cell::Type::real:
                return cell.real;
            case SqlCursor::Cell::Type::text:
                return std::string(cell.bytes);
            case SqlCursor::Cell::Type::blob:
                return SqlBlob(cell.bytes.begin(), cell.bytes.end());
            default:
                return {};
            }
        };
        const std::string sql = "SELECT i, r, s, n, b FROM t ORDER BY rowid";
        const auto [fromRows, fromCursor, copies, views, rowValues, cells]
            = pool.read([&](DatabaseConnection& db) {
                  QStringList rows;
                  QStringList cursor;
                  QStringList copied;
                  QStringList viewed;
                  std::vector<SqlValue> values;
                  std::vector<SqlValue> read;
                  db.forEachRow(sql, {}, [&](const SqlRow& row) {
                      rows << outcomes(row);
                      for (const QString& column : order)
                          values.push_back(row.value(column.toStdString()));
                  });
                  db.forEachRowInPlace(sql, {}, [&](const SqlCursor& row) {
                      cursor << outcomes(row);
                      copied << texts(row, false);
                      viewed << texts(row, true);
                      for (const QString& column : order)
                          read.push_back(valueOf(row.cell(column.toStdString())));
                  });
                  return std::tuple(rows, cursor, copied, viewed, values, read);
              });
        QCOMPARE(fromRows.size(), 2 * 6 * order.size());
        QCOMPARE(fromCursor, fromRows);
        QCOMPARE(views, copies);
        QVERIFY(cells == rowValues);
        QVERIFY(copies.contains(QString::fromStdString(std::string("a\0b", 3))));
    }

    void failedWriteRollsBackAndPassesTheErrorOn()
    {
        DatabasePool pool(path("rollback.sqlite"), quickConfiguration());
        pool.write([](DatabaseConnection& db) { db.executeScript("CREATE TABLE t (x UNIQUE)"); });
        QVERIFY_THROWS_EXCEPTION(DatabaseError, pool.write([](DatabaseConnection& db) {
            db.execute("INSERT INTO t VALUES (?)", {1});
            db.execute("INSERT INTO t VALUES (?)", {1});
        }));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, pool.write([](DatabaseConnection& db) {
            db.execute("INSERT INTO t VALUES (?)", {2});
            throw std::runtime_error("work failed");
        }));
        auto count = pool.read([](DatabaseConnection& db) {
            return db.fetchValue("SELECT COUNT(*) FROM t")->toInteger();
        });
        QCOMPARE(count, std::optional<std::int64_t>(0));
        // The pool stays usable after both failures.
        pool.write([](DatabaseConnection& db) { db.execute("INSERT INTO t VALUES (?)", {3}); });
    }

    void wrongArgumentCountIsAnError()
    {
        DatabasePool pool(path("arguments.sqlite"), quickConfiguration());
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
            pool.read([](DatabaseConnection& db) { return db.fetchValue("SELECT ? + ?", {1}); }));
    }

    void readSeesOneSnapshotWhileTheWriterCommits()
    {
        DatabasePool pool(path("snapshot.sqlite"), quickConfiguration());
        pool.write([](DatabaseConnection& db) {
            db.executeScript("CREATE TABLE t (x); INSERT INTO t VALUES (1);");
        });
        auto counts = pool.read([&](DatabaseConnection& db) {
            auto before = db.fetchValue("SELECT COUNT(*) FROM t")->toInteger();
            // A write from another thread commits in the middle of this read.
            std::thread([&] {
                pool.write([](DatabaseConnection& w) { w.execute("INSERT INTO t VALUES (2)"); });
            }).join();
            auto after = db.fetchValue("SELECT COUNT(*) FROM t")->toInteger();
            return std::pair(before, after);
        });
        QCOMPARE(counts.first, std::optional<std::int64_t>(1));
        QCOMPARE(counts.second, std::optional<std::int64_t>(1));
        auto now = pool.read([](DatabaseConnection& db) {
            return db.fetchValue("SELECT COUNT(*) FROM t")->toInteger();
        });
        QCOMPARE(now, std::optional<std::int64_t>(2));
    }

    // A read on the writer's connection sees what was committed; a read-only pool, which has no
    // writer, reads on a reader instead.
    void readOnWriter()
    {
        DatabasePool pool(path("on-writer.sqlite"), quickConfiguration());
        pool.write([](DatabaseConnection& db) {
            db.executeScript("CREATE TABLE t (x); INSERT INTO t VALUES (1), (2);");
        });
        const auto count = [](DatabaseConnection& db) {
            return db.fetchValue("SELECT COUNT(*) FROM t")->toInteger();
        };
        QCOMPARE(pool.readOnWriter(count), std::optional<std::int64_t>(2));
        pool.write([](DatabaseConnection& db) { db.execute("INSERT INTO t VALUES (3)"); });
        QCOMPARE(pool.readOnWriter(count), std::optional<std::int64_t>(3));

        auto configuration = quickConfiguration();
        configuration.readOnly = true;
        DatabasePool readOnly(path("on-writer.sqlite"), configuration);
        QCOMPARE(readOnly.readOnWriter(count), std::optional<std::int64_t>(3));
    }

    // The writer's page cache can be larger than SQLite's default; the readers keep theirs.
    void writerCacheIsTheWritersOnly()
    {
        auto configuration = quickConfiguration();
        configuration.writerCacheKibibytes = 16 * 1024;
        DatabasePool pool(path("writer-cache.sqlite"), configuration);
        const auto cacheSize = [](DatabaseConnection& db) {
            return db.fetchValue("PRAGMA cache_size")->toInteger();
        };
        QCOMPARE(pool.write(cacheSize), std::optional<std::int64_t>(-16 * 1024));
        QCOMPARE(pool.read(cacheSize), std::optional<std::int64_t>(-2000));
    }

    // A read through a small cache has it for its work alone: the reader's own size is back for
    // the next read, also after the work failed.
    void smallCacheReadPutsTheReadersCacheBack_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("work returns") << false;
        QTest::newRow("work throws") << true;
    }
    void smallCacheReadPutsTheReadersCacheBack()
    {
        QFETCH(bool, fails);
        auto configuration = quickConfiguration();
        configuration.maximumReaderCount = 1; // every read on the same reader
        DatabasePool pool(
            path(fails ? "small-cache-throws.sqlite" : "small-cache.sqlite"), configuration);
        pool.write([](DatabaseConnection& db) { db.executeScript("CREATE TABLE t (x)"); });
        const auto cacheSize = [](DatabaseConnection& db) {
            return db.fetchValue("PRAGMA cache_size")->toInteger();
        };
        QCOMPARE(pool.read(cacheSize), std::optional<std::int64_t>(-2000));
        std::optional<std::int64_t> inside;
        try {
            readThroughSmallCache(pool, [&](DatabaseConnection& db) {
                inside = cacheSize(db);
                if (fails)
                    db.executeScript("SELECT * FROM missing");
            });
        } catch (const DatabaseError&) {
            QVERIFY(fails);
        }
        QCOMPARE(inside, std::optional<std::int64_t>(-256));
        QCOMPARE(pool.read(cacheSize), std::optional<std::int64_t>(-2000));
    }

    // The reader with the large cache has its own cache size, is taken only when free (a read
    // that finds it busy runs on an ordinary reader at once instead of waiting), and each read
    // on it sees the last commit, also after a read on it failed.
    void largeReaderCache_data()
    {
        QTest::addColumn<int>("kibibytes");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<std::int64_t>("cacheSize");
        QTest::newRow("free") << 64 * 1024 << false << false << std::int64_t {-64 * 1024};
        QTest::newRow("busy") << 64 * 1024 << false << true << std::int64_t {-2000};
        QTest::newRow("read-only pool") << 8 * 1024 << true << false << std::int64_t {-8 * 1024};
        QTest::newRow("none configured") << 0 << false << false << std::int64_t {-2000};
    }
    void largeReaderCache()
    {
        QFETCH(int, kibibytes);
        QFETCH(bool, readOnly);
        QFETCH(bool, busy);
        QFETCH(std::int64_t, cacheSize);
        const std::string file = path((std::string("large-") + QTest::currentDataTag()).c_str());
        DatabasePool writer(file, quickConfiguration());
        writer.write([](DatabaseConnection& db) {
            db.executeScript("CREATE TABLE t (x); INSERT INTO t VALUES (1);");
        });
        auto configuration = quickConfiguration();
        configuration.largeReaderCacheKibibytes = kibibytes;
        configuration.readOnly = readOnly;
        DatabasePool pool(file, configuration);
        const auto count = [](DatabaseConnection& db) {
            return db.fetchValue("SELECT COUNT(*) FROM t")->toInteger();
        };
        const auto cache = [](DatabaseConnection& db) {
            return db.fetchValue("PRAGMA cache_size")->toInteger();
        };

        std::promise<void> entered;
        std::promise<void> release;
        std::thread holder;
        if (busy) {
            holder = std::thread([&] {
                pool.readWithLargeCache([&](DatabaseConnection&) {
                    entered.set_value();
                    release.get_future().wait();
                });
            });
            entered.get_future().wait();
        }
        auto answer
            = std::async(std::launch::async, [&] { return pool.readWithLargeCache(cache); });
        const bool answered
            = answer.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        if (busy) {
            release.set_value();
            holder.join();
        }
        QVERIFY2(answered, "the read waited for the busy reader");
        QCOMPARE(answer.get(), std::optional<std::int64_t>(cacheSize));
        QCOMPARE(pool.read(cache), std::optional<std::int64_t>(-2000));

        QCOMPARE(pool.readWithLargeCache(count), std::optional<std::int64_t>(1));
        writer.write([](DatabaseConnection& db) { db.execute("INSERT INTO t VALUES (2)"); });
        QCOMPARE(pool.readWithLargeCache(count), std::optional<std::int64_t>(2));
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error, pool.readWithLargeCache([&](DatabaseConnection& db) {
                count(db);
                throw std::runtime_error("fails in its middle");
            }));
        writer.write([](DatabaseConnection& db) { db.execute("INSERT INTO t VALUES (3)"); });
        QCOMPARE(pool.readWithLargeCache(count), std::optional<std::int64_t>(3));
        if (!readOnly) {
            QVERIFY_THROWS_EXCEPTION(DatabaseError,
                pool.readWithLargeCache(
                    [](DatabaseConnection& db) { db.execute("INSERT INTO t VALUES (4)"); }));
        }
    }

    // With a warm-up, a free large reader is read whatever its cache holds: never opened, or
    // emptied by a commit of this pool's writer or of another connection, a read runs on it
    // (and sees that commit) and leaves its cache current; the latest warm-up fills the cache
    // after a commit once the writer is quiet.
    void largeReaderWarmUp_data()
    {
        QTest::addColumn<bool>("otherWriter");
        QTest::addColumn<bool>("writerQuiet");
        QTest::newRow("own commit, quiet writer") << false << true;
        QTest::newRow("other connection's commit, quiet writer") << true << true;
        QTest::newRow("own commit, writer never quiet") << false << false;
        QTest::newRow("other connection's commit, writer never quiet") << true << false;
    }
    void largeReaderWarmUp()
    {
        QFETCH(bool, otherWriter);
        QFETCH(bool, writerQuiet);
        const std::string file = path((std::string("warm-") + QTest::currentDataTag()).c_str());
        auto configuration = quickConfiguration();
        configuration.largeReaderCacheKibibytes = 8 * 1024;
        configuration.largeReaderWarmUpQuiet
            = writerQuiet ? std::chrono::milliseconds(0) : std::chrono::hours(1);
        configuration.largeReaderSearchQuiet = std::chrono::milliseconds(0);
        DatabasePool pool(file, configuration);
        DatabasePool other(file, quickConfiguration());
        pool.write([](DatabaseConnection& db) {
            db.executeScript("CREATE TABLE t (x); INSERT INTO t VALUES (1);");
        });
        DatabasePool& writer = otherWriter ? other : pool;

        // Each read answers the count of rows and the cache size of the connection it ran on.
        using Answer = std::pair<std::int64_t, std::int64_t>;
        const auto countAndCache = [](DatabaseConnection& db) {
            return Answer {*db.fetchValue("SELECT COUNT(*) FROM t")->toInteger(),
                *db.fetchValue("PRAGMA cache_size")->toInteger()};
        };
        constexpr std::int64_t large = -8 * 1024;
        auto warmUps = std::make_shared<std::atomic<int>>(0);
        auto lastWarmUp = std::make_shared<std::atomic<int>>(0);
        const auto warmUp = [&](int name) {
            return [warmUps, lastWarmUp, name](DatabaseConnection& db) {
                db.fetchValue("SELECT COUNT(*) FROM t");
                *lastWarmUp = name;
                ++*warmUps;
            };
        };

        if (writerQuiet) {
            // Never read yet: read on it at once, no fill needed for the next read.
            QCOMPARE(pool.readWithLargeCache(countAndCache, warmUp(1)), (Answer {1, large}));
            QVERIFY(pool.largeCacheIsCurrent());
            QCOMPARE(warmUps->load(), 0);
        } else {
            // A read without a warm-up fills it as it reads.
            QCOMPARE(pool.readWithLargeCache(countAndCache), (Answer {1, large}));
        }
        QCOMPARE(pool.readWithLargeCache(countAndCache, warmUp(2)), (Answer {1, large}));
        const int warmUpsBefore = warmUps->load();

        writer.write([](DatabaseConnection& db) { db.execute("INSERT INTO t VALUES (2)"); });
        if (!writerQuiet) {
            // The fill after a commit waits for a quiet writer.
            QTest::qWait(200);
            QCOMPARE(warmUps->load(), warmUpsBefore);
        }
        // A cache emptied by a commit after it held pages is read again at once: the read sees
        // the commit and leaves the cache current.
        QCOMPARE(pool.readWithLargeCache(countAndCache, warmUp(3)), (Answer {2, large}));
        // The commit's fill may still take the reader for a look (the cache then counts as
        // busy); finding it current, it runs no warm-up.
        const int warmUpsAfterRead = warmUps->load();
        QTRY_VERIFY_WITH_TIMEOUT(pool.largeCacheIsCurrent(), 20000);
        QCOMPARE(warmUps->load(), warmUpsAfterRead);
        QCOMPARE(pool.readWithLargeCache(countAndCache, warmUp(4)), (Answer {2, large}));
        writer.write([](DatabaseConnection& db) { db.execute("DELETE FROM t WHERE x = 1"); });
        QCOMPARE(pool.readWithLargeCache(countAndCache, warmUp(5)), (Answer {1, large}));
        QCOMPARE(pool.readWithLargeCache(countAndCache, warmUp(6)), (Answer {1, large}));
        // A read with a warm-up right after a commit races the fill that commit started: on
        // whichever side of the fill's taking or letting go of the reader it lands, it reads on
        // the large reader, never on an ordinary one.
        for (int i = 0; i < 2000; ++i) {
            writer.write([](DatabaseConnection& db) { db.execute("UPDATE t SET x = x"); });
            QCOMPARE(pool.readWithLargeCache(countAndCache, warmUp(7)), (Answer {1, large}));
        }
    }

    // With a cold cache configured, the large reader reads through it until a fill: searches
    // typed before any pause read on the large reader with the small cache, and none counts as
    // leaving the cache filled; once they pause, the latest one's warm-up fills the full cache
    // and the next search reads in it. A commit empties it: the next search reads through the
    // small cache again (and sees the commit), and the fill after it gives the full size back.
    void largeReaderReadsColdUntilFilled_data()
    {
        QTest::addColumn<bool>("otherWriter");
        QTest::newRow("own commit") << false;
        QTest::newRow("other connection's commit") << true;
    }
    void largeReaderReadsColdUntilFilled()
    {
        QFETCH(bool, otherWriter);
        const std::string file = path((std::string("cold-") + QTest::currentDataTag()).c_str());
        auto configuration = quickConfiguration();
        configuration.largeReaderCacheKibibytes = 8 * 1024;
        configuration.largeReaderColdCacheKibibytes = 512;
        configuration.largeReaderWarmUpQuiet = std::chrono::milliseconds(0);
        configuration.largeReaderSearchQuiet = std::chrono::milliseconds(300);
        DatabasePool pool(file, configuration);
        DatabasePool other(file, quickConfiguration());
        pool.write([](DatabaseConnection& db) {
            db.executeScript("CREATE TABLE t (x); INSERT INTO t VALUES (1);");
        });
        DatabasePool& writer = otherWriter ? other : pool;

        using Answer = std::pair<std::int64_t, std::int64_t>; // rows, cache size
        const auto countAndCache = [](DatabaseConnection& db) {
            return Answer {*db.fetchValue("SELECT COUNT(*) FROM t")->toInteger(),
                *db.fetchValue("PRAGMA cache_size")->toInteger()};
        };
        constexpr std::int64_t large = -8 * 1024;
        constexpr std::int64_t cold = -512;
        auto warmUps = std::make_shared<std::atomic<int>>(0);
        const auto warmUp = [warmUps](DatabaseConnection& db) {
            db.fetchValue("SELECT COUNT(*) FROM t");
            ++*warmUps;
        };

        for (int i = 0; i < 3; ++i) {
            QCOMPARE(pool.readWithLargeCache(countAndCache, warmUp), (Answer {1, cold}));
            QVERIFY(!pool.largeCacheIsCurrent());
        }
        QTRY_VERIFY_WITH_TIMEOUT(pool.largeCacheIsCurrent(), 20000);
        QCOMPARE(warmUps->load(), 1);
        QCOMPARE(pool.readWithLargeCache(countAndCache, warmUp), (Answer {1, large}));

        writer.write([](DatabaseConnection& db) { db.execute("INSERT INTO t VALUES (2)"); });
        QCOMPARE(pool.readWithLargeCache(countAndCache, warmUp), (Answer {2, cold}));
        QVERIFY(!pool.largeCacheIsCurrent());
        QTRY_VERIFY_WITH_TIMEOUT(pool.largeCacheIsCurrent(), 20000);
        QCOMPARE(pool.readWithLargeCache(countAndCache, warmUp), (Answer {2, large}));
        QCOMPARE(warmUps->load(), 2);
    }

    // A warm-up under way holds up no write and no read: a write stops it (the commit would
    // leave its pages stale) and it fills the cache later, a read with a warm-up stops it and
    // reads on the large reader (leaving its cache current: no fill after it), a read without
    // one runs on an ordinary reader meanwhile, and closing the pool stops it. (A warm-up that
    // went on would count for minutes here.)
    void largeReaderWarmUpGivesWay_data()
    {
        QTest::addColumn<QString>("arrival");
        QTest::addColumn<bool>("stopsIt");
        QTest::addColumn<std::int64_t>("cacheSize"); // of the connection the read ran on
        QTest::newRow("write") << "write" << true << std::int64_t {0};
        QTest::newRow("search") << "search" << true << std::int64_t {-8 * 1024};
        QTest::newRow("read without a warm-up") << "read" << false << std::int64_t {-2000};
        QTest::newRow("pool closing") << "close" << true << std::int64_t {0};
    }
    void largeReaderWarmUpGivesWay()
    {
        QFETCH(QString, arrival);
        QFETCH(bool, stopsIt);
        QFETCH(std::int64_t, cacheSize);
        const std::string file
            = path((std::string("gives-way-") + QTest::currentDataTag()).c_str());
        auto configuration = quickConfiguration();
        configuration.largeReaderCacheKibibytes = 8 * 1024;
        configuration.largeReaderWarmUpQuiet = std::chrono::milliseconds(0);
        configuration.largeReaderSearchQuiet = std::chrono::milliseconds(0);
        auto pool = std::make_unique<DatabasePool>(file, configuration);
        pool->write([](DatabaseConnection& db) {
            db.executeScript("CREATE TABLE t (x); INSERT INTO t VALUES (1);");
        });
        auto runs = std::make_shared<std::atomic<int>>(0);
        auto stopped = std::make_shared<std::atomic<bool>>(false);
        const auto warmUp = [runs, stopped](DatabaseConnection& db) {
            if (++*runs > 1)
                return;
            try {
                db.fetchValue("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                              "WHERE x < 100000000000) SELECT COUNT(*) FROM c");
            } catch (const DatabaseError&) {
                *stopped = true;
                throw;
            }
        };
        const auto count = [](DatabaseConnection& db) {
            return db.fetchValue("SELECT COUNT(*) FROM t")->toInteger();
        };
        const auto cacheSizeRead = [](DatabaseConnection& db) {
            return *db.fetchValue("PRAGMA cache_size")->toInteger();
        };
        QCOMPARE(pool->readWithLargeCache(count, warmUp), std::optional<std::int64_t>(1));
        // The commit empties the cache that read filled: the warm-up fills it again.
        pool->write([](DatabaseConnection& db) { db.execute("INSERT INTO t VALUES (2)"); });
        QTRY_VERIFY_WITH_TIMEOUT(runs->load() >= 1, 20000);

        auto answer = std::async(std::launch::async, [&]() -> std::int64_t {
            if (arrival == "write") {
                pool->write([](DatabaseConnection& db) { db.execute("INSERT INTO t VALUES (3)"); });
                return 0;
            }
            if (arrival == "search")
                return pool->readWithLargeCache(cacheSizeRead, warmUp);
            if (arrival == "read")
                return pool->readWithLargeCache(cacheSizeRead);
            pool.reset();
            return 0;
        });
        QVERIFY2(answer.wait_for(std::chrono::seconds(20)) == std::future_status::ready,
            "held up by the warm-up");
        QCOMPARE(answer.get(), cacheSize);
        if (!stopsIt) {
            QVERIFY(!stopped->load());
            QVERIFY(!pool->largeCacheIsCurrent());
            pool.reset();
            QVERIFY(stopped->load());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(stopped->load(), 20000);
        if (arrival == "close")
            return;
        QTRY_VERIFY_WITH_TIMEOUT(pool->largeCacheIsCurrent(), 20000);
        QCOMPARE(pool->readWithLargeCache(count, warmUp),
            std::optional<std::int64_t>(arrival == "write" ? 3 : 2));
        QCOMPARE(runs->load(), arrival == "write" ? 2 : 1);
    }

    // The large reader's pages are taken on one thread of the pool's, whichever thread reads
    // (the fill too): the memory a commit frees stays with that thread's heap, which takes the
    // pages of the next read again instead of fresh memory in the reading thread's heap.
    void largeReaderReadsOnOneThread()
    {
        const std::string file = path("one-thread");
        auto configuration = quickConfiguration();
        configuration.largeReaderCacheKibibytes = 8 * 1024;
        configuration.largeReaderWarmUpQuiet = std::chrono::milliseconds(0);
        configuration.largeReaderSearchQuiet = std::chrono::milliseconds(0);
        DatabasePool pool(file, configuration);
        pool.write([](DatabaseConnection& db) {
            db.executeScript("CREATE TABLE t (x); INSERT INTO t VALUES (1);");
        });
        std::mutex mutex;
        std::set<std::thread::id> readers;
        std::set<std::thread::id> callers;
        const auto warmUp = [&](DatabaseConnection& db) {
            db.fetchValue("SELECT COUNT(*) FROM t");
            std::lock_guard lock(mutex);
            readers.insert(std::this_thread::get_id());
        };
        const auto search = [&] {
            return pool.readWithLargeCache(
                [&](DatabaseConnection& db) {
                    std::lock_guard lock(mutex);
                    if (*db.fetchValue("PRAGMA cache_size")->toInteger() == -8 * 1024)
                        readers.insert(std::this_thread::get_id());
                    return *db.fetchValue("SELECT COUNT(*) FROM t")->toInteger();
                },
                warmUp);
        };
        QCOMPARE(search(), std::int64_t {1}); // never filled: read on it
        QVERIFY(pool.largeCacheIsCurrent());
        for (int round = 0; round < 3; ++round) {
            pool.write([](DatabaseConnection& db) { db.execute("INSERT INTO t VALUES (1)"); });
            auto a = std::async(std::launch::async, [&] {
                {
                    std::lock_guard lock(mutex);
                    callers.insert(std::this_thread::get_id());
                }
                return search();
            });
            QCOMPARE(a.get(), std::int64_t {round + 2});
        }
        QCOMPARE(search(), std::int64_t {4});
        callers.insert(std::this_thread::get_id());
        QCOMPARE(readers.size(), std::size_t {1});
        QVERIFY(!callers.count(*readers.begin()));
    }

    // A burst of searches on a cache that never held pages reads on the large reader from the
    // first search on, never beside a fill, and needs none: each leaves the cache current. A
    // commit makes it stale again, which the next search finds and reads through; the fill the
    // commit asks for waits until searches pause and then finds nothing to do. The pool's
    // clock is the test's.
    void largeReaderFillWaitsForSearchesToPause_data()
    {
        QTest::addColumn<bool>("otherWriter");
        QTest::newRow("own commit") << false;
        QTest::newRow("other connection's commit") << true;
    }
    void largeReaderFillWaitsForSearchesToPause()
    {
        QFETCH(bool, otherWriter);
        const std::string file = path((std::string("pause-") + QTest::currentDataTag()).c_str());
        auto elapsed = std::make_shared<std::atomic<std::int64_t>>(0); // milliseconds
        const auto start = std::chrono::steady_clock::now();
        const auto wait = [elapsed](int milliseconds) { *elapsed += milliseconds; };
        auto configuration = quickConfiguration();
        configuration.largeReaderCacheKibibytes = 8 * 1024;
        configuration.largeReaderWarmUpQuiet = std::chrono::milliseconds(0);
        configuration.largeReaderSearchQuiet = std::chrono::milliseconds(1000);
        configuration.clock
            = [elapsed, start] { return start + std::chrono::milliseconds(elapsed->load()); };
        DatabasePool pool(file, configuration);
        DatabasePool other(file, quickConfiguration());
        pool.write([](DatabaseConnection& db) {
            db.executeScript("CREATE TABLE t (x); INSERT INTO t VALUES (1);");
        });
        DatabasePool& writer = otherWriter ? other : pool;

        auto filling = std::make_shared<std::atomic<bool>>(false);
        auto fills = std::make_shared<std::atomic<int>>(0);
        const auto warmUp = [filling, fills](DatabaseConnection& db) {
            *filling = true;
            db.fetchValue("SELECT COUNT(*) FROM t");
            // Long enough for a search that follows at once to meet it.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ++*fills;
            *filling = false;
        };
        std::atomic<int> searchesBesideAFill = 0;
        using Answer = std::pair<std::int64_t, std::int64_t>; // rows, cache size
        const auto search = [&] {
            return pool.readWithLargeCache(
                [&](DatabaseConnection& db) {
                    if (filling->load())
                        ++searchesBesideAFill;
                    return Answer {*db.fetchValue("SELECT COUNT(*) FROM t")->toInteger(),
                        *db.fetchValue("PRAGMA cache_size")->toInteger()};
                },
                warmUp);
        };
        constexpr std::int64_t large = -8 * 1024;
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(search(), (Answer {1, large}));
            wait(100);
        }
        QVERIFY(pool.largeCacheIsCurrent());
        wait(1000);
        QTest::qWait(300);
        QCOMPARE(fills->load(), 0);

        // Once the cache has held pages, searches right after a commit read on it again at once
        // (each sees the commit) and need no fill: they are not held back to ordinary readers.
        writer.write([](DatabaseConnection& db) { db.execute("INSERT INTO t VALUES (2)"); });
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(search(), (Answer {2, large}));
            wait(100);
        }
        wait(1000);
        QTest::qWait(300);
        QCOMPARE(fills->load(), 0);
        QCOMPARE(searchesBesideAFill.load(), 0);
        QVERIFY(pool.largeCacheIsCurrent());
    }

    // A commit leaves every other connection's cached pages stale (each would drop them all as
    // its next read begins): the idle readers, the large one among them, hand them back at once,
    // and the next reads see the commit. A reader kept busy meanwhile keeps its own.
    void commitHandsBackTheReadersPages()
    {
        auto configuration = quickConfiguration();
        configuration.largeReaderCacheKibibytes = 2048;
        DatabasePool pool(path("release.sqlite"), configuration);
        pool.write([](DatabaseConnection& db) {
            db.executeScript("PRAGMA page_size = 4096; CREATE TABLE t (x BLOB);"
                             "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c "
                             "WHERE n < 400) INSERT INTO t SELECT randomblob(1000) FROM c;");
        });
        const auto total = [](DatabaseConnection& db) {
            return db.fetchValue("SELECT COUNT(*) FROM t WHERE length(x) = 1000")->toInteger();
        };
        // 100 pages in an ordinary reader and as many in the large one (read cold without a
        // warm-up).
        QCOMPARE(pool.read(total), std::optional<std::int64_t>(400));
        QCOMPARE(pool.readWithLargeCache(total), std::optional<std::int64_t>(400));
        const auto before = pool.idleReaderCacheBytes();
        QVERIFY2(before >= 2 * 100 * 4096, std::to_string(before).c_str());

        pool.write(
            [](DatabaseConnection& db) { db.execute("INSERT INTO t VALUES (zeroblob(1000))"); });
        const auto after = pool.idleReaderCacheBytes();
        QVERIFY2(after < 2 * 10 * 4096, std::to_string(after).c_str());
        QCOMPARE(pool.read(total), std::optional<std::int64_t>(401));
        QCOMPARE(pool.readWithLargeCache(total), std::optional<std::int64_t>(401));

        // A read running across another connection's commit ends with its pages.
        std::promise<void> reading;
        std::promise<void> committed;
        auto read = std::async(std::launch::async, [&] {
            return pool.read([&](DatabaseConnection& db) {
                const auto count = total(db);
                reading.set_value();
                committed.get_future().wait();
                return count;
            });
        });
        reading.get_future().wait();
        pool.write(
            [](DatabaseConnection& db) { db.execute("INSERT INTO t VALUES (zeroblob(1000))"); });
        committed.set_value();
        QCOMPARE(read.get(), std::optional<std::int64_t>(401));
        QVERIFY(pool.idleReaderCacheBytes() >= 100 * 4096);
    }

    void readersRunAlongsideTheWriter()
    {
        DatabasePool pool(path("threads.sqlite"), quickConfiguration());
        pool.write([](DatabaseConnection& db) { db.executeScript("CREATE TABLE t (x)"); });
        std::atomic<bool> done = false;
        std::atomic<int> failures = 0;
        std::atomic<int> reads = 0;
        std::thread writer([&] {
            for (int batch = 0; batch < 50; ++batch) {
                pool.write([&](DatabaseConnection& db) {
                    for (int i = 0; i < 10; ++i)
                        db.execute("INSERT INTO t VALUES (?)", {batch});
                });
            }
            done = true;
        });
        std::vector<std::thread> readers;
        for (int r = 0; r < 7; ++r) {
            readers.emplace_back([&] {
                while (!done) {
                    // Every snapshot holds whole batches only.
                    auto count = pool.read([](DatabaseConnection& db) {
                        return db.fetchValue("SELECT COUNT(*) FROM t")->toInteger().value_or(-1);
                    });
                    if (count % 10 != 0)
                        ++failures;
                    ++reads;
                }
            });
        }
        writer.join();
        for (auto& reader : readers)
            reader.join();
        QCOMPARE(failures.load(), 0);
        QVERIFY(reads.load() > 0);
    }

    void migrationsRunOnceInOrder()
    {
        DatabasePool pool(path("migrations.sqlite"), quickConfiguration());
        std::vector<std::string> ran;
        DatabaseMigrator migrator;
        migrator.registerMigration("one", [&](DatabaseConnection& db) {
            ran.push_back("one");
            db.executeScript("CREATE TABLE a (x)");
        });
        migrator.registerMigration("two", [&](DatabaseConnection& db) {
            ran.push_back("two");
            db.executeScript("ALTER TABLE a ADD COLUMN y");
        });
        QCOMPARE(migrator.migrate(pool), (std::vector<std::string> {"one", "two"}));
        QCOMPARE(migrator.migrate(pool), std::vector<std::string> {});
        QCOMPARE(ran, (std::vector<std::string> {"one", "two"}));
    }

    // What a database's recorded migrations say about the program that wrote it.
    void comparisonTellsOlderFromNewer_data()
    {
        QTest::addColumn<QStringList>("applied"); // by the program that wrote the file
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QStringList>("unknown");
        QTest::newRow("nothing recorded")
            << QStringList {} << false << QStringList {"one", "two"} << QStringList {};
        QTest::newRow("up to date")
            << QStringList {"one", "two"} << true << QStringList {} << QStringList {};
        QTest::newRow("older") << QStringList {"one"} << true << QStringList {"two"}
                               << QStringList {};
        QTest::newRow("newer") << QStringList {"one", "two", "three"} << true << QStringList {}
                               << QStringList {"three"};
        QTest::newRow("a gap and a stranger")
            << QStringList {"two", "zero"} << true << QStringList {"one"} << QStringList {"zero"};
    }
    void comparisonTellsOlderFromNewer()
    {
        QFETCH(QStringList, applied);
        QFETCH(bool, recorded);
        QFETCH(QStringList, missing);
        QFETCH(QStringList, unknown);
        const std::string file = std::string("compare-") + QTest::currentDataTag() + ".sqlite";
        DatabasePool pool(path(file.c_str()), quickConfiguration());
        DatabaseMigrator writer;
        for (const QString& identifier : applied)
            writer.registerMigration(identifier.toStdString(), [](DatabaseConnection&) {});
        writer.migrate(pool);

        DatabaseMigrator reader;
        reader.registerMigration("one", [](DatabaseConnection&) {});
        reader.registerMigration("two", [](DatabaseConnection&) {});
        const auto comparison = reader.compare(pool);
        auto list = [](const std::vector<std::string>& identifiers) {
            QStringList texts;
            for (const auto& identifier : identifiers)
                texts << QString::fromStdString(identifier);
            return texts;
        };
        QCOMPARE(comparison.recorded, recorded);
        QCOMPARE(list(comparison.missing), missing);
        QCOMPARE(list(comparison.unknown), unknown);
        QCOMPARE(comparison.upToDate(), recorded && missing.isEmpty() && unknown.isEmpty());
    }

    void failingMigrationKeepsTheOnesBeforeIt()
    {
        DatabasePool pool(path("failing.sqlite"), quickConfiguration());
        DatabaseMigrator migrator;
        migrator.registerMigration(
            "good", [](DatabaseConnection& db) { db.executeScript("CREATE TABLE a (x)"); });
        migrator.registerMigration("bad", [](DatabaseConnection& db) {
            db.executeScript("CREATE TABLE b (x)");
            db.executeScript("CREATE TABLE a (x)");
        });
        migrator.registerMigration(
            "after", [](DatabaseConnection& db) { db.executeScript("CREATE TABLE c (x)"); });
        QVERIFY_THROWS_EXCEPTION(DatabaseError, migrator.migrate(pool));
        auto state = pool.read([](DatabaseConnection& db) {
            auto applied = DatabaseMigrator::appliedIdentifiers(db);
            auto tables = db.fetchValue(
                "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type = "
                "'table' AND name IN ('a', 'b', 'c') ORDER BY name)");
            return std::pair(applied, tables->toText().value_or(""));
        });
        QCOMPARE(state.first, (std::set<std::string> {"good"}));
        QCOMPARE(state.second, std::string("a"));
    }

    void fullTextTableFollowsItsContentTable()
    {
        DatabasePool pool(path("fts.sqlite"), quickConfiguration());
        auto matches = [&](const char* pattern) {
            return pool.read([&](DatabaseConnection& db) {
                return db
                    .fetchValue(
                        "SELECT group_concat(rowid) FROM t_fts WHERE t_fts MATCH ?", {pattern})
                    ->toText()
                    .value_or("");
            });
        };
        pool.write([](DatabaseConnection& db) {
            db.executeScript("CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT, b TEXT, c TEXT)");
            db.execute("INSERT INTO t (a, b) VALUES ('café', 'before')");
            SynchronizedFullTextTable {
                "t_fts", "t", "id", {"a", "b"}, "unicode61 remove_diacritics 2", "2 3"}
                .create(db);
            db.execute("INSERT INTO t (a, b) VALUES ('second', 'after')");
        });
        QCOMPARE(matches("cafe"), std::string("1"));
        QCOMPARE(matches("after"), std::string("2"));
        QCOMPARE(matches("se*"), std::string("2"));
        pool.write([](DatabaseConnection& db) {
            db.execute("UPDATE t SET b = 'changed' WHERE id = 2");
            db.execute("UPDATE t SET c = 'unindexed' WHERE id = 1");
            db.execute("DELETE FROM t WHERE id = 1");
        });
        QCOMPARE(matches("after"), std::string());
        QCOMPARE(matches("changed"), std::string("2"));
        QCOMPARE(matches("cafe"), std::string());
    }

    void openFailuresHaveTheirOwnKindAndLeaveTheFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("expectedKind");
        QTest::newRow("not a database") << "text.sqlite" << int(DatabaseError::Kind::Corrupt);
        QTest::newRow("truncated") << "truncated.sqlite" << int(DatabaseError::Kind::Corrupt);
        QTest::newRow("locked") << "locked.sqlite" << int(DatabaseError::Kind::Busy);
        QTest::newRow("missing folder")
            << "no/such/folder.sqlite" << int(DatabaseError::Kind::Other);
        // SQLite would open it for reading only, and fail at the first write.
        QTest::newRow("a file it may not write")
            << "read-only.sqlite" << int(DatabaseError::Kind::Other);
    }

    void openFailuresHaveTheirOwnKindAndLeaveTheFile()
    {
        QFETCH(QString, name);
        QFETCH(int, expectedKind);
        const std::string file = path(name.toUtf8().constData());
        if (name == "text.sqlite") {
            writeAll(file, std::string(5000, 'x') + "\nnot a database at all\n");
        } else if (name != "no/such/folder.sqlite") {
            {
                DatabasePool pool(file, quickConfiguration());
                pool.write([](DatabaseConnection& db) {
                    db.executeScript("CREATE TABLE t (x TEXT)");
                    for (int i = 0; i < 2000; ++i)
                        db.execute("INSERT INTO t VALUES (?)", {std::string(200, 'a' + i % 26)});
                });
            }
            if (name == "truncated.sqlite") {
                const std::string whole = readAll(file);
                writeAll(file, whole.substr(0, whole.size() / 2));
            }
        }
        const std::string before = readAll(file);
        std::optional<test::DatabaseLockHolder> holder;
        if (name == "locked.sqlite") {
            holder.emplace(file);
            QVERIFY(holder->locked());
        }
        const bool readOnly = name == "read-only.sqlite";
        if (readOnly) {
            QVERIFY(test::giveToUnprivilegedUser(directory.path()));
            QCOMPARE(::chmod(file.c_str(), 0444), 0);
        }
        std::optional<test::UnprivilegedUser> user;
        if (readOnly) {
            user.emplace();
            QVERIFY(user->ready());
        }
        try {
            DatabasePool pool(file, quickConfiguration());
            QFAIL("opening succeeded");
        } catch (const DatabaseError& error) {
            QCOMPARE(int(error.kind()), expectedKind);
            if (readOnly)
                QCOMPARE(error.code() & 0xff, SQLITE_READONLY);
        }
        user.reset();
        holder.reset();
        QVERIFY(readAll(file) == before);
        QVERIFY(!QFile::exists(QString::fromStdString(file + "-wal")) || name == "locked.sqlite");
    }
};

QTEST_GUILESS_MAIN(DatabasePoolTest)
#include "DatabasePoolTest.moc"
