/*
 * Qt Test cases for AmbrelActions and for the tray row caption. Most run against one shared
 * TemporaryLibrary index; a few use throwaway stores. Each data-driven pair feeds rows from its
 * _data function through QFETCH. In the findFiles and latestDownload rows, a refusal is written as
 * -1 or as an empty expected path, and such a row expects an AmbrelActions::Failure instead of a
 * result. initTestCase pins the locale to US English, so relative dates and messages can be
 * compared as exact strings.
 */
#include "app/model/shell/AmbrelActions.h"
#include "app/model/shell/RecentDownloadsContent.h"
#include "app/model/tests/ModelFixture.h"

#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

namespace {

// A function-local static, so the library is built on first use and shared by every test for the
// whole run.
TemporaryLibrary& library()
{
    static TemporaryLibrary shared;
    return shared;
}

} // namespace

// The actions other programs run, over a real small index: the limit on every entry, a text
// that parses to nothing, the latest download below the Downloads folder, and the tray row's
// caption.
class AmbrelActionsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void findFilesHonoursTheLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        // The rows accept limits 1 and 200 and refuse 0, 201 and -1.
        QTest::addColumn<int>("found"); // -1: the limit is refused
        QTest::newRow("newest first, limit 1") << "pdf" << 1 << 1;
        // The fixture's index holds exactly three pdf files.
        QTest::newRow("every pdf") << "pdf" << 200 << 3;
        QTest::newRow("limit 0") << "pdf" << 0 << -1;
        QTest::newRow("limit 201") << "pdf" << 201 << -1;
        QTest::newRow("negative limit would read everything") << "pdf" << -1 << -1;
        QTest::newRow("a word") << "report" << 20 << 2;
        // Empty, blank and stop-word-only texts return an empty list rather than a Failure.
        QTest::newRow("empty text") << "" << 20 << 0;
        QTest::newRow("spaces only") << "   " << 20 << 0;
        QTest::newRow("stop words and single letters") << "the a" << 20 << 0;
    }
    void findFilesHonoursTheLimit()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(int, found);
        // A normal return must match the expected count. A Failure must come from a row marked -1
        // and be of the invalidLimit kind.
        try {
            const auto files = AmbrelActions::findFiles(
                *library().store, text.toStdString(), limit, TemporaryLibrary::now);
            QCOMPARE(int(files.size()), found);
            // The newest-first order puts Downloads/report.pdf at the front for pdf searches.
            if (text == "pdf" && found > 0)
                QCOMPARE(files.front().path, library().path("Downloads/report.pdf"));
        } catch (const AmbrelActions::Failure& failure) {
            QCOMPARE(found, -1);
            QCOMPARE(failure.kind(), AmbrelActions::Failure::Kind::invalidLimit);
        }
    }

    void aTextThatParsesToNothingRunsNoQuery()
    {
        // A store that fails every read: an empty query must not reach it.
        QTemporaryDir folder;
        const std::string path = folder.filePath("index.sqlite").toStdString();
        auto store = std::make_unique<IndexStore>(path);
        // Dropping the file table makes any query that reaches the store throw.
        store->pool().write([](DatabaseConnection& db) { db.executeScript("DROP TABLE file"); });
        // "the" parses to nothing and returns empty without touching the broken store. "budget"
        // does reach it, and the exception proves that the store really fails.
        QVERIFY(AmbrelActions::findFiles(*store, "the", 20, TemporaryLibrary::now).empty());
        QVERIFY_THROWS_EXCEPTION(
            std::exception, AmbrelActions::findFiles(*store, "budget", 20, TemporaryLibrary::now));
    }

    void latestDownload_data()
    {
        QTest::addColumn<QStringList>("roots"); // relative to the home folder
        QTest::addColumn<QString>("expected"); // empty: no downloads
        QTest::newRow("Downloads is a root")
            << QStringList {"Documents", "Downloads"} << "Downloads/report.pdf";
        // An empty root stands for the home folder itself, in which Downloads lies as a subfolder.
        QTest::newRow("Downloads inside a root") << QStringList {""} << "Downloads/report.pdf";
        QTest::newRow("no Downloads anywhere") << QStringList {"Documents", "Pictures"} << "";
    }
    void latestDownload()
    {
        QFETCH(QStringList, roots);
        QFETCH(QString, expected);
        std::vector<std::string> paths;
        for (const QString& root : roots)
            paths.push_back(root.isEmpty() ? library().home : library().path(root.toStdString()));
        const IndexConfiguration configuration(paths, {}, std::nullopt);
        try {
            // A normal return must name the expected file; a Failure is allowed only for a row
            // with an empty expected path.
            const FileRecord file = AmbrelActions::latestDownload(*library().store, configuration);
            QCOMPARE(QString::fromStdString(file.path),
                QString::fromStdString(library().path(expected.toStdString())));
        } catch (const AmbrelActions::Failure& failure) {
            QVERIFY(expected.isEmpty());
            QCOMPARE(failure.what(), "Nothing has arrived in Downloads yet.");
        }
    }

    void aFileInASubFolderOfDownloadsCounts()
    {
        QTemporaryDir folder;
        IndexStore store(folder.filePath("index.sqlite").toStdString());
        FileRecord record;
        // The record exists only in the store, three folders below the configured Downloads root,
        // and is still returned as the latest download.
        record.path = "/home/ann/Downloads/archive/deep/new.zip";
        record.name = "new.zip";
        record.modifiedAt = TemporaryLibrary::now;
        store.upsert({record});
        const IndexConfiguration configuration({"/home/ann/Downloads"}, {}, std::nullopt);
        QCOMPARE(AmbrelActions::latestDownload(store, configuration).path, record.path);
    }

    // The bound counts characters, as a person does: an emoji is one, though UTF-16 needs two
    // units for it and UTF-8 four bytes. The command line checks the UTF-8 text, the session
    // bus and the launch hand-off the decoded one.
    void theTextBoundCountsCharacters_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("refused");
        // One character that needs two UTF-16 units and four UTF-8 bytes.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600
        const int bound = AmbrelActions::maximumTextLength;
        QTest::newRow("ASCII at the bound") << "a" << bound << false;
        QTest::newRow("ASCII past the bound") << "a" << bound + 1 << true;
        QTest::newRow("emoji at the bound") << emoji << bound << false;
        QTest::newRow("emoji past the bound") << emoji << bound + 1 << true;
        // With a bound of 4096, 2049 emoji make 4098 UTF-16 units yet are accepted, so counting
        // units instead of characters would fail this row.
        QTest::newRow("half the bound of emoji and one") << emoji << bound / 2 + 1 << false;
        QTest::newRow("accented letters at the bound")
            << QString::fromUtf8("\xC3\xA9") << bound << false;
        // A lone high surrogate counts as one character, so bound + 1 of them are refused.
        QTest::newRow("lone surrogates count one each")
            << QString(QChar(0xD83D)) << bound + 1 << true;
    }
    void theTextBoundCountsCharacters()
    {
        QFETCH(QString, character);
        QFETCH(int, count);
        QFETCH(bool, refused);
        const QString text = character.repeated(count);
        // Every row goes through both overloads, the UTF-16 QString one first and then the UTF-8
        // std::string one.
        for (const bool utf8 : {false, true}) {
            try {
                if (utf8)
                    AmbrelActions::checkText(text.toStdString());
                else
                    AmbrelActions::checkText(text);
                QVERIFY2(!refused, utf8 ? "UTF-8" : "UTF-16");
            } catch (const AmbrelActions::Failure& failure) {
                QVERIFY2(refused, utf8 ? "UTF-8" : "UTF-16");
                QCOMPARE(failure.kind(), AmbrelActions::Failure::Kind::textTooLong);
                // The message states the bound of 4096 characters.
                QCOMPARE(failure.what(), "The search text is longer than 4096 characters.");
            }
        }
    }

    void theTexts()
    {
        QCOMPARE(AmbrelActions::findSummary("invoices"), "Find invoices");
        QCOMPARE(AmbrelActions::searchSummary("invoices"), "Search Ambrel for invoices");
    }

    void theTrayRowCaption_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("withoutArrival");
        QTest::addColumn<QString>("caption");
        QTest::newRow("date, size and source")
            << "Downloads/photo.jpg" << false << "2 days ago · 800 KB · example.com";
        QTest::newRow("no source: two parts")
            << "Documents/notes.txt" << false << "6 days ago · 2 KB";
        // With addedAt cleared, the caption must fall back to the modification date and still read
        // 6 days ago.
        QTest::newRow("no arrival date: the modification date")
            << "Documents/notes.txt" << true << "6 days ago · 2 KB";
    }
    void theTrayRowCaption()
    {
        QFETCH(QString, relative);
        QFETCH(bool, withoutArrival);
        QFETCH(QString, caption);
        // Works on a copy of the record, so resetting addedAt leaves the shared store unchanged
        // for other tests.
        auto record = *library().store->record(library().path(relative.toStdString()));
        if (withoutArrival)
            record.addedAt.reset();
        QCOMPARE(
            RecentDownloadsContent::caption(record, TemporaryLibrary::now, Calendar::current()),
            caption);
    }
};

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(AmbrelActionsTest)
#include "AmbrelActionsTest.moc"
