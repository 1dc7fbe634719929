/*
 * Tests Token::tokenize, which splits query text into tokens. Each token holds the lowercased
 * original, a folded form and, for number-like words, a numeric value. describe() renders each
 * token as one line, so whole token lists can be compared as string lists. The table shows how
 * words are split, how glued units and comparison signs become their own tokens, how commas are
 * read in numbers, and what happens after apostrophes. Malformed UTF-8 and very long input produce
 * tokens without failing.
 */
#include <QtTest>

#include <cmath>
#include <string>

#include "search/Token.h"

using ambrel::Token;

namespace {

// A token as one line: the original, "/folded" when folding changed it, "=number" when it has
// one. So "Łódź" reads "łódź/lodz" and "1,5" reads "1,5=1.5".
QString describe(const Token& token)
{
    // The 'g' format with 17 digits prints any double that can be stored, yet short values stay
    // short: 1.5 reads "1.5" and 1000 reads "1000".
    QString line = QString::fromStdString(token.original);
    if (token.folded != token.original)
        line += "/" + QString::fromStdString(token.folded);
    if (token.number)
        line += "=" + QString::number(*token.number, 'g', 17);
    return line;
}

QStringList describe(const std::vector<Token>& tokens)
{
    QStringList lines;
    for (const Token& token : tokens)
        lines << describe(token);
    return lines;
}

} // namespace

class TokenTest : public QObject {
    Q_OBJECT

private slots:
    void tokenize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tokens");

