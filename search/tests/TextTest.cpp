/*
 * Tests the UTF-8 text helpers in ambrel::text: two kinds of folding, lowercasing, canonical
 * equivalence, repair of malformed input, character classes, grapheme splitting and number
 * parsing. Every input is a std::string built from QString by utf8(). Vocabulary folding removes
 * case and every accent, ł included, and maps full-width and half-width forms to their usual
 * forms. Comparison folding removes case and accents but keeps ł and width forms. numberLiteral()
 * accepts only a whole literal and ignores the process locale.
 */
#include <QtTest>

#include <clocale>
#include <cmath>
#include <string>

#include "search/Text.h"

namespace text = ambrel::text;

namespace {

std::string utf8(const QString& s)
{
    // toStdString() encodes as UTF-8, the form every helper takes.
    return s.toStdString();
}

} // namespace

class TextTest : public QObject {
    Q_OBJECT

private slots:
    void folding_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("vocabulary");
        QTest::addColumn<QString>("comparison");

        // Vocabulary folding turns ł into l; comparison folding keeps ł but still drops the
        // accents on ó and ź.
        QTest::newRow("Polish city") << "Łódź"
                                     << "lodz"
                                     << "łodz";
        QTest::newRow("Polish word") << "dzień"
                                     << "dzien"
                                     << "dzien";
        QTest::newRow("decomposed accent") << QString::fromUtf8("dzien\xcc\x81") << "dzien"
                                           << "dzien";
        // Full-width letters become ASCII only for vocabulary; comparison folding just lowercases
        // them.
        QTest::newRow("full-width letters") << "ＭＢ"
                                            << "mb"
                                            << "ｍｂ";
        // Half-width katakana becomes its standard-width form for vocabulary only.
        QTest::newRow("half-width katakana") << "ｶ"
                                             << "カ"
                                             << "ｶ";
        // Both folds turn ß into "ss", a full case fold rather than a one-to-one lowercase.
        QTest::newRow("German sharp s") << "Straße"
                                        << "strasse"
                                        << "strasse";
        QTest::newRow("dotted capital I") << "İ"
                                          << "i"
                                          << "i";
        // Both the medial and the final capital sigma fold to σ, and the accent on Ό is removed.
        QTest::newRow("Greek final sigma") << "ΌΣΟΣ"
                                           << "οσοσ"
                                           << "οσοσ";
        // Hangul syllables come back whole, not split into their parts.
        QTest::newRow("Hangul stays composed") << "한국"
                                               << "한국"
                                               << "한국";
        QTest::newRow("emoji unchanged") << "🐈"
                                         << "🐈"
                                         << "🐈";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }

    void folding()
    {
        QFETCH(QString, input);
        QFETCH(QString, vocabulary);
        QFETCH(QString, comparison);
        QCOMPARE(QString::fromStdString(text::foldedForVocabulary(utf8(input))), vocabulary);
        QCOMPARE(QString::fromStdString(text::foldedForComparison(utf8(input))), comparison);
    }

    void lowercasing()
    {
        // Lowercasing keeps diacritics and ł, unlike either fold.
        QCOMPARE(text::lowercased("ŁÓDŹ ZDJĘCIA"), std::string("łódź zdjęcia"));
        // Full mapping without a Turkish or any other locale.
        QCOMPARE(text::lowercased("I"), std::string("i"));
        QCOMPARE(text::lowercased("\xc4\xb0"), std::string("i\xcc\x87"));
    }

    void canonicalEquivalence()
    {
        // Canonical equivalence treats é and e with a combining acute as equal, but a bare e is a
        // different text.
        QVERIFY(text::canonicallyEqual("é", "e\xcc\x81"));
        QVERIFY(!text::canonicallyEqual("é", "e"));
        // The canonical form is the composed one.
        QCOMPARE(text::canonicalForm("e\xcc\x81"), std::string("é"));
    }

    void sanitizing()
    {
        // The invalid sequence between a and z becomes U+FFFD; the checks allow one or more
        // replacement characters.
        const std::string clean = text::sanitized(std::string("a\xed\xa0\x80z"));
        QVERIFY(clean.starts_with("a\uFFFD") && clean.ends_with("\uFFFDz"));
        // Sanitizing valid text changes nothing, and an embedded NUL is valid and kept.
        QCOMPARE(text::sanitized(clean), clean);
        QCOMPARE(text::sanitized(std::string("a\0b", 3)), std::string("a\0b", 3));
    }

    void characterClasses_data()
    {
        QTest::addColumn<uint>("codePoint");
        QTest::addColumn<bool>("letter");
        QTest::addColumn<bool>("number");
        // Letter and number are separate tests: a Roman numeral is both, a vulgar half is a number
        // but not a letter, and a hyphen, an emoji or NUL is neither.
        QTest::newRow("latin") << uint('a') << true << false;
        QTest::newRow("digit") << uint('7') << false << true;
        QTest::newRow("Arabic-Indic digit") << uint(0x0662) << false << true;
        QTest::newRow("vulgar half") << uint(0x00BD) << false << true;
        QTest::newRow("Roman numeral") << uint(0x2163) << true << true;
        QTest::newRow("Hebrew") << uint(0x05E9) << true << false;
        QTest::newRow("CJK") << uint(0x4E2D) << true << false;
        QTest::newRow("hyphen") << uint('-') << false << false;
        QTest::newRow("emoji") << uint(0x1F408) << false << false;
        QTest::newRow("NUL") << uint(0) << false << false;
    }

    void characterClasses()
    {
        QFETCH(uint, codePoint);
        QFETCH(bool, letter);
        QFETCH(bool, number);
        QCOMPARE(text::isLetter(codePoint), letter);
        QCOMPARE(text::isNumberCharacter(codePoint), number);
    }

    void graphemes_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("characters");
        QTest::newRow("ascii") << "ab" << QStringList {"a", "b"};
        QTest::newRow("combining mark")
            << QString::fromUtf8("e\xcc\x81x") << QStringList {QString::fromUtf8("e\xcc\x81"), "x"};
        // A flag made of two regional indicators, a family joined by zero-width joiners, and CR LF
        // are each one grapheme.
        QTest::newRow("flag") << "🇵🇱!" << QStringList {"🇵🇱", "!"};
        QTest::newRow("family emoji") << "👨‍👩‍👧" << QStringList {"👨‍👩‍👧"};
        QTest::newRow("CR LF") << "\r\n" << QStringList {"\r\n"};
        QTest::newRow("empty") << "" << QStringList {};
    }

    void graphemes()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, characters);
        QStringList got;
        for (const auto& g : text::graphemes(utf8(input)))
            got << QString::fromStdString(g.text);
        QCOMPARE(got, characters);
        QCOMPARE(text::graphemeCount(utf8(input)), size_t(characters.size()));
        // graphemePrefix(…, 1) returns the first grapheme, or an empty string for empty input.
        QCOMPARE(QString::fromStdString(text::graphemePrefix(utf8(input), 1)),
            characters.isEmpty() ? QString() : characters.first());
    }

    void graphemeClassUsesFirstScalar()
    {
        // A grapheme is classed by its first scalar, so e with a combining acute is a letter
        // because e is.
        const auto chars = text::graphemes("e\xcc\x81");
        QCOMPARE(chars.size(), size_t(1));
        QCOMPARE(chars[0].first, char32_t('e'));
        QVERIFY(chars[0].isLetter());
        // Empty input gives 0, and malformed input gives U+FFFD rather than failing.
        QCOMPARE(text::firstCodePoint(""), char32_t(0));
        QCOMPARE(text::firstCodePoint("\xff"), char32_t(0xFFFD));
        QCOMPARE(text::firstCodePoint("ł"), char32_t(0x142));
    }

    void numberLiteral_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        // Decimal, exponent and hexadecimal literals parse; a comma, trailing letters, surrounding
        // spaces, empty text or a fraction sign all make no number.
        QTest::newRow("integer") << "12" << true << 12.0;
        QTest::newRow("decimal") << "1.5" << true << 1.5;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("hexadecimal") << "0x1f" << true << 31.0;
        QTest::newRow("two points") << "1.5.2" << false << 0.0;
        QTest::newRow("comma") << "1,5" << false << 0.0;
        QTest::newRow("letters after") << "3d" << false << 0.0;
        QTest::newRow("leading space") << " 1" << false << 0.0;
        QTest::newRow("trailing space") << "1 " << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("fraction sign") << "½" << false << 0.0;
    }

    void numberLiteral()
    {
        QFETCH(QString, input);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const auto number = text::numberLiteral(utf8(input));
        QCOMPARE(number.has_value(), valid);
        if (valid)
            QCOMPARE(*number, value);
    }

    void numberLiteralIgnoresProcessLocale()
    {
        // A desktop session's locale writes decimals with a comma; number words must not follow.
        // scripts/install-deps generates pl_PL.UTF-8, so the check runs wherever the tests do.
        const char* before = std::setlocale(LC_NUMERIC, nullptr);
        // setlocale() may return null. Its string may also be overwritten by the next setlocale()
        // call, so the old name is copied before switching.
        const std::string saved = before ? before : "C";
        // Either locale writes decimals with a comma; the second is tried only if the first is not
        // installed.
        const bool switched = std::setlocale(LC_NUMERIC, "pl_PL.UTF-8") != nullptr
            || std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        // The decimal point is read while the switched locale is active, to prove the switch took
        // effect.
        const std::string decimalPoint = switched ? std::localeconv()->decimal_point : "";
        const auto point = text::numberLiteral("1.5");
        const auto comma = text::numberLiteral("1,5");
        // The locale is restored before any check, because a failing QVERIFY returns at once and
        // would leave the process in the changed locale.
        std::setlocale(LC_NUMERIC, saved.c_str());
        QVERIFY2(
            switched, "no locale with a decimal comma (scripts/install-deps makes pl_PL.UTF-8)");
        QCOMPARE(decimalPoint, std::string(","));
        QCOMPARE(point, std::optional<double>(1.5));
        QVERIFY(!comma);
    }

    void numberLiteralEdges()
    {
        // The NUL is inside the given length, so the parser sees "1", NUL, "2" and rejects it
        // instead of stopping at the NUL.
        QVERIFY(!text::numberLiteral(std::string("1\0"
                                                 "2",
            3)));
        // An overflowing exponent, or 400 nines, gives infinity rather than no number.
        const auto huge = text::numberLiteral("1e999");
        QVERIFY(huge && std::isinf(*huge));
        const auto longNumber = text::numberLiteral(std::string(400, '9'));
        QVERIFY(longNumber && std::isinf(*longNumber));
        // Hundreds of leading zeros do not overflow; the value is still 7.
        QCOMPARE(text::numberLiteral("0" + std::string(400, '0') + "7"), std::optional<double>(7));
    }
};

QTEST_GUILESS_MAIN(TextTest)
#include "TextTest.moc"
