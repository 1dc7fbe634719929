/*
 * Tests SearchHistory, the list of recent searches kept newest first. Each case either records
 * texts with record() or builds a history from stored entries, then compares the entries vector
 * with the expected order. The tests show four rules. Recorded text has its whitespace collapsed.
 * A repeat is matched ignoring case, accents and canonical form, but not whitespace or the letter
 * ł. A repeat moves to the front in its latest spelling. The list holds at most
 * SearchHistory::capacity entries, which is ten.
 */
#include <QtTest>

#include "QtText.h"
#include "search/SearchHistory.h"

using ambrel::SearchHistory;

class SearchHistoryTest : public QObject {
    Q_OBJECT

private slots:
    void record_data()
    {
        QTest::addColumn<QStringList>("recorded");
        QTest::addColumn<QStringList>("entries");

        // Tabs, runs of spaces and leading or trailing blanks collapse or vanish, so "  big
        // pdfs\tlast week " is stored as "big pdfs last week".
        QTest::newRow("whitespace normalised")
            << QStringList {"  big   pdfs\tlast week "} << QStringList {"big pdfs last week"};
        // Line breaks and Unicode spaces such as U+00A0 and U+2003 count as whitespace too, and
        // the trailing one is trimmed.
        QTest::newRow("line breaks and no-break spaces")
            << QStringList {"a\n\u00A0b\u2003"} << QStringList {"a b"};
        QTest::newRow("only whitespace records nothing")
            << QStringList {"tax", " \t\n "} << QStringList {"tax"};
        QTest::newRow("newest first") << QStringList {"a", "b", "c"} << QStringList {"c", "b", "a"};
        // "zdjecia" and "Zdjęcia" differ only in case and the accent on ę, so they match: the
        // older entry goes and the newest spelling leads.
        QTest::newRow("same search moves to front in its latest form")
            << QStringList {"zdjecia", "tax", "Zdjęcia"} << QStringList {"Zdjęcia", "tax"};
        // Composed and decomposed é are one entry, and the later, decomposed form is kept.
        QTest::newRow("canonically equivalent forms are one")
            << QStringList {"caf\u00E9", "cafe\u0301"} << QStringList {"cafe\u0301"};
        // Whitespace is collapsed but never removed, so "ab" and "a b" stay two entries.
        QTest::newRow("whitespace is not ignored")
            << QStringList {"ab", "a b"} << QStringList {"a b", "ab"};
        // ł is not folded to l, so these are two searches, newest first.
        QTest::newRow("l-stroke is its own letter")
            << QStringList {"łódź", "lodz"} << QStringList {"lodz", "łódź"};
    }

    void record()
    {
        QFETCH(QStringList, recorded);
        QFETCH(QStringList, entries);
        SearchHistory history;
        for (const QString& text : recorded)
            history.record(text.toStdString());
        QCOMPARE(toQStrings(history.entries), entries);
    }

    void capacity()
    {
        SearchHistory history;
        // Eleven records into a capacity of ten push out "search 1", the oldest.
        for (int i = 1; i <= 11; ++i)
            history.record("search " + std::to_string(i));
        QCOMPARE(history.entries.size(), SearchHistory::capacity);
        QCOMPARE(history.entries.front(), std::string("search 11"));
        QCOMPARE(history.entries.back(), std::string("search 2"));

        // Re-recording an entry already present drops nothing.
        history.record("SEARCH 2");
        // "SEARCH 2" matches "search 2" ignoring case, so it moves to the front in its new
        // spelling and "search 3" becomes the oldest.
        QCOMPARE(history.entries.size(), SearchHistory::capacity);
        QCOMPARE(history.entries.front(), std::string("SEARCH 2"));
        QCOMPARE(history.entries.back(), std::string("search 3"));
    }

    void containsAndRemove()
    {
        SearchHistory history;
        history.record("big pdfs");
        // contains() normalises its argument the same way, so extra spaces and capitals still
        // match, while dropping the space makes another search.
        QVERIFY(history.contains("BIG   Pdfs "));
        QVERIFY(!history.contains("bigpdfs"));

        history.remove("big  pdfs"); // compared as given: two spaces are another search
        QCOMPARE(history.entries.size(), size_t(1));
        // This spelling matches after whitespace and case are handled, so the only entry is
        // deleted.
        history.remove("BIG PDFS");
        QVERIFY(history.entries.empty());

        history.record("x");
        history.clear();
        // After clear(), the history compares equal to a default-constructed one.
        QCOMPARE(history, SearchHistory());
    }

    void rebuiltFromStoredEntries_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("entries");
        // Stored entries are read newest first, so the later "tax" is a repeat of "Tax" and is
        // dropped.
        QTest::newRow("repeat nearer the front survives")
            << QStringList {"Tax", "photos", "tax"} << QStringList {"Tax", "photos"};
        // Blank stored entries are discarded, and the others get the same whitespace normalisation
        // as record().
        QTest::newRow("blank dropped, text normalised")
            << QStringList {" a  b ", "", "c"} << QStringList {"a b", "c"};
        QStringList twelve;
        for (int i = 1; i <= 12; ++i)
            twelve << QString::number(i);
        // Twelve stored entries are cut to the first ten, which are the newest.
        QTest::newRow("first ten survive") << twelve << twelve.mid(0, 10);
    }

    void rebuiltFromStoredEntries()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, entries);
        QCOMPARE(toQStrings(SearchHistory(toStdStrings(stored)).entries), entries);
    }
};

QTEST_GUILESS_MAIN(SearchHistoryTest)
#include "SearchHistoryTest.moc"
