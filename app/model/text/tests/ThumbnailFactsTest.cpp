/*
 * Checks ThumbnailFacts, the per-file values a thumbnail view reads by property name, by wrapping
 * them in a QVariant and reading each property through viewValue. One data-driven slot builds a
 * FileRecord per row and compares every named property against that row's expectations. A second
 * slot checks that an address given explicitly replaces only the url and leaves the other facts as
 * the file gives them.
 */
#include <QtTest>

#include "app/model/tests/ViewValue.h"
#include "app/model/text/ThumbnailFacts.h"

using namespace ambrel;
using ambrel::test::viewValue;

class ThumbnailFactsTest : public QObject {
    Q_OBJECT

private slots:
    // What QML reads, by name: an unknown content type reads as undefined, never as "".
    void readByName_data()
    {
        // A null string leaves FileRecord::contentType unset, which is how the unknown-type row is
        // built; an empty but non-null string would set it to "".
        QTest::addColumn<QString>("contentType"); // null: unknown to the index
        QTest::addColumn<int>("category");
        QTest::addColumn<bool>("screenshot");
        QTest::addColumn<QVariant>("readType");
        QTest::addColumn<QString>("readCategory");
        QTest::newRow("known type") << "application/pdf" << int(FileCategory::documents) << false
                                    << QVariant(QStringLiteral("application/pdf")) << "documents";
        // The invalid QVariant here is what the isValid comparison below relies on, so this row
        // fails if the unknown type reads as any value rather than undefined.
        QTest::newRow("unknown type")
            << QString() << int(FileCategory::other) << false << QVariant() << "other";
        QTest::newRow("screenshot") << "image/png" << int(FileCategory::images) << true
                                    << QVariant(QStringLiteral("image/png")) << "images";
    }
    void readByName()
    {
        QFETCH(QString, contentType);
        QFETCH(int, category);
        QFETCH(bool, screenshot);
        QFETCH(QVariant, readType);
        QFETCH(QString, readCategory);
        FileRecord file;
        // The expected url is file.url() itself, so this row checks that the url passes through
        // unchanged, not any particular escaping of the space or '#'.
        file.path = "/home/me/Plans/a plan #2.pdf";
        file.name = "a plan #2.pdf";
        if (!contentType.isNull())
            file.contentType = contentType.toStdString();
        file.category = static_cast<FileCategory::Value>(category);
        file.isScreenshot = screenshot;
        // The fractional part checks that modifiedAt reaches the reader as a double without
        // rounding.
        file.modifiedAt = 1'700'000'000.5;

        const QVariant facts = QVariant::fromValue(ThumbnailFacts::of(file));
        QCOMPARE(viewValue(facts, "url").toString(), QString::fromStdString(file.url()));
        QCOMPARE(viewValue(facts, "contentType"), readType);
        // Validity is checked on its own, so an unknown type that reads as a value fails plainly,
        // whatever that value compares equal to.
        QCOMPARE(viewValue(facts, "contentType").isValid(), readType.isValid());
        QCOMPARE(viewValue(facts, "category").toString(), readCategory);
        QCOMPARE(viewValue(facts, "isScreenshot").toBool(), screenshot);
        QCOMPARE(viewValue(facts, "modifiedAt").toDouble(), 1'700'000'000.5);
    }

    // A given address replaces the file's; the rest still follows the file.
    void givenAddress()
    {
        FileRecord file;
        file.path = "/home/me/a.png";
        file.category = FileCategory::images;
        file.modifiedAt = 12;
        const ThumbnailFacts facts = ThumbnailFacts::of("file:///tmp/shown.png", file);
        QCOMPARE(facts.url, QStringLiteral("file:///tmp/shown.png"));
        // The expected value comes from the one-argument overload with only its url swapped, so
        // the equality proves every other field matches what the file alone gives.
        ThumbnailFacts expected = ThumbnailFacts::of(file);
        expected.url = facts.url;
        QCOMPARE(facts, expected);
    }
};

// Runs without a GUI application object, so the test needs no display.
QTEST_GUILESS_MAIN(ThumbnailFactsTest)
#include "ThumbnailFactsTest.moc"
