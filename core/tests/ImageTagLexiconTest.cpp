/*
 * Tests for ImageTagLexicon cover how image classifier labels become search text and display
 * names, and they pin the shape of the label-to-words table. For each label in order, searchText
 * is expected to emit the label with underscores turned into spaces, followed by that label's
 * table words. Any entry equal to one already emitted is skipped, and an unknown label gives only
 * its spaced form. displayName upper-cases the first letter and turns underscores into spaces,
 * with a few labels renamed. The table checks fix the label count, the word count and exactly
 * which words are shared, so any table edit must update them.
 */
#include "core/ImageTagLexicon.h"

#include <QTest>

#include <map>
#include <set>

using namespace ambrel;

namespace {

// Passes std::string labels straight to searchText, so non-UTF-8 bytes and huge strings reach it
// unchanged. A QString round trip could alter them.
std::string textFor(std::initializer_list<std::string> labels)
{
    const std::vector<std::string> list(labels);
    return ImageTagLexicon::searchText(list);
}

// Every label the table is expected to define. tableShape checks that each one is in the table and
// that both this list and the table hold 116 entries.
const std::vector<std::string> definedLabels {"animal", "dog", "cat", "kitten", "bird", "horse",
    "fish", "insect", "butterfly", "cow", "sheep", "beach", "sky", "mountain", "snow", "tree",
    "forest", "plant", "flower", "garden", "park", "water", "lake", "ocean", "river", "waterfall",
    "island", "desert", "sunset_sunrise", "night_sky", "rainbow", "moon", "cloudy", "food", "fruit",
    "dessert", "cake", "pizza", "bread", "salad", "drink", "coffee", "wine", "beer", "cocktail",
    "car", "automobile", "vehicle", "bicycle", "boat", "airplane", "train", "building", "cityscape",
    "street", "road", "bridge", "castle", "tower", "skyscraper", "people", "adult", "child", "baby",
    "crowd", "wedding", "concert", "sport", "soccer", "basketball", "christmas_tree", "fireworks",
    "kitchen", "bedroom", "interior_room", "furniture", "sofa", "table", "chair", "bottle",
    "computer", "laptop", "phone", "television", "camera", "headphones", "watch", "clock", "shoes",
    "clothing", "jewelry", "hat", "bag", "toy", "gift", "balloon", "candle", "flag", "guitar",
    "piano", "art", "painting", "statue", "document", "receipt", "handwriting", "whiteboard",
    "sign", "ticket", "money", "chart", "diagram", "map", "book", "newspaper", "magazine"};

} // namespace

