// The scan's table of stored fingerprints: the same rows as the store's map for any folder,
// found by their full paths, taken out one by one, and what is left at the end.

#include "index/store/FingerprintTable.h"
#include "index/store/tests/StoreFixture.h"

#include <QTest>

#include <algorithm>
#include <map>

using namespace ambrel;
using namespace ambrel::test;

namespace {

std::vector<std::string> sorted(std::vector<std::string> paths)
{
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

class FingerprintTableTest : public QObject {
    Q_OBJECT

    TemporaryStore store;
    std::vector<std::string> stored;

private slots:
    void initTestCase()
    {
        // Siblings that share the folder's name as a prefix, bytes above ASCII, a path that is
        // one byte past the folder, and enough rows in one folder for long probe chains.
        std::vector<FileRecord> records;
        for (const std::string path : {"/a", "/a/b", "/a/b/c.txt", "/a/bc", "/a/b.txt", "/a/b0",
                 "/a/b/łódź.jpg", "/a/b/d/e/f", "/z", "/a0"})
            records.push_back(makeRecord(path));
        for (int i = 0; i < 3000; ++i)
            records.push_back(makeRecord("/many/f" + std::to_string(i), FileCategory::documents,
                1'700'000'000 + i * 0.25, i));
        store->upsert(records);
        for (const auto& record : records)
            stored.push_back(record.path);
    }

    void sameRowsAsTheStoresMap_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("folder") << "/a/b";
        QTest::newRow("with a final slash") << "/a/b/";
        QTest::newRow("outer folder") << "/a";
        QTest::newRow("many rows") << "/many";
        QTest::newRow("every absolute path") << "";
        QTest::newRow("root") << "/";
        QTest::newRow("no rows") << "/nothing";
    }

    void sameRowsAsTheStoresMap()
    {
        QFETCH(QString, folder);
        const auto expected = store->fingerprints(folder.toStdString());
        auto table = FingerprintTable::read(*store, folder.toStdString());
        QCOMPARE(table.size(), expected.size());
        std::vector<std::string> expectedPaths;
        for (const auto& [path, fingerprint] : expected) {
            QVERIFY2(table.find(path) == fingerprint, path.c_str());
            expectedPaths.push_back(path);
        }
        QCOMPARE(sorted(table.remaining()), sorted(expectedPaths));
        // Stored paths outside the folder, and the folder itself, are not in it.
        for (const auto& path : stored) {
            if (!expected.contains(path))
                QVERIFY2(!table.find(path), path.c_str());
        }
        QVERIFY(!table.find("/a/b/missing"));
    }

    void takenPathsAreGone()
    {
        auto table = FingerprintTable::read(*store, "/many");
        std::vector<std::string> left;
        for (int i = 0; i < 3000; ++i) {
            const std::string path = "/many/f" + std::to_string(i);
            if (i % 3 == 0) {
                table.erase(path);
                QVERIFY(!table.find(path));
            } else {
                left.push_back(path);
            }
        }
        table.erase("/many/f0"); // again
        table.erase("/elsewhere/f1"); // not in the table
        QCOMPARE(sorted(table.remaining()), sorted(left));
        const auto kept = table.find("/many/f1000");
        QVERIFY(kept);
        QCOMPARE(kept->modifiedAt, 1'700'000'250.0);
        QCOMPARE(kept->size, std::int64_t(1000));
    }
};

QTEST_GUILESS_MAIN(FingerprintTableTest)
#include "FingerprintTableTest.moc"
