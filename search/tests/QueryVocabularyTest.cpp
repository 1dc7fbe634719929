// The word tables of the query language: their sizes, their forms and the extension words.
#include <QtTest>

#include "search/QueryVocabulary.h"
#include "search/Text.h"

using namespace ambrel;

namespace {

// Every word of every pattern, without the "*" of prefix words.
std::vector<std::string> patternWords(const std::vector<QueryPattern>& patterns)
{
    // The loops flatten each pattern's positions and their alternatives. Each word is copied, so
    // dropping the trailing "*" does not change the table itself.
    std::vector<std::string> words;
    for (const QueryPattern& pattern : patterns) {
        for (const auto& alternatives : pattern.positions) {
            for (std::string word : alternatives) {
                if (word.ends_with('*'))
                    word.pop_back();
                words.push_back(word);
            }
        }
    }
    return words;
}

std::vector<std::string> allVocabularyWords()
{
    // This gathers every table the vocabulary check covers: stop words, kinds, relative dates,
    // month keys, at-least and at-most phrases, both source columns and devices.
    std::vector<std::string> words(queryStopWords().begin(), queryStopWords().end());
    const auto add = [&](const std::vector<QueryPattern>& patterns) {
        const auto more = patternWords(patterns);
        words.insert(words.end(), more.begin(), more.end());
    };
    for (const auto& row : kindPhrases())
        add(row.patterns);
    for (const auto& row : relativeDatePhrases())
        add({row.pattern});
    for (const auto& [word, month] : monthNumbers())
        words.push_back(word);
    add(atLeastPhrases());
    add(atMostPhrases());
    for (const auto& row : sourcePhrases()) {
        add(row.standalone);
        add(row.afterFromWord);
    }
    for (const auto& row : devicePhrases())
        add(row.patterns);
    return words;
}

} // namespace

class QueryVocabularyTest : public QObject {
    Q_OBJECT

private slots:
    void tableSizes()
    {
        // The counts pin each table's size, so adding or removing an entry fails here until the
        // expected number is updated.
        QCOMPARE(queryStopWords().size(), size_t(129));
        QCOMPARE(kindPhrases().size(), size_t(11));
        QCOMPARE(relativeDatePhrases().size(), size_t(17));
        QCOMPARE(monthNumbers().size(), size_t(59));
        QCOMPARE(atLeastPhrases().size(), size_t(4));
        QCOMPARE(atMostPhrases().size(), size_t(3));
        QCOMPARE(sourcePhrases().size(), size_t(25));
        QCOMPARE(devicePhrases().size(), size_t(11));
    }

    // A word with a capital, a diacritic or a stray space would never match a folded token.
    void everyWordIsInVocabularyForm()
    {
        for (const std::string& word : allVocabularyWords()) {
            QVERIFY2(!word.empty(), "empty word");
            // Folding a word must leave it unchanged. For example, "październik" fails this check,
            // while "pazdziernik" passes.
            QVERIFY2(text::foldedForVocabulary(word) == word, word.c_str());
            // Words that form a phrase are kept in separate positions, so no single word may
            // contain a space.
            QVERIFY2(word.find(' ') == std::string::npos, word.c_str());
        }
    }

    void patternNotation()
    {
        // Each bracket is one position, and "/" separates the alternatives accepted at that
        // position.
        const QueryPattern pattern = QueryPattern::parse("[screen] [shot / shots]");
        QCOMPARE(pattern.positions.size(), size_t(2));
        QCOMPARE(pattern.positions[0], std::vector<std::string> {"screen"});
        QCOMPARE(pattern.positions[1], (std::vector<std::string> {"shot", "shots"}));
        const QueryPattern signs = atLeastPhrases().front();
        QCOMPARE(signs.positions.size(), size_t(1));
        // The first at-least pattern is a single position whose last alternative is ">=".
        QCOMPARE(signs.positions[0].back(), std::string(">="));
        QVERIFY(QueryPattern::parse("").positions.empty());
    }

    void monthWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("month");
        // A month of 0 stands for "not in the table", as the lookup in monthWords() maps a missing
        // key to 0.
        QTest::newRow("january has no short form") << "jan" << 0;
        QTest::newRow("may") << "may" << 5;
        QTest::newRow("sep") << "sep" << 9;
        QTest::newRow("sept") << "sept" << 9;
        QTest::newRow("polish nominative") << "pazdziernik" << 10;
        QTest::newRow("polish locative") << "listopadzie" << 11;
        QTest::newRow("not folded") << "październik" << 0;
        QTest::newRow("december short") << "dec" << 12;
    }

    void monthWords()
    {
        QFETCH(QString, word);
        QFETCH(int, month);
        // The lookup is an exact key match, so an unfolded word such as "październik" is not
        // found.
        const auto found = monthNumbers().find(word.toStdString());
        QCOMPARE(found == monthNumbers().end() ? 0 : found->second, month);
    }

    void extensionWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("extension");
        // These rows expect English and Polish endings on "pdf" to reduce to the bare extension,
        // and "move" to give "mov".
        for (const char* word : {"pdf", "pdfs", "pdfy", "pdfow", "pdfach", "pdfami"})
            QTest::newRow(word) << word << "pdf";
        QTest::newRow("pngi") << "pngi"
                              << "png";
        QTest::newRow("mp3s") << "mp3s"
                              << "mp3";
        QTest::newRow("move: ending e") << "move"
                                        << "mov";
        // The expected "" means no extension: for "ms" with its one-letter stem, for "doc", for
        // the unknown "tifs", for the empty word and for a lone ending.
        QTest::newRow("ms: stem of one letter") << "ms"
                                                << "";
        QTest::newRow("doc is a documents word") << "doc"
                                                 << "";
        QTest::newRow("docx") << "docx"
                              << "docx";
        QTest::newRow("7z") << "7z"
                            << "7z";
        QTest::newRow("jpegs") << "jpegs"
                               << "jpeg";
        QTest::newRow("tif is no known extension") << "tifs"
                                                   << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("only an ending") << "s"
                                        << "";
    }

    void extensionWords()
    {
        QFETCH(QString, word);
        QFETCH(QString, extension);
        const auto found = extensionWord(word.toStdString());
        QCOMPARE(QString::fromStdString(found.value_or("")), extension);
    }

    void sourcesOnlyAfterAFromWord()
    {
        // Words too common to name a source alone appear only in the from-word column.
        for (const char* id : {"gemini", "icloud", "extensions"}) {
            // The row is found by its filter value, and each of these ids must be present.
            const auto row = std::find_if(sourcePhrases().begin(), sourcePhrases().end(),
                [&](const SourcePhrase& phrase) { return phrase.filter.value == id; });
            QVERIFY(row != sourcePhrases().end());
            QVERIFY(row->standalone.empty());
            QVERIFY(!row->afterFromWord.empty());
        }
        // The any-download source and the any-camera device are expected to be the last rows of
        // their tables.
        QVERIFY(sourcePhrases().back().filter.kind == SourceFilter::Case::anyDownload);
        QVERIFY(devicePhrases().back().device.kind == DeviceFilter::Case::anyCamera);
        // The from-words must match this list exactly, in this order.
        QCOMPARE(sourceFromWords(), (std::vector<std::string> {"from", "via", "z", "ze"}));
    }
};

QTEST_GUILESS_MAIN(QueryVocabularyTest)
#include "QueryVocabularyTest.moc"
