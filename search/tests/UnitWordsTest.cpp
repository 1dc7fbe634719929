/*
 * Table-driven Qt tests check how unit words map to size multipliers and date units, and how
 * `phrase` joins a count and a unit. Each `_data` method adds rows that QtTest feeds one at a time
 * to the test method of the same name through `QFETCH`. Absent results become 0 or -1, so optional
 * results compare as plain numbers.
 */
#include <QtTest>

#include "search/UnitWords.h"

using ambrel::DateUnit;

class UnitWordsTest : public QObject {
    Q_OBJECT

private slots:
    void sizeMultiplier_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<qint64>("multiplier");
        QTest::newRow("byte") << "b" << qint64(1);
        QTest::newRow("Polish bytes") << "bajtow" << qint64(1);
        QTest::newRow("kb") << "kb" << qint64(1'000);
        // Binary-looking suffixes such as kib are still expected to scale by powers of 1000, not
        // 1024.
        QTest::newRow("kib is decimal") << "kib" << qint64(1'000);
        QTest::newRow("kilobajty") << "kilobajty" << qint64(1'000);
        QTest::newRow("m") << "m" << qint64(1'000'000);
        QTest::newRow("mib is decimal") << "mib" << qint64(1'000'000);
        // Longer words that only begin with a size prefix are expected to take that prefix's
        // multiplier.
        QTest::newRow("megapixel by prefix") << "megapixel" << qint64(1'000'000);
        QTest::newRow("gigs") << "gigs" << qint64(1'000'000'000);
        QTest::newRow("gigantyczne by prefix") << "gigantyczne" << qint64(1'000'000'000);
        QTest::newRow("tib") << "tib" << qint64(1'000'000'000'000);
        QTest::newRow("kbit") << "kbit" << qint64(0);
        QTest::newRow("mo") << "mo" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
    }

    void sizeMultiplier()
    {
        QFETCH(QString, word);
        QFETCH(qint64, multiplier);
        const auto got = ambrel::sizeMultiplier(word.toStdString());
        // `value_or(0)` turns "no multiplier" into 0, which no accepted word yields, so rows
        // expecting 0 check that the word is rejected.
        QCOMPARE(got.value_or(0), multiplier);
    }

    void timeUnit_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("unit"); // -1 for none
        QTest::newRow("d") << "d" << int(DateUnit::day);
        QTest::newRow("dnia") << "dnia" << int(DateUnit::day);
        QTest::newRow("wks") << "wks" << int(DateUnit::week);
        QTest::newRow("tygodni") << "tygodni" << int(DateUnit::week);
        QTest::newRow("mo") << "mo" << int(DateUnit::month);
        QTest::newRow("miesiecy") << "miesiecy" << int(DateUnit::month);
        QTest::newRow("lat") << "lat" << int(DateUnit::year);
        QTest::newRow("lata") << "lata" << int(DateUnit::year);
        // "m" is a size word (one million above) but gives no time unit, while "mo" gives month.
        QTest::newRow("m is a size word") << "m" << -1;
        // Unlike size words, time words are not matched by prefix, so "dayz" gives none.
        QTest::newRow("no prefixes") << "dayz" << -1;
    }

    void timeUnit()
    {
        QFETCH(QString, word);
        QFETCH(int, unit);
        const auto got = ambrel::timeUnit(word.toStdString());
        QCOMPARE(got ? int(*got) : -1, unit);
    }

    void phrases()
    {
        // Only a count of exactly 1 takes the singular; 0 and large counts take the plural.
        QCOMPARE(ambrel::phrase(DateUnit::day, 1), std::string("1 day"));
        QCOMPARE(ambrel::phrase(DateUnit::week, 3), std::string("3 weeks"));
        QCOMPARE(ambrel::phrase(DateUnit::day, 30), std::string("30 days"));
        QCOMPARE(ambrel::phrase(DateUnit::year, 1000), std::string("1000 years"));
        QCOMPARE(ambrel::phrase(DateUnit::month, 0), std::string("0 months"));
    }
};

// The moc include supplies the `Q_OBJECT` code for a class declared in this source file.
QTEST_GUILESS_MAIN(UnitWordsTest)
#include "UnitWordsTest.moc"
