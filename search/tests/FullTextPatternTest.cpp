/*
 * Checks how SearchQuery turns typed terms into a full-text match pattern. The tests cover the
 * pattern's exact text, whether SQLite's FTS5 engine accepts it, and which rows it finds in a
 * small in-memory table. They also cover how words are cut to stems, and whether malformed input
 * can ever yield a pattern the engine rejects. pattern and finds are table-driven, and each builds
 * its own FtsTable, so rows never carry over between cases.
 */
#include <QtTest>

#include "FtsTable.h"
#include "QtText.h"
#include "search/SearchQuery.h"

using ambrel::SearchQuery;
using ambrel::testing::FtsTable;

namespace {

// Only the terms are set; every other field keeps its default.
SearchQuery withTerms(const QStringList& terms)
{
    SearchQuery query;
    query.terms = toStdStrings(terms);
    return query;
}

} // namespace

class FullTextPatternTest : public QObject {
    Q_OBJECT

private slots:
    void pattern_data()
    {
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QString>("pattern"); // empty for none

        // Each kept term becomes a quoted prefix phrase, and plain terms are separated by spaces,
        // which FTS5 reads as an implicit AND.
        QTest::newRow("word and year") << QStringList {"invoice", "2023"} << "\"invoi\"* \"2023\"*";
        QTest::newRow("short word") << QStringList {"tax"} << "\"tax\"*";
        // Per the stem rows, words of up to four characters stay whole, five and six are cut to
        // four, and seven and eight lose their last two.
        QTest::newRow("five letters") << QStringList {"photo"} << "\"phot\"*";
        QTest::newRow("six letters") << QStringList {"photos"} << "\"phot\"*";
        QTest::newRow("seven letters") << QStringList {"faktura"} << "\"faktu\"*";
        QTest::newRow("digits keep the word whole") << QStringList {"x1000"} << "\"x1000\"*";
        // A separator between digits becomes a space, so the quoted phrase needs the tokens 1 and
        // 5 next to each other, and 150 does not match.
        QTest::newRow("decimal point becomes a space") << QStringList {"1.5"} << "\"1 5\"*";
        QTest::newRow("decimal comma becomes a space") << QStringList {"1,5"} << "\"1 5\"*";
        QTest::newRow("date") << QStringList {"12.03.2024"} << "\"12 03 2024\"*";
        QTest::newRow("point after a letter is dropped") << QStringList {"v.2"} << "\"v2\"*";
        QTest::newRow("hyphen dropped") << QStringList {"wi-fi"} << "\"wifi\"*";
        QTest::newRow("plus dropped") << QStringList {"a+b"} << "\"ab\"*";
        // ł expands to an OR group of ł, l and t, wrapped in parentheses.
        QTest::newRow("l-stroke short word")
            << QStringList {"łódź"} << "(\"łódź\"* OR \"lódź\"* OR \"tódź\"*)";
        QTest::newRow("l-stroke stemmed")
            << QStringList {"złotówki"} << "(\"złotów\"* OR \"zlotów\"* OR \"ztotów\"*)";
        // Wherever a group takes part, the join is an explicit AND; plain terms stay separated by
        // spaces.
        QTest::newRow("group after a word is joined by AND")
            << QStringList {"tax", "ł"} << "\"tax\"* AND (\"ł\"* OR \"l\"* OR \"t\"*)";
        QTest::newRow("word after a group is joined by AND")
            << QStringList {"ł", "tax"} << "(\"ł\"* OR \"l\"* OR \"t\"*) AND \"tax\"*";
        QTest::newRow("two groups") << QStringList {
            "ł", "łza"} << "(\"ł\"* OR \"l\"* OR \"t\"*) AND (\"łza\"* OR \"lza\"* OR \"tza\"*)";
        QTest::newRow("punctuation term dropped") << QStringList {"--", "tax"} << "\"tax\"*";
        // Terms with no letters or digits are dropped; if none remain, there is no pattern at all.
        QTest::newRow("comparison sign dropped") << QStringList {">=", "…"} << "";
        QTest::newRow("no terms") << QStringList {} << "";
        // Quotes and asterisks are stripped, so a term cannot close its phrase or add a wildcard.
        QTest::newRow("quotes never survive") << QStringList {"\"a\"b*"} << "\"ab\"*";
        // Inside quotes, NEAR, OR and AND are ordinary tokens rather than operators.
        QTest::newRow("keywords of the engine are quoted")
            << QStringList {"near", "or", "and"} << "\"near\"* \"or\"* \"and\"*";
        // The combining accent counts as part of its letter, so the five-character "cafés" is cut
        // to four characters, and the accent stays with the e.
        QTest::newRow("combining marks stay with their letter")
            << QStringList {"cafe\u0301s"} << "\"cafe\u0301\"*";
        QTest::newRow("emoji dropped") << QStringList {"🐈cat"} << "\"cat\"*";
    }