        // The original is already lowercased: "PDFs" reads "pdfs", and no "/folded" is added
        // because folding changes nothing.
        QTest::newRow("plain words")
            << "PDFs from last week" << QStringList {"pdfs", "from", "last", "week"};
        QTest::newRow("separate number and unit")
            << "videos over 1 GB" << QStringList {"videos", "over", "1=1", "gb"};
        // A number glued to a known size unit splits into a number token and a unit token.
        QTest::newRow("glued size unit") << "10mb" << QStringList {"10=10", "mb"};
        // The comma is read as a decimal point, so "1,5" keeps its text but has the value 1.5.
        QTest::newRow("glued unit after decimal comma") << "1,5gb" << QStringList {"1,5=1.5", "gb"};
        QTest::newRow("glued time unit") << "5days" << QStringList {"5=5", "days"};
        QTest::newRow("single-letter size unit") << "2k" << QStringList {"2=2", "k"};
        // A one-letter time unit such as d does not split, so "3d" stays a word with no value,
        // while the size letter k in "2k" does split.
        QTest::newRow("single-letter time unit stays")
            << "3d models" << QStringList {"3d", "models"};
        QTest::newRow("1d stays") << "1d" << QStringList {"1d"};
        // Unknown letters, or digits after the letters, stop the split.
        QTest::newRow("glued unit of other letters") << "5xyz" << QStringList {"5xyz"};
        QTest::newRow("unit with digits after letters") << "2x4" << QStringList {"2x4"};
        // An exponent literal is read whole as a number, not as 1 followed by the unit e.
        QTest::newRow("exponent stays whole") << "1e3" << QStringList {"1e3=1000"};
        QTest::newRow("glued Polish size word") << "3kilobajty" << QStringList {"3=3", "kilobajty"};
        // A full-width unit is recognised after folding; the original keeps its full-width
        // letters.
        QTest::newRow("full-width unit") << "10ｍｂ" << QStringList {"10=10", "ｍｂ/mb"};
        // The signs >, <, >= and <= are tokens of their own, even when glued to the text around
        // them; a lone = only separates.
        QTest::newRow("at least sign") << ">= 10 mb" << QStringList {">=", "10=10", "mb"};
        QTest::newRow("glued sign") << ">5mb" << QStringList {">", "5=5", "mb"};
        QTest::newRow("sign at the end") << "size <" << QStringList {"size", "<"};
        QTest::newRow("at most sign") << "x<=2" << QStringList {"x", "<=", "2=2"};
        QTest::newRow("lone equals separates") << "a=b" << QStringList {"a", "b"};
        QTest::newRow("starts with a letter") << "x1.5" << QStringList {"x1.5"};
        // A malformed number stays a word and gets no value.
        QTest::newRow("two points") << "1.5.2" << QStringList {"1.5.2"};
        // A point at either end of a number is dropped.
        QTest::newRow("trailing point") << "3." << QStringList {"3=3"};
        QTest::newRow("leading point") << ".5" << QStringList {"5=5"};
        // A comma is always a decimal point here, so "1,000" is one, not a thousand.
        QTest::newRow("comma as decimal point") << "1,000" << QStringList {"1,000=1"};
        // A point that follows a letter splits the word.
        QTest::newRow("point after a letter") << "v2.x" << QStringList {"v2", "x"};
        // An apostrophe ends the word and the rest of that word is dropped; an apostrophe before a
        // word is just skipped.
        QTest::newRow("apostrophe") << "don't" << QStringList {"don"};
        QTest::newRow("many apostrophes") << "rock'n'roll" << QStringList {"rock"};
        QTest::newRow("apostrophe before accents") << "l'été" << QStringList {"l"};
        QTest::newRow("typographic apostrophe") << "user’s files" << QStringList {"user", "files"};
        QTest::newRow("number after apostrophe") << "’90s" << QStringList {"90s"};
        // The folded form removes Polish accents, ł included, while the original keeps them.
        QTest::newRow("Polish letters") << "Łódź" << QStringList {"łódź/lodz"};
        QTest::newRow("Polish capitals") << "ZDJĘCIA" << QStringList {"zdjęcia/zdjecia"};
        // The original keeps the combining mark and the folded form drops it.
        QTest::newRow("decomposed accent") << QString::fromUtf8(
            "dzien\xcc\x81") << QStringList {QString::fromUtf8("dzien\xcc\x81/dzien")};
        QTest::newRow("hyphen splits") << "wi-fi" << QStringList {"wi", "fi"};
        // ½ and Arabic-Indic digits stay words with no value, although text::isNumberCharacter
        // counts them as numbers.
        QTest::newRow("vulgar fraction") << "½" << QStringList {"½"};
        QTest::newRow("Arabic-Indic digits") << "١٢" << QStringList {"١٢"};
        QTest::newRow("empty") << "" << QStringList {};
        QTest::newRow("only spaces") << "   \t\n " << QStringList {};
        // Text with no letters or digits makes no tokens.
        QTest::newRow("only punctuation") << "--- ... !?" << QStringList {};
        // An emoji is neither a letter nor a number, so it splits the word.
        QTest::newRow("emoji separates") << "cat🐈dog" << QStringList {"cat", "dog"};
        QTest::newRow("right-to-left") << "שלום עולם" << QStringList {"שלום", "עולם"};
    }

    void tokenize()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tokens);
        QCOMPARE(describe(Token::tokenize(text.toStdString())), tokens);
    }

    void badBytesNeverFail_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("tokens");
        // A NUL or an unpaired surrogate splits words. Stray continuation bytes and a cut-off last
        // sequence are dropped.
        QTest::newRow("NUL separates") << QByteArray("ab\0cd", 5) << QStringList {"ab", "cd"};
        QTest::newRow("unpaired surrogate") << QByteArray("ab\xed\xa0\x80"
                                                          "cd")
                                            << QStringList {"ab", "cd"};
        QTest::newRow("stray continuation byte") << QByteArray("\x80\xbf"
                                                               "1")
                                                 << QStringList {"1=1"};
        QTest::newRow("cut sequence at the end") << QByteArray("ok\xc5") << QStringList {"ok"};
    }

    void badBytesNeverFail()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, tokens);
        // The bytes are passed with their explicit size, so an embedded NUL reaches the tokenizer.
        QCOMPARE(describe(Token::tokenize(std::string(bytes.constData(), bytes.size()))), tokens);
    }

    void hugeInput()
    {
        // 400 digits make one token that still has a value.
        const std::string digits(400, '7');
        const auto number = Token::tokenize(digits);
        QCOMPARE(number.size(), size_t(1));
        QVERIFY(number[0].number.has_value());

        // Each "ab1,5" starts with a letter, so it stays one word, giving exactly one token per
        // repeat.
        QCOMPARE(Token::tokenize(std::string(100'000, 'a')).size(), size_t(1));
        std::string mixed;
        for (int i = 0; i < 10'000; ++i)
            mixed += "ab1,5 ";
        QCOMPARE(Token::tokenize(mixed).size(), size_t(10'000));
        // 10,000 combining marks on one e are all removed by folding.
        std::string marks = "e";
        for (int i = 0; i < 10'000; ++i)
            marks += "\xcc\x81";
        const auto accented = Token::tokenize(marks);
        QCOMPARE(accented.size(), size_t(1));
        QCOMPARE(accented[0].folded, std::string("e"));
    }

    void overflowingLiteral()
    {
        // Either an infinite value or none is acceptable; a finite one is not.
        const auto tokens = Token::tokenize("1e999");
        QCOMPARE(tokens.size(), size_t(1));
        QVERIFY(!tokens[0].number || std::isinf(*tokens[0].number));
    }

    void hexLiteral()
    {
        const auto tokens = Token::tokenize("0x1f");
        QCOMPARE(tokens.size(), size_t(1));
        // A hexadecimal literal gets its value, 31.
        QCOMPARE(tokens[0].number, std::optional<double>(31));
    }

    void equality()
    {
        // Token::make builds one token without splitting. Equality compares text by canonical
        // form, so the composed and decomposed spellings are equal.
        const Token composed = Token::make("dzień");
        const Token decomposed = Token::make("dzien\xcc\x81");
        QVERIFY(composed == decomposed);
        // The same value with different text is unequal, so the original takes part in equality.
        QVERIFY(!(Token::make("1,5") == Token::make("1.5")));
        Token nan = Token::make("x");
        nan.number = std::nan("");
        // The numbers are compared with ==, so a NaN value makes a token unequal to itself.
        QVERIFY(!(nan == nan));
        QVERIFY(Token::make("x") == Token::make("x"));
    }

    void splitGluedUnit_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("pieces");
        // splitGluedUnit() returns the number and unit pieces, or the word alone when no split
        // applies: a one-letter time unit, no letters, a letter first, a malformed number part or
        // empty input.
        QTest::newRow("size") << "10m" << QStringList {"10", "m"};
        QTest::newRow("prefix size word") << "12megapixel" << QStringList {"12", "megapixel"};
        QTest::newRow("time word") << "3wks" << QStringList {"3", "wks"};
        QTest::newRow("one-letter time word") << "3d" << QStringList {"3d"};
        QTest::newRow("no letter") << "2024" << QStringList {"2024"};
        QTest::newRow("letter first") << "mb10" << QStringList {"mb10"};
        QTest::newRow("bad number part") << "1.5.2gb" << QStringList {"1.5.2gb"};
        QTest::newRow("empty") << "" << QStringList {""};
    }

    void splitGluedUnit()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, pieces);
        QStringList got;
        for (const std::string& piece : Token::splitGluedUnit(word.toStdString()))
            got << QString::fromStdString(piece);
        QCOMPARE(got, pieces);
    }
};

QTEST_GUILESS_MAIN(TokenTest)
#include "TokenTest.moc"
