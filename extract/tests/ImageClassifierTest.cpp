/*
 * Tests OnnxImageClassifier: how labels become tag identifiers, that loading fails without a
 * model, and classification with a tiny model from the test data that scores plain colours.
 * classify's observations are checked for order, and ContentExtractor::recognize turns them into
 * the tags that are compared.
 */
#include "extract/readers/ImageClassifier.h"
#include "extract/readers/ContentExtractor.h"

#include <QTest>

using namespace ambrel;

class ImageClassifierTest : public QObject {
    Q_OBJECT

private slots:
    // The rows expect lowercase letters, one underscore for any run of spaces and punctuation
    // between words ("Sunset / Sunrise" becomes sunset_sunrise), and surrounding whitespace,
    // including a carriage return, dropped. A label made only of separators gives an empty
    // identifier.
    void identifiers_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("plain") << "dog"
                               << "dog";
        QTest::newRow("capitals") << "Dog"
                                  << "dog";
        QTest::newRow("words") << "Sunset / Sunrise"
                               << "sunset_sunrise";
        QTest::newRow("already joined") << "night_sky"
                                        << "night_sky";
        QTest::newRow("padding") << "  Christmas tree\r"
                                 << "christmas_tree";
        QTest::newRow("nothing") << " - "
                                 << "";
    }
    void identifiers()
    {
        QFETCH(QString, label);
        QFETCH(QString, identifier);
        QCOMPARE(QString::fromStdString(OnnxImageClassifier::identifierFor(label.toStdString())),
            identifier);
    }

    // The rows expect a plural reduced to the singular, the last known word of a longer label to
    // win ("Tabby cat" becomes cat), and an unknown label to keep the identifierFor form.
    void lexiconIdentifiers_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("known") << "Sunset / Sunrise"
                               << "sunset_sunrise";
        QTest::newRow("plural") << "Dogs"
                                << "dog";
        QTest::newRow("last known word") << "Tabby cat"
                                         << "cat";
        QTest::newRow("unknown keeps its form") << "Golden retriever"
                                                << "golden_retriever";
    }
    void lexiconIdentifiers()
    {
        QFETCH(QString, label);
        QFETCH(QString, identifier);
        QCOMPARE(
            QString::fromStdString(OnnxImageClassifier::lexiconIdentifier(label.toStdString())),
            identifier);
    }

    // load gives nothing for an empty path, for a folder that does not exist, and for a folder
    // without the model's files.
    void missingModelMeansNoClassifier()
    {
        QVERIFY(!OnnxImageClassifier::load(""));
        QVERIFY(!OnnxImageClassifier::load("/nonexistent/classifier"));
        // A folder without the two files.
        QVERIFY(!OnnxImageClassifier::load(AMBREL_TEST_DATA));
    }

    // The tiny model scores red, green and blue; labels map onto the tag identifiers, and two
    // labels meaning "dog" give one tag.
    void classifiesWithTheTinyModel_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("red") << QColor(250, 10, 10) << QStringList {"dog"};
        QTest::newRow("green") << QColor(10, 250, 10) << QStringList {"sunset_sunrise"};
        QTest::newRow("blue means dog too") << QColor(10, 10, 250) << QStringList {"dog"};
        QTest::newRow("grey: nothing sure") << QColor(90, 90, 90) << QStringList {};
    }
    // The observations must be non-empty and sorted by falling confidence. The tags from recognize
    // are compared in order with the row's list, so grey, where nothing is sure, must give none.
    void classifiesWithTheTinyModel()
    {
        QFETCH(QColor, colour);
        QFETCH(QStringList, tags);
        const auto classifier = OnnxImageClassifier::load(AMBREL_TEST_DATA "/classifier");
        QVERIFY(classifier);
        // A 300 by 200 image of one colour leaves the tiny model only that colour to score.
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(colour);
        const auto observations = classifier->classify(image);
        QVERIFY(!observations.empty());
        QVERIFY(std::is_sorted(observations.begin(), observations.end(),
            [](auto& a, auto& b) { return a.confidence > b.confidence; }));
        const auto content = ContentExtractor::recognize(image, classifier.get());
        QVERIFY(content);
        QStringList found;
        for (const auto& tag : content->tags)
            found << QString::fromStdString(tag);
        QCOMPARE(found, tags);
    }
};

QTEST_GUILESS_MAIN(ImageClassifierTest)
#include "ImageClassifierTest.moc"
