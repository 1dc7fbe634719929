/*
 * Data-driven test of ByteSize::format: each row pairs a byte count with the exact text expected,
 * covering singular and plural bytes, decimal steps of 1,000, rounding half up at each step,
 * dropped trailing zeros, both ends of qint64 and negative counts.
 */
#include <QtTest>

#include <limits>

#include "search/ByteSize.h"

class ByteSizeTest : public QObject {
    Q_OBJECT

private slots:
    void format_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Zero is expected in kilobytes, not as "0 bytes".
        QTest::newRow("zero") << qint64(0) << "Zero KB";
        QTest::newRow("one byte") << qint64(1) << "1 byte";
        QTest::newRow("two bytes") << qint64(2) << "2 bytes";
        QTest::newRow("999 bytes") << qint64(999) << "999 bytes";
        QTest::newRow("1 KB") << qint64(1'000) << "1 KB";
        QTest::newRow("KB rounds half up") << qint64(1'500) << "2 KB";
        QTest::newRow("KB rounds down") << qint64(1'499) << "1 KB";
        QTest::newRow("999 KB") << qint64(999'499) << "999 KB";
        // 999,500 bytes rounds to 1,000 KB, so the expected text moves up a unit to "1 MB".
        QTest::newRow("rounds up into MB") << qint64(999'500) << "1 MB";
        // The rows show precision growing with the unit: whole kilobytes, one decimal for
        // megabytes, up to two for gigabytes and above.
        QTest::newRow("MB one digit") << qint64(1'234'567) << "1.2 MB";
        QTest::newRow("MB trailing zero dropped") << qint64(10'000'000) << "10 MB";
        QTest::newRow("MB rounds up") << qint64(1'250'000) << "1.3 MB";
        QTest::newRow("rounds up into GB") << qint64(999'950'000) << "1 GB";
        QTest::newRow("GB two digits") << qint64(1'234'567'890) << "1.23 GB";
        QTest::newRow("GB one trailing zero dropped") << qint64(1'500'000'000) << "1.5 GB";
        QTest::newRow("GB fraction below a tenth") << qint64(1'050'000'000) << "1.05 GB";
        QTest::newRow("TB") << qint64(2'000'000'000'000) << "2 TB";
        QTest::newRow("PB") << qint64(3'140'000'000'000'000) << "3.14 PB";
        QTest::newRow("largest count") << std::numeric_limits<qint64>::max() << "9.22 EB";
        QTest::newRow("negative") << qint64(-1'500) << "-2 KB";
        // The most negative qint64 has no positive counterpart, yet the row expects the mirror of
        // the largest count.
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << "-9.22 EB";
    }

    void format()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(ambrel::ByteSize::format(bytes)), text);
    }
};

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(ByteSizeTest)
#include "ByteSizeTest.moc"
