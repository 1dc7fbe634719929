/*
 * Tests for LibraryStats and FileSort. LibraryStats keeps one Bucket of file count and byte total
 * per FileCategory, plus three smart-group buckets. total() is expected to sum the category
 * buckets except other, ignoring screenshots, large files and downloads. bucket() gives an empty
 * Bucket for a category missing from the map. FileSort is checked for case order, raw values,
 * titles and strict parsing of raw values.
 */
#include "core/LibraryStats.h"
#include "core/FileSort.h"

#include <QTest>

#include <unordered_set>

using namespace ambrel;

using Bucket = LibraryStats::Bucket;

namespace ambrel {
// Lets failed comparisons print the bucket.
char* toString(const LibraryStats::Bucket& bucket)
{
    // QCOMPARE finds this overload by argument-dependent lookup in namespace ambrel and prints
    // both sides with it. Qt Test frees the qstrdup copy.
    return qstrdup(QStringLiteral("(%1 files, %2 bytes)")
                       .arg(bucket.count)
                       .arg(bucket.bytes)
                       .toUtf8()
                       .constData());
}
} // namespace ambrel

class LibraryStatsTest : public QObject {
    Q_OBJECT

private slots:
    void total_data()
    {
        QTest::addColumn<QList<int>>("categories"); // FileCategory values with files
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("bytes");
        // Category n holds n + 1 files of 1000 * (n + 1) bytes.
        QTest::newRow("empty") << QList<int> {} << qint64(0) << qint64(0);
        // other holds 7 files and 7000 bytes in this row, yet the expected total is zero, so
        // total() leaves that category out.
        QTest::newRow("only other") << QList<int> {FileCategory::other} << qint64(0) << qint64(0);
        QTest::newRow("images") << QList<int> {FileCategory::images} << qint64(1) << qint64(1000);
        // apps contributes 6 files and 6000 bytes, and other contributes nothing.
        QTest::newRow("apps and other")
            << QList<int> {FileCategory::apps, FileCategory::other} << qint64(6) << qint64(6000);
        // Values 0 to 6 give 1+2+…+7 = 28 files. Leaving out other's 7 gives 21 files and 21000
        // bytes.
        QTest::newRow("all seven")
            << QList<int> {0, 1, 2, 3, 4, 5, 6} << qint64(21) << qint64(21000);
    }

    void total()
    {
        QFETCH(QList<int>, categories);
        QFETCH(qint64, count);
        QFETCH(qint64, bytes);
        LibraryStats stats = LibraryStats::empty();
        for (int value : categories)
            stats.categories[FileCategory(FileCategory::Value(value))]
                = Bucket {value + 1, 1000 * (value + 1)};
        // The smart groups never add to the total.
        stats.screenshots = Bucket {5, 5};
        stats.largeFiles = Bucket {7, 700'000'000};
        stats.downloads = Bucket {9, 9};
        QCOMPARE(stats.total(), (Bucket {count, bytes}));
    }

    void missingCategoryIsAnEmptyBucket()
    {
        // A default-constructed LibraryStats holding only music, so bucket() must cope with every
        // other key being absent.
        LibraryStats stats;
        stats.categories[FileCategory::music] = Bucket {3, 300};
        QCOMPARE(stats.bucket(FileCategory::music), (Bucket {3, 300}));
        QCOMPARE(stats.bucket(FileCategory::videos), Bucket {});
        QCOMPARE(LibraryStats::empty().bucket(FileCategory::images), Bucket {});
    }

    void emptyAndEquality()
    {
        const LibraryStats empty = LibraryStats::empty();
        QVERIFY(empty.categories.empty());
        QCOMPARE(empty.screenshots, Bucket {});
        QCOMPARE(empty.largeFiles, Bucket {});
        QCOMPARE(empty.downloads, Bucket {});
        QCOMPARE(empty.total(), Bucket {});

        LibraryStats a;
        a.categories[FileCategory::images] = Bucket {1, 10};
        LibraryStats b = a;
        QVERIFY(a == b);
        b.downloads.bytes = 1;
        QVERIFY(!(a == b));
        // A category present with an empty bucket is not the same map as a missing one.
        LibraryStats c = a;
        c.categories[FileCategory::other] = Bucket {};
        QVERIFY(!(a == c));
    }

    void largeFileThreshold()
    {
        // The threshold is 100'000'000 bytes in decimal, not 100 × 1024 × 1024.
        QCOMPARE(LibraryStats::largeFileThreshold, std::int64_t(100'000'000));
        // Checked at compile time: the type must stay a const 64-bit integer.
        static_assert(
            std::is_same_v<decltype(LibraryStats::largeFileThreshold), const std::int64_t>);
    }

    void sortCases()
    {
        // Expected cases in allCases order, each with its raw value and title.
        const std::vector<std::pair<std::string, std::string>> expected {
            {"relevance", "Best match"}, {"newest", "Newest first"}, {"oldest", "Oldest first"},
            {"name", "Name"}, {"largest", "Largest first"}, {"smallest", "Smallest first"},
            {"kind", "Kind"}};
        const auto all = FileSort::allCases();
        QCOMPARE(all.size(), expected.size());
        std::unordered_set<FileSort> seen;
        for (size_t i = 0; i < all.size(); ++i) {
            QCOMPARE(std::string(all[i].rawValue()), expected[i].first);
            QCOMPARE(std::string(all[i].title()), expected[i].second);
            // fromRawValue must map each raw value back to the same case.
            QCOMPARE(FileSort::fromRawValue(expected[i].first), std::optional(all[i]));
            seen.insert(all[i]);
        }
        // Seven distinct hashable cases end up as seven set entries.
        QCOMPARE(seen.size(), size_t(7));
    }

    // Only exact raw strings parse. Titles, other capitalisations, empty text, leading spaces and
    // invalid bytes must all give nullopt.
    void sortRawStrings_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::newRow("capitalised") << QByteArray("Newest");
        QTest::newRow("title") << QByteArray("Best match");
        QTest::newRow("upper") << QByteArray("NAME");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("padded") << QByteArray(" kind");
        QTest::newRow("non-utf-8") << QByteArray("\xff");
    }

    void sortRawStrings()
    {
        QFETCH(QByteArray, raw);
        QVERIFY(!FileSort::fromRawValue(raw.toStdString()));
    }
};

QTEST_GUILESS_MAIN(LibraryStatsTest)
#include "LibraryStatsTest.moc"
