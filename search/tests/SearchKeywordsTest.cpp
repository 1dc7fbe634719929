/*
 * Tests SearchKeywords, which turns file names and other texts into a space-separated string of
 * extra search forms, and also tests its word splitter. The expected strings show that a word made
 * of parts joined by ASCII hyphens gives one form: its parts joined and lowercased. Any form or
 * word containing ł also gives an l-form with ł replaced by l, while plain words give nothing.
 * Each form appears once, in the order the texts produce it. Forms of one character are dropped,
 * and the whole result is cut to 4,000 characters counted as graphemes.
 */
#include <QtTest>

#include "QtText.h"
#include "search/SearchKeywords.h"
#include "search/Text.h"

using ambrel::SearchKeywords;

class SearchKeywordsTest : public QObject {
    Q_OBJECT

private slots:
    void keywords_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("keywords");

        QTest::newRow("no texts") << QStringList {} << "";
        QTest::newRow("empty texts") << QStringList {"", ""} << "";
        QTest::newRow("plain words") << QStringList {"holiday photos.jpg"} << "";
        // The point ends the word, and the hyphenated parts are joined and lowercased into
        // "raportq3final".
        QTest::newRow("file name with parts")
            << QStringList {"Raport-Q3-Final.pdf"} << "raportq3final";
        // The underscore and spaces split the name first, so only "2024-03" is hyphenated and it
        // gives "202403".
        QTest::newRow("invoice name") << QStringList {"Invoice_2024-03 final (2).pdf"} << "202403";
        // The joined compound comes first, then the ł word with ł turned to l; other accents stay.
        QTest::newRow("compound then l-form") << QStringList {"Łódź-2024"} << "łódź2024 lódź";
        QTest::newRow("l-form alone") << QStringList {"Łódź"} << "lódź";
        // The l-form "l" has one character and is dropped.
        QTest::newRow("lone l-stroke") << QStringList {"ł"} << "";
        QTest::newRow("two parts") << QStringList {"x-y"} << "xy";
        // Empty parts are discarded, so "a-" has a single part and makes no form, while "-a--b-"
        // still joins to "ab".
        QTest::newRow("one part") << QStringList {"a-"} << "";
        QTest::newRow("empty parts dropped") << QStringList {"-a--b-"} << "ab";
        // Repeats within one call, and across texts, appear once.
        QTest::newRow("once per call") << QStringList {"e-mail and e-mail"} << "email";
        QTest::newRow("once across texts") << QStringList {"a-b", "a-b"} << "ab";
        // The plain word "ab" adds nothing; the single "ab" comes from "a-b".
        QTest::newRow("word itself is no form") << QStringList {"ab a-b"} << "ab";
        QTest::newRow("digits join") << QStringList {"1-2"} << "12";
        QTest::newRow("accents stay") << QStringList {"café-bar"} << "cafébar";
        // Only the ASCII hyphen joins parts; an en dash or an underscore splits them into separate
        // plain words.
        QTest::newRow("en dash separates") << QStringList {"a–b"} << "";
        QTest::newRow("underscore separates") << QStringList {"a_b"} << "";
        QTest::newRow("compound keeps l-stroke") << QStringList {"Złota-Góra"} << "złotagóra zlota";
        QTest::newRow("one-character compound dropped") << QStringList {"-x-"} << "";
        QTest::newRow("texts in order") << QStringList {"b-c", "a-b"} << "bc ab";
        // Composed and decomposed café give one form, and the first spelling seen is kept.
        QTest::newRow("canonically equal forms once")
            << QStringList {"cafe\u0301-x", "café-x"} << "cafe\u0301x";
    }

    void keywords()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, keywords);
        QCOMPARE(QString::fromStdString(SearchKeywords::keywords(toStdStrings(texts))), keywords);
    }

    void words()
    {
        // words() splits at spaces, underscores and points but keeps hyphens inside a word, so
        // "v1.2" gives "v1" and "2", and "½-x" stays whole.
        const auto got = SearchKeywords::words("e-mail_notes v1.2 ½-x");
        const std::vector<std::string> expected {"e-mail", "notes", "v1", "2", "½-x"};
        QCOMPARE(got, expected);
    }

    void cutToLimit_data()
    {
        QTest::addColumn<int>("pairs");
        QTest::addColumn<int>("length");
        // Each text "aN-bN" gives the form "aNbN"; 400 distinct forms of 10 characters and
        // their spaces pass 4,000 characters.
        QTest::newRow("long") << 400 << 4000;
        // Three 10-character forms plus the two spaces between them give 32 characters.
        QTest::newRow("short") << 3 << 3 * 10 + 2;
    }

    void cutToLimit()
    {
        QFETCH(int, pairs);
        QFETCH(int, length);
        std::string text;
        for (int i = 0; i < pairs; ++i) {
            const std::string n = std::to_string(1000 + i);
            // For example, i = 0 adds "a1000-b1000 ", whose form is "a1000b1000".
            text += "a" + n + "-b" + n + " ";
        }
        const std::string result = SearchKeywords::keywords({text});
        // The limit is counted in graphemes, not bytes.
        QCOMPARE(ambrel::text::graphemeCount(result), size_t(length));
    }

    void exactLimitStaysWhole()
    {
        // One compound of exactly 4,000 characters stays; one of 4,001 loses its last one.
        const std::string half(2000, 'q');
        QCOMPARE(SearchKeywords::keywords({half + "-" + half}).size(), size_t(4000));
        const std::string longer = SearchKeywords::keywords({half + "-" + half + "z"});
        // The 4,001-character form is cut to its first 4,000 characters rather than dropped.
        QCOMPARE(longer, half + half);
    }

    void wholeDocument()
    {
        std::string document;
        for (int i = 0; i < 20'000; ++i)
            document += "word-" + std::to_string(i) + " zł ";
        const std::string result = SearchKeywords::keywords({document});
        // 20,000 compounds pass the limit, so the result stops at exactly 4,000 graphemes.
        QCOMPARE(ambrel::text::graphemeCount(result), size_t(4000));
        QVERIFY(result.starts_with("word0 zl word1 word2"));
    }
};

QTEST_GUILESS_MAIN(SearchKeywordsTest)
#include "SearchKeywordsTest.moc"