    void pattern()
    {
        QFETCH(QStringList, terms);
        QFETCH(QString, pattern);
        const auto got = withTerms(terms).ftsPattern();
        QCOMPARE(got.has_value(), !pattern.isEmpty());
        if (!got)
            return;
        QCOMPARE(QString::fromStdString(*got), pattern);
        // Besides the exact text, this guards against stray leading, trailing or doubled spaces
        // between parts.
        QVERIFY(!got->starts_with(' ') && !got->ends_with(' '));
        QVERIFY(got->find("  ") == std::string::npos);

        // One row is enough to make the engine compile and run the pattern; a rejected pattern
        // reports the engine's message.
        FtsTable table;
        table.insert("anything");
        QVERIFY2(table.match(*got), table.lastError().c_str());
    }

    void finds_data()
    {
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QStringList>("found");

        QTest::newRow("longer forms")
            << QStringList {"invoice"} << QStringList {"invoices 2023.pdf", "invoice 2022.pdf"};
        QTest::newRow("Polish inflection")
            << QStringList {"faktura"} << QStringList {"faktury.pdf"};
        QTest::newRow("all terms must match")
            << QStringList {"invoice", "2023"} << QStringList {"invoices 2023.pdf"};
        // "version 150 notes" must not be found, because "1 5" needs two separate adjacent tokens.
        QTest::newRow("decimal finds the decimal, not a longer number")
            << QStringList {"1.5"} << QStringList {"version 1.5 notes"};
        QTest::newRow("dotted date")
            << QStringList {"12.03.2024"} << QStringList {"scan 12.03.2024"};
        QTest::newRow("l-stroke typed plain finds the letter")
            << QStringList {"łódź"} << QStringList {"Łódź trip", "lodz map"};
        QTest::newRow("l-stroke read as t by text recognition")
            << QStringList {"złotówki"} << QStringList {"100 złotówek", "ztotówki receipt"};
        QTest::newRow("group beside a word")
            << QStringList {"trip", "łódź"} << QStringList {"Łódź trip"};
        // The name tokenizes as wi and fi, so only the keywords column, holding "wifi", matches.
        QTest::newRow("hyphenated word through keywords")
            << QStringList {"wi-fi"} << QStringList {"wi-fi password"};
        // The table's tokenizer removes diacritics, so the plain "zdjecia" matches "zdjęcia".
        QTest::newRow("diacritics removed on both sides")
            << QStringList {"zdjecia"} << QStringList {"zdjęcia wakacje"};
    }

    void finds()
    {
        QFETCH(QStringList, terms);
        QFETCH(QStringList, found);
        // The expected lists follow insertion order, since match orders by rowid.
        FtsTable table;
        table.insert("invoices 2023.pdf");
        table.insert("invoice 2022.pdf");
        table.insert("faktury.pdf");
        table.insert("version 1.5 notes");
        table.insert("version 150 notes");
        table.insert("scan 12.03.2024");
        table.insert("scan 12032024");
        table.insert("Łódź trip");
        table.insert("lodz map");
        table.insert("100 złotówek");
        table.insert("ztotówki receipt");
        table.insert("wi-fi password", "", "wifi");
        table.insert("zdjęcia wakacje");
        const auto pattern = withTerms(terms).ftsPattern();
        QVERIFY(pattern);
        const auto names = table.match(*pattern);
        QVERIFY2(names, table.lastError().c_str());
        QCOMPARE(toQStrings(*names), found);
    }

    void stem_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("stem");
        QTest::newRow("four letters") << "plik"
                                      << "plik";
        QTest::newRow("five") << "pliki"
                              << "plik";
        QTest::newRow("six") << "plikow"
                             << "plik";
        QTest::newRow("seven") << "faktura"
                               << "faktu";
        QTest::newRow("eight") << "złotówki"
                               << "złotów";
        QTest::newRow("digit inside") << "abc1def"
                                      << "abc1def";
        // Length is counted in characters with their combining marks, not in bytes or code points,
        // so five accented e's lose one.
        QTest::newRow("counted by characters") << "e\u0301e\u0301e\u0301e\u0301e\u0301"
                                               << "e\u0301e\u0301e\u0301e\u0301";
        QTest::newRow("empty") << ""
                               << "";
    }

    void stem()
    {
        QFETCH(QString, word);
        QFETCH(QString, stem);
        QCOMPARE(QString::fromStdString(SearchQuery::ftsStem(word.toStdString())), stem);
    }

    void badInputNeverBreaksThePattern()
    {
        FtsTable table;
        table.insert("x");
        // The inputs include an embedded null, malformed UTF-8, very long runs, right-to-left
        // text, stacked and leading combining marks, and letter-like number symbols.
        const std::vector<std::string> terms {std::string("a\0b", 3), "\xed\xa0\x80", "\xff\xfe",
            std::string(400, '9'), std::string(100'000, 'q'), "שלום", "e\u0301\u0301\u0301", "ॅॅ",
            "\u0301x", "ǅ", "Ⅻ", "½"};
        for (const std::string& term : terms) {
            SearchQuery query;
            query.terms = {term};
            const auto pattern = query.ftsPattern();
            // Giving no pattern is acceptable; any pattern that is produced must be accepted by
            // the engine.
            if (pattern)
                QVERIFY2(table.match(*pattern), (table.lastError() + " for " + *pattern).c_str());
        }
    }
};

QTEST_GUILESS_MAIN(FullTextPatternTest)
#include "FullTextPatternTest.moc"
