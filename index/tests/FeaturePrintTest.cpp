/*
 * Checks FeaturePrint on generated JPEG photos. Prints of each photo's edits must stay under
 * distance 0.25 from the original's print, and prints of different photos must be at least 0.25
 * apart. Distance must be zero between a print and itself, and the same in either order. The last
 * test reads a print from a written file. It then expects no print for a FIFO, a directory, a
 * missing file, text bytes or a cut header, and no distance for altered or empty print data.
 */
#include "index/FeaturePrint.h"
#include "index/tests/PhotoFixture.h"

#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>

using namespace ambrel;

class FeaturePrintTest : public QObject {
    Q_OBJECT

private slots:
    void editsOfOnePhotoLookAlike();
    void differentPhotosOfOneSceneDoNot();
    void filesAndBadInput();
};

namespace {

// Seeds 1000 through 1011 give the twelve photos used by all three tests; the file test uses only
// the first.
constexpr unsigned firstSeed = 1000;
constexpr unsigned sceneCount = 12;

// Stops the whole run with qFatal instead of failing one check, since no comparison means anything
// if a fixture cannot be decoded.
FeaturePrint::Data printOf(const std::vector<std::uint8_t>& jpeg)
{
    auto print = FeaturePrint::ofEncodedImage(jpeg.data(), jpeg.size());
    if (!print)
        qFatal("fixture image could not be decoded");
    return *print;
}

} // namespace

void FeaturePrintTest::editsOfOnePhotoLookAlike()
{
    float largest = 0;
    for (unsigned seed = firstSeed; seed < firstSeed + sceneCount; ++seed) {
        const auto original = test::originalPhoto(seed);
        const auto originalPrint = printOf(original);
        for (const auto& edit : test::editsOf(original)) {
            const auto d = FeaturePrint::distance(originalPrint, printOf(edit.jpeg));
            // distance returns an optional; an empty one means the two prints could not be
            // compared.
            QVERIFY(d);
            largest = std::max(largest, *d);
            // Edits must fall below the same 0.25 boundary that different photos must reach or
            // pass.
            QVERIFY2(*d < 0.25f,
                qPrintable(QStringLiteral("seed %1, %2: distance %3")
                               .arg(seed)
                               .arg(QString::fromStdString(edit.name))
                               .arg(*d)));
        }
    }
    // Logging the extreme value shows how much margin is left to the threshold.
    qInfo("largest distance between edits of one photo: %.3f", double(largest));
}

void FeaturePrintTest::differentPhotosOfOneSceneDoNot()
{
    std::vector<FeaturePrint::Data> prints;
    for (unsigned seed = firstSeed; seed < firstSeed + sceneCount; ++seed)
        prints.push_back(printOf(test::originalPhoto(seed)));
    float smallest = 1;
    for (std::size_t a = 0; a < prints.size(); ++a) {
        // A print compared with itself must give exactly zero, not just a small value.
        QCOMPARE(FeaturePrint::distance(prints[a], prints[a]), 0.0f);
        // Starting b at a + 1 visits each pair once; the reversed order is covered by the symmetry
        // check below.
        for (std::size_t b = a + 1; b < prints.size(); ++b) {
            const auto d = FeaturePrint::distance(prints[a], prints[b]);
            QVERIFY(d);
            QCOMPARE(FeaturePrint::distance(prints[b], prints[a]), d);
            smallest = std::min(smallest, *d);
            QVERIFY2(*d >= 0.25f,
                qPrintable(QStringLiteral("photos %1 and %2: distance %3").arg(a).arg(b).arg(*d)));
        }
    }
    qInfo("smallest distance between different photos: %.3f", double(smallest));
}

void FeaturePrintTest::filesAndBadInput()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto jpeg = test::originalPhoto(firstSeed);
    const std::string photo = dir.filePath("photo.jpg").toStdString();
    {
        // The inner scope closes the QFile, so the bytes are on disk before ofFile reads the path.
        QFile file(QString::fromStdString(photo));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(jpeg.data()), qint64(jpeg.size()));
    }
    const auto fromFile = FeaturePrint::ofFile(photo);
    QVERIFY(fromFile && FeaturePrint::isValid(*fromFile));
    QVERIFY(*FeaturePrint::distance(*fromFile, printOf(jpeg)) < 0.25f);

    // Not images, not regular files, not there: no print, and a FIFO is never opened.
    const std::string fifo = dir.filePath("pipe.jpg").toStdString();
    // Opening a FIFO for reading blocks until a writer appears, so ofFile must reject it without
    // opening it.
    QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
    QVERIFY(!FeaturePrint::ofFile(fifo));
    QVERIFY(!FeaturePrint::ofFile(dir.path().toStdString()));
    QVERIFY(!FeaturePrint::ofFile(dir.filePath("missing.jpg").toStdString()));
    const std::uint8_t text[] = "not an image at all";
    // sizeof includes the string's terminating zero byte.
    QVERIFY(!FeaturePrint::ofEncodedImage(text, sizeof text));
    QVERIFY(!FeaturePrint::ofEncodedImage(jpeg.data(), 20)); // cut inside the header

    // Stored data of another form is not a print.
    auto other = *fromFile;
    // Changing only the first byte is enough to make both isValid and distance reject the data.
    other[0] = 'X';
    QVERIFY(!FeaturePrint::isValid(other));
    QVERIFY(!FeaturePrint::distance(other, *fromFile));
    QVERIFY(!FeaturePrint::distance({}, *fromFile));
}

QTEST_GUILESS_MAIN(FeaturePrintTest)
#include "FeaturePrintTest.moc"