class ImageTagLexiconTest : public QObject {
    Q_OBJECT

private slots:
    // Entries are joined by single spaces. Duplicates are found by comparing whole entries, and
    // the same set of emitted entries covers both labels and words.
    void searchText_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << QStringList {} << "";
        QTest::newRow("dog and cat")
            << QStringList {"dog", "cat"}
            << "dog pies psy psa psem psów piesek pieski psiak puppy cat kot "
               "koty kota kotem kotów kotek kotki kitten";
        // Cat emits its words, which already include kotek, kotki and kitten. The kitten label and
        // its first two words are then skipped, leaving only kociak to add.
        QTest::newRow("cat then kitten") << QStringList {
            "cat", "kitten"} << "cat kot koty kota kotem kotów kotek kotki kitten kociak";
        // The reverse order: kitten's part comes first, so cat loses kotek, kotki and kitten and
        // adds only its other forms.
        QTest::newRow("kitten then cat") << QStringList {
            "kitten", "cat"} << "kitten kotek kotki kociak cat kot koty kota kotem kotów";
        // The spaced label "sunset sunrise" is one entry, while the words sunset and sunrise are
        // separate entries. Neither equals the label, so both appear again at the end.
        QTest::newRow("sunset")
            << QStringList {"sunset_sunrise"}
            << "sunset sunrise zachód zachodu wschód wschodu słońca sunset sunrise";
        QTest::newRow("unknown label") << QStringList {"hot_air"} << "hot air";
        QTest::newRow("same label twice") << QStringList {"park", "park"} << "park parku";
        // Automobile's two words were already emitted by car, so only the label itself is added.
        // Likewise baby drops dziecko, which child already emitted.
        QTest::newRow("shared words once")
            << QStringList {"car", "automobile", "child", "baby"}
            << "car samochód samochodu samochody auto auta automobile "
               "child dziecko dzieci dziecka kid kids baby niemowlę bobas";
        // Lookup is by exact bytes: "Dog" misses the dog entry and comes back as a bare unknown
        // label.
        QTest::newRow("lookup is case-sensitive") << QStringList {"Dog"} << "Dog";
    }

    void searchText()
    {
        QFETCH(QStringList, labels);
        QFETCH(QString, expected);
        std::vector<std::string> list;
        for (const QString& label : labels)
            list.push_back(label.toStdString());
        QCOMPARE(QString::fromStdString(ImageTagLexicon::searchText(list)), expected);
    }

    void oddLabels()
    {
        // Empty and non-UTF-8 labels pass through as they are.
        QCOMPARE(textFor({"", "dog"}).substr(0, 5), std::string(" dog "));
        // An underscore still becomes a space even when the bytes around it are not valid UTF-8.
        QCOMPARE(textFor({"\xff_\xfe"}), std::string("\xff \xfe"));
        const std::string huge(100 * 1024, 'x');
        // A 100 KiB unknown label comes back whole, and its repeat is dropped like any other
        // duplicate.
        QCOMPARE(textFor({huge, huge}), huge);
    }

    // Expected names upper-case only the first character and turn every underscore into a space,
    // leaving the other letters as they are. sunset_sunrise and interior_room are renamed. A first
    // letter spelled with two UTF-8 bytes is upper-cased too, while an invalid first byte or a
    // leading underscore gets no capital.
    void displayName_data()
    {
        QTest::addColumn<QByteArray>("label");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("sunset") << QByteArray("sunset_sunrise") << QByteArray("Sunset");
        QTest::newRow("room") << QByteArray("interior_room") << QByteArray("Room");
        QTest::newRow("night sky") << QByteArray("night_sky") << QByteArray("Night sky");
        QTest::newRow("christmas tree")
            << QByteArray("christmas_tree") << QByteArray("Christmas tree");
        QTest::newRow("dog") << QByteArray("dog") << QByteArray("Dog");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("rest unchanged") << QByteArray("tv_SET") << QByteArray("Tv SET");
        QTest::newRow("polish first letter")
            << QByteArray("\xc5\xbc\xc3\xb3\xc5\x82w") << QByteArray("\xc5\xbb\xc3\xb3\xc5\x82w");
        QTest::newRow("invalid first byte") << QByteArray("\xff"
                                                          "abc")
                                            << QByteArray("\xff"
                                                          "abc");
        QTest::newRow("leading underscore") << QByteArray("_x") << QByteArray(" x");
    }

    void displayName()
    {
        QFETCH(QByteArray, label);
        QFETCH(QByteArray, expected);
        QCOMPARE(
            QByteArray::fromStdString(ImageTagLexicon::displayName(label.toStdString())), expected);
    }

    // Beyond checking presence, the loop adds up all word lists to an expected 338 words. It also
    // collects the 13 labels that have exactly one word.
    void tableShape()
    {
        const auto& table = ImageTagLexicon::table();
        QCOMPARE(table.size(), size_t(116));
        QCOMPARE(definedLabels.size(), size_t(116));
        size_t wordCount = 0;
        std::set<std::string> singles;
        for (const std::string& label : definedLabels) {
            const auto entry = table.find(label);
            QVERIFY2(entry != table.end(), label.c_str());
            wordCount += entry->second.size();
            if (entry->second.size() == 1)
                singles.insert(label);
            // Every word is searchable: it shows up in the label's own search text.
            const std::vector<std::string> one {label};
            const std::string text = ImageTagLexicon::searchText(one);
            for (const std::string& word : entry->second) {
                // Words must be single tokens: non-empty and without spaces.
                QVERIFY2(!word.empty() && word.find(' ') == std::string::npos, label.c_str());
                // find is a substring search, so this proves each word appears, not that it stands
                // alone.
                QVERIFY2(text.find(word) != std::string::npos, (label + ": " + word).c_str());
            }
            const std::set<std::string> unique(entry->second.begin(), entry->second.end());
            QVERIFY2(unique.size() == entry->second.size(), label.c_str());
            // A label listing itself as a word would only be skipped as a duplicate in its own
            // search text.
            QVERIFY2(!unique.contains(label), label.c_str());
        }
        QCOMPARE(wordCount, size_t(338));
        QCOMPARE(singles,
            (std::set<std::string> {"park", "pizza", "sport", "basketball", "sofa", "laptop",
                "camera", "headphones", "watch", "clock", "jewelry", "art", "diagram"}));
    }

    // Inverts the table into word → labels and expects exactly five words under more than one
    // label. Each is shared by two labels of overlapping meaning.
    void onlyTheOverlappingMeaningsShareWords()
    {
        std::map<std::string, std::set<std::string>> labelsOfWord;
        for (const auto& [label, words] : ImageTagLexicon::table()) {
            for (const std::string& word : words)
                labelsOfWord[word].insert(label);
        }
        std::map<std::string, std::set<std::string>> shared;
        for (const auto& [word, labels] : labelsOfWord) {
            if (labels.size() > 1)
                shared[word] = labels;
        }
        const std::map<std::string, std::set<std::string>> expected {
            {"kotek", {"cat", "kitten"}},
            {"kotki", {"cat", "kitten"}},
            {"samochód", {"automobile", "car"}},
            {"auto", {"automobile", "car"}},
            {"dziecko", {"baby", "child"}},
        };
        QCOMPARE(shared, expected);
        // "kitten" is the only word that is also another label.
        std::set<std::string> wordsThatAreLabels;
        for (const auto& [word, labels] : labelsOfWord) {
            for (const std::string& label : definedLabels) {
                // Labels are compared in their spaced form, the same form searchText emits, so a
                // word equal to how a label reads counts as a label.
                std::string spaced = label;
                std::ranges::replace(spaced, '_', ' ');
                if (spaced == word)
                    wordsThatAreLabels.insert(word);
            }
        }
        QCOMPARE(wordsThatAreLabels, std::set<std::string> {"kitten"});
    }

    // Spot-checks complete word lists, order included, because searchText emits words in table
    // order.
    void tellingEntries()
    {
        const auto& table = ImageTagLexicon::table();
        using Words = std::vector<std::string>;
        QCOMPARE(table.at("dog"),
            (Words {"pies", "psy", "psa", "psem", "psów", "piesek", "pieski", "psiak", "puppy"}));
        QCOMPARE(table.at("night_sky"), (Words {"noc", "nocą", "nocne"}));
        QCOMPARE(
            table.at("interior_room"), (Words {"pokój", "pokoju", "wnętrze", "wnętrza", "room"}));
        QCOMPARE(table.at("christmas_tree"), (Words {"choinka", "choinki", "święta", "christmas"}));
        QCOMPARE(table.at("automobile"), (Words {"samochód", "auto"}));
        QCOMPARE(table.at("park"), (Words {"parku"}));
        QCOMPARE(table.at("document"), (Words {"dokument", "dokumenty", "dokumentu"}));
        QCOMPARE(table.at("receipt"),
            (Words {"paragon", "paragony", "paragonu", "rachunek", "rachunki"}));
        QCOMPARE(
            table.at("handwriting"), (Words {"pismo", "odręczne", "notatka", "notatki", "notes"}));
    }
};

QTEST_GUILESS_MAIN(ImageTagLexiconTest)
#include "ImageTagLexiconTest.moc"
