/*
 * Tests the question asked before files move to the Trash and the batch that actually moves. One
 * table checks the dialog's title, message and button texts against file counts and summed sizes.
 * The other checks stillOffered: it keeps the asked files in the order they were asked, drops
 * those the screen no longer offers, and keeps a repeated path only once. Records come from the
 * fixture's sized helper, so each record's path and name derive from one short text.
 */
#include "app/model/tidy/TrashConfirmation.h"

#include "app/model/tidy/tests/TidyFixtureNotation.h"

#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

class TrashConfirmationTest : public QObject {
    Q_OBJECT

private slots:
    // The expected titles are US English, so the default locale is pinned to match them.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void text_data()
    {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QString>("title");

        // 1,234,567 bytes rounds to "1.2 MB", and a single file takes the singular "file".
        QTest::newRow("one file") << QList<qint64> {1'234'567}
                                  << "Move 1 file (1.2 MB) to the Trash?";
        QTest::newRow("two files, summed")
            << QList<qint64> {1'000, 2'000} << "Move 2 files (3 KB) to the Trash?";
        // An empty list still produces a question, with zero files and "Zero KB".
        QTest::newRow("an empty list")
            << QList<qint64> {} << "Move 0 files (Zero KB) to the Trash?";
    }

    void text()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(QString, title);

        std::vector<FileRecord> files;
        // Records are named by index ("f0", "f1") so their paths differ; only their sizes reach
        // the title.
        for (qint64 size : sizes)
            files.push_back(sized("f" + std::to_string(files.size()), size));
        const TrashConfirmationText text = trashConfirmationText(files);
        QCOMPARE(text.title, title);
        // The message and both button titles stay the same whatever the files are.
        QCOMPARE(text.message,
            QString("You can put them back with Undo, or from the Trash in your file manager."));
        QCOMPARE(text.confirmTitle, QString("Move to Trash"));
        QCOMPARE(text.cancelTitle, QString("Cancel"));
    }

    // The batch is what was asked for, in its order, less what the screen no longer offers.
    void stillOffered_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("batch");

        // The batch follows the asked order, not the offered one, and d is left out because it was
        // offered but never asked.
        QTest::newRow("all still offered, asked order kept") << "c a b"
                                                             << "a b c d"
                                                             << "c a b";
        QTest::newRow("one left the report") << "a b c"
                                             << "a c"
                                             << "a c";
        QTest::newRow("the report is gone") << "a b"
                                            << ""
                                            << "";
        // The second a is dropped and the first a keeps its place.
        QTest::newRow("a path asked twice goes once") << "a b a"
                                                      << "a b"
                                                      << "a b";
    }

    void stillOffered()
    {
        QFETCH(QString, asked);
        QFETCH(QString, offered);
        QFETCH(QString, batch);

        // Every record gets size 10, so only the names tell the records apart here.
        const auto files = [](const QString& names) {
            std::vector<FileRecord> made;
            for (const QString& name : names.split(' ', Qt::SkipEmptyParts))
                made.push_back(sized(name.toStdString(), 10));
            return made;
        };
        // ambrel:: is needed because, inside the class, the test slot named stillOffered would
        // hide the free function.
        QCOMPARE(namesOf(ambrel::stillOffered(files(asked), files(offered))), batch);
    }
};

QTEST_GUILESS_MAIN(TrashConfirmationTest)
#include "TrashConfirmationTest.moc"
