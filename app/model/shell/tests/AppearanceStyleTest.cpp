/*
 * Checks how the appearance style is read from a stored setting and how its cases map to raw
 * values and titles. fromSetting accepts only the exact text minimal, as a string or as bytes, and
 * reads every other stored value, including none, as not minimal. Each case round-trips through
 * rawValue and fromRawValue, matching is case-sensitive, and a default-built style is colorful.
 */
#include <QtTest>

#include "app/model/shell/AppearanceStyle.h"

using namespace ambrel;

class AppearanceStyleTest : public QObject {
    Q_OBJECT

private slots:
    void storedSettingReadsLeniently_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("minimal");
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("minimal") << QVariant("minimal") << true;
        QTest::newRow("colorful") << QVariant("colorful") << false;
        // A settings backend may return bytes instead of a string; the same text read as bytes
        // still counts.
        QTest::newRow("stored as bytes") << QVariant(QByteArray("minimal")) << true;
        // Matching is exact, with no case folding or trimming. Values that are not text never
        // count, even a list holding the word.
        QTest::newRow("wrong case") << QVariant("Minimal") << false;
        QTest::newRow("padded") << QVariant(" minimal") << false;
        QTest::newRow("empty") << QVariant("") << false;
        QTest::newRow("number") << QVariant(1) << false;
        QTest::newRow("true") << QVariant(true) << false;
        QTest::newRow("list") << QVariant(QStringList {"minimal"}) << false;
    }

    void storedSettingReadsLeniently()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, minimal);
        QCOMPARE(AppearanceStyle::fromSetting(stored).isMinimal(), minimal);
    }

    void casesTitlesAndRawValues()
    {
        QStringList rows;
        for (AppearanceStyle style : AppearanceStyle::allCases()) {
            // rawValue exposes data() and size(), so it is turned into a QString with an explicit
            // length instead of relying on a terminating null.
            rows << QString::fromUtf8(style.rawValue().data(), qsizetype(style.rawValue().size()))
                    + " " + style.title();
            QCOMPARE(AppearanceStyle::fromRawValue(style.rawValue()), std::optional(style));
        }
        QCOMPARE(rows, (QStringList {"colorful Colorful", "minimal Minimal"}));
        QCOMPARE(AppearanceStyle().value(), AppearanceStyle::colorful);
        QCOMPARE(AppearanceStyle::fromRawValue("MINIMAL"), std::optional<AppearanceStyle>());
    }
};

QTEST_GUILESS_MAIN(AppearanceStyleTest)
#include "AppearanceStyleTest.moc"
