/*
 * Pins the pure rules in ThumbnailKey. These are: bucketing a requested side into 64, 128, 256 or
 * 512; the cache key text built from path, modification time and bucket; the view identity built
 * from path, time and truncated side; and which categories fill their frame by default. Each rule
 * has a data table of inputs and expected outputs. Two further slots check how keys and identities
 * change when only the side or only the time differs.
 */
#include <QtTest>

#include "app/model/text/ThumbnailKey.h"

#include <limits>

using namespace ambrel;

class ThumbnailKeyTest : public QObject {
    Q_OBJECT

private slots:
    void buckets_data()
    {
        QTest::addColumn<double>("side");
        QTest::addColumn<double>("bucket");
        // Sides at or below 64, zero included, take the smallest bucket.
        QTest::newRow("0") << 0.0 << 64.0;
        QTest::newRow("64") << 64.0 << 64.0;
        // Bucket limits are inclusive: 64 stays 64, while anything above it, such as 64.5, moves
        // up to 128.
        QTest::newRow("64.5") << 64.5 << 128.0;
        QTest::newRow("128") << 128.0 << 128.0;
        QTest::newRow("200") << 200.0 << 256.0;
        QTest::newRow("256") << 256.0 << 256.0;
        QTest::newRow("300") << 300.0 << 512.0;
        QTest::newRow("512") << 512.0 << 512.0;
        // Sides above 512 are capped at 512 rather than getting a larger bucket.
        QTest::newRow("1000") << 1000.0 << 512.0;
        // NaN is expected to land in the largest bucket, not the smallest.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 512.0;
    }
    void buckets()
    {
        QFETCH(double, side);
        QFETCH(double, bucket);
        QCOMPARE(ThumbnailKey::bucketSide(side), bucket);
    }

    void keys_data()
    {
        QTest::addColumn<double>("modifiedAt");
        QTest::addColumn<double>("side");
        QTest::addColumn<QString>("key");
        // The key is path|time|bucket, using the bucket rather than the requested side, so 200
        // becomes 256.0.
        QTest::newRow("fraction") << 12.5 << 200.0 << "/a/plan.png|12.5|256.0";
        // Whole numbers still print with .0, so 12 gives 12.0 and bucket 64 gives 64.0.
        QTest::newRow("whole number keeps .0") << 12.0 << 40.0 << "/a/plan.png|12.0|64.0";
        QTest::newRow("a real modification time")
            << 1'700'000'000.25 << 136.0 << "/a/plan.png|1700000000.25|256.0";
        // The time prints as the shortest text that reads back to the same double (0.1, not a long
        // binary expansion), and 600 caps to 512.0.
        QTest::newRow("shortest text that reads back") << 0.1 << 600.0 << "/a/plan.png|0.1|512.0";
    }
    void keys()
    {
        QFETCH(double, modifiedAt);
        QFETCH(double, side);
        QFETCH(QString, key);
        QCOMPARE(
            QString::fromStdString(ThumbnailKey::cacheKey("/a/plan.png", modifiedAt, side)), key);
    }

    // Sides within one bucket share the cache entry; a changed file gets another one.
    void sharingAndChanges()
    {
        // 100 and 120 both bucket to 128, so both sizes share one cache entry.
        QCOMPARE(
            ThumbnailKey::cacheKey("/a/b.png", 5, 100), ThumbnailKey::cacheKey("/a/b.png", 5, 120));
        QVERIFY(ThumbnailKey::cacheKey("/a/b.png", 5, 100)
            != ThumbnailKey::cacheKey("/a/b.png", 6, 100));
    }

    void viewIdentity_data()
    {
        QTest::addColumn<double>("side");
        QTest::addColumn<QString>("identity");
        // The identity truncates the side toward zero instead of bucketing: 136.7 and 136.2 both
        // give 136, and NaN gives 0.
        QTest::newRow("truncated") << 136.7 << "/a/b.png|12.0|136";
        QTest::newRow("same whole side") << 136.2 << "/a/b.png|12.0|136";
        // 100 and 120, which share a cache key above, get distinct view identities.
        QTest::newRow("100") << 100.0 << "/a/b.png|12.0|100";
        QTest::newRow("120") << 120.0 << "/a/b.png|12.0|120";
        QTest::newRow("not a number")
            << std::numeric_limits<double>::quiet_NaN() << "/a/b.png|12.0|0";
    }
    void viewIdentity()
    {
        QFETCH(double, side);
        QFETCH(QString, identity);
        QCOMPARE(
            QString::fromStdString(ThumbnailKey::viewIdentity("/a/b.png", 12, side)), identity);
    }

    // A file changed in place keeps its path: the view must still load it again.
    void viewIdentityFollowsTheModificationTime()
    {
        // Path and side are equal here, so only the time separates the two identities after an
        // in-place edit.
        QVERIFY(ThumbnailKey::viewIdentity("/a/b.png", 12, 136)
            != ThumbnailKey::viewIdentity("/a/b.png", 13, 136));
    }

    void fillRule_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("screenshot");
        QTest::addColumn<bool>("fills");
        // Photos and videos fill their frame by default; a screenshot does not, even though its
        // category is images, and neither do documents or music.
        QTest::newRow("photo") << "images" << false << true;
        QTest::newRow("screenshot") << "images" << true << false;
        QTest::newRow("video") << "videos" << false << true;
        QTest::newRow("pdf") << "documents" << false << false;
        QTest::newRow("music") << "music" << false << false;
    }
    void fillRule()
    {
        QFETCH(QString, category);
        QFETCH(bool, screenshot);
        QFETCH(bool, fills);
        // The dereference requires every category string in the table to be known to fromRawValue.
        QCOMPARE(ThumbnailKey::fillsByDefault(
                     *FileCategory::fromRawValue(category.toStdString()), screenshot),
            fills);
    }
};

QTEST_GUILESS_MAIN(ThumbnailKeyTest)
#include "ThumbnailKeyTest.moc"
