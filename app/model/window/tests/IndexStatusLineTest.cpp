// The index status line under the sidebar, state by state.

#include "app/model/window/IndexStatusLine.h"

#include <QtTest>

using namespace ambrel;

// Checks that indexStatusLine turns an index state, the text-reading progress and the library
// statistics into the sidebar's status line: an indicator, a text and an optional help text. One
// data table covers scanning, waiting, ready, and reading text paused or running, all against the
// same statistics. A separate case covers a library that holds only files of the category other.
// The US English locale is set first because the expected strings depend on its digit grouping and
// size wording.
Q_DECLARE_METATYPE(ambrel::AppModel::IndexState)
Q_DECLARE_METATYPE(ambrel::AppModel::TextProgress)
Q_DECLARE_METATYPE(ambrel::IndexStatusLine::Indicator)

class IndexStatusLineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void lines_data()
    {
        using State = AppModel::IndexState;
        using Indicator = IndexStatusLine::Indicator;
        QTest::addColumn<State>("state");
        QTest::addColumn<AppModel::TextProgress>("progress");
        QTest::addColumn<Indicator>("indicator");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("helps");

        const QString waits = "Ambrel waits while this computer is on a low battery, in Low "
                              "Power Mode or running hot.";
        // During a scan the text progress is ignored, even {5, true} in the third row. A count of
        // 0 drops the number, and 1 takes the singular.
        QTest::newRow("scan, nothing seen") << State::scanning(0) << AppModel::TextProgress {}
                                            << Indicator::progress << "Indexing\u2026" << false;
        QTest::newRow("scan, one file") << State::scanning(1) << AppModel::TextProgress {}
                                        << Indicator::progress << "Indexing\u2026 1 file" << false;
        QTest::newRow("scan, many files")
            << State::scanning(1250) << AppModel::TextProgress {5, true} << Indicator::progress
            << "Indexing\u2026 1,250 files" << false;
        // Waiting wins over pending text work, and no help is given.
        QTest::newRow("waiting") << State::waiting() << AppModel::TextProgress {3, false}
                                 << Indicator::paused << "Not indexing yet" << false;
        // The three files are images 2 plus documents 1, and the size is 1,000,000 plus 500,000
        // bytes, shown as 1.5 MB. The other category's 40 files are left out.
        QTest::newRow("ready") << State::ready() << AppModel::TextProgress {0, false}
                               << Indicator::done << "3 files \u00B7 1.5 MB" << false;
        // With nothing left to read, the paused flag is ignored and the line stays done.
        QTest::newRow("ready, pause flag ignored without work")
            << State::ready() << AppModel::TextProgress {0, true} << Indicator::done
            << "3 files \u00B7 1.5 MB" << false;
        // The help is checked in lines(): paused work mentions the low battery, running work says
        // why text is read.
        QTest::newRow("reading text paused")
            << State::ready() << AppModel::TextProgress {1234, true} << Indicator::paused
            << "Reading text paused \u00B7 1,234 left" << true;
        QTest::newRow("reading text")
            << State::ready() << AppModel::TextProgress {1, false} << Indicator::progress
            << "Reading text \u00B7 1 left" << true;
    }

    void lines()
    {
        QFETCH(AppModel::IndexState, state);
        QFETCH(AppModel::TextProgress, progress);
        QFETCH(IndexStatusLine::Indicator, indicator);
        QFETCH(QString, text);
        QFETCH(bool, helps);
        LibraryStats stats;
        stats.categories[FileCategory::images] = {2, 1'000'000};
        stats.categories[FileCategory::documents] = {1, 500'000};
        stats.categories[FileCategory::other] = {40, 9'000'000};
        // The statistics are the same for every row, so only state and progress vary.
        const IndexStatusLine line = indexStatusLine(state, progress, stats);
        QCOMPARE(line.indicator, indicator);
        QCOMPARE(line.text, text);
        QCOMPARE(!line.help.isEmpty(), helps);
        if (helps && progress.paused)
            QVERIFY(line.help.contains("low battery"));
        if (helps && !progress.paused)
            QVERIFY(line.help.contains("so you can search it"));
        // Only the progress indicator has no symbol, presumably because it is drawn as a spinner.
        QCOMPARE(line.symbol().isEmpty(), indicator == IndexStatusLine::Indicator::progress);
    }

    // Files of the category other are not part of the library's size.
    void otherFilesOnly()
    {
        LibraryStats stats;
        stats.categories[FileCategory::other] = {40, 9'000'000};
        // Zero bytes reads as "Zero KB", not "0 bytes".
        QCOMPARE(indexStatusLine(AppModel::IndexState::ready(), {}, stats).text,
            QString("0 files \u00B7 Zero KB"));
    }
};

QTEST_GUILESS_MAIN(IndexStatusLineTest)
#include "IndexStatusLineTest.moc"
