#include "app/views/ThumbnailGenerator.h"
#include "extract/tests/ExtractionFixtures.h"

#include <QtTest>

#include <thread>

using namespace ambrel;
using namespace std::chrono_literals;

namespace {

const std::string data = AMBREL_SOURCE_DIR "/extract/tests/data";

ExtractClient::Options helper(std::chrono::milliseconds timeLimit = 60s)
{
    auto options = StandardThumbnailGenerator::defaultHelperOptions();
    options.program = AMBREL_EXTRACT_HELPER;
    options.timeLimit = timeLimit;
    return options;
}

std::string writeCopy(
    const QTemporaryDir& dir, const std::string& source, int keep, const std::string& ext)
{
    return fixtures::damagedCopy(dir, source, keep, ext);
}

} // namespace

// The standard generator on real files: raster images here, PDFs, videos and HEIF in the
// helper; damaged and hostile files give nothing and never hang or crash the application.
class ThumbnailGeneratorTest : public QObject {
    Q_OBJECT

private slots:
    void rasterImages()
    {
        QTemporaryDir dir;
        // A camera-sized photo is decoded scaled down.
        QImage photo(4032, 3024, QImage::Format_RGB32);
        photo.fill(QColor(30, 90, 200));
        const QString camera = dir.filePath("camera.jpg");
        QVERIFY(photo.save(camera, "JPEG", 85));
        QImage image = StandardThumbnailGenerator::decodeRaster(camera.toStdString(), 256);
        QCOMPARE(image.size(), QSize(256, 192));
        QVERIFY(qAbs(image.pixelColor(128, 96).blue() - 200) < 12);

        // Stored 40 × 30, shown turned by a quarter (EXIF orientation 6).
        image = StandardThumbnailGenerator::decodeRaster(data + "/rotated.jpg", 512);
        QCOMPARE(image.size(), QSize(30, 40));

        // Small pictures are not enlarged.
        image = StandardThumbnailGenerator::decodeRaster(data + "/text.png", 64);
        QCOMPARE(image.width(), 64);
        QVERIFY(image.height() < 64);
    }

    void damagedAndHostileRasterImages_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("keep");
        QTest::addColumn<QString>("ext");
        QTest::newRow("30,000 px PNG") << "huge.png" << fixtures::wholeFile << "png";
        QTest::newRow("PNG cut in its header") << "text.png" << 30 << "png";
        QTest::newRow("PNG cut in its pixels") << "text.png" << 3000 << "png";
        QTest::newRow("JPEG cut in its header") << "rotated.jpg" << 200 << "jpg";
        QTest::newRow("JPEG cut in its pixels") << "noise.jpg" << 30000 << "jpg";
        QTest::newRow("noise named as a photo") << "text.png" << fixtures::noise << "jpg";
        QTest::newRow("empty") << "text.png" << 0 << "png";
    }
    void damagedAndHostileRasterImages()
    {
        QFETCH(QString, source);
        QFETCH(int, keep);
        QFETCH(QString, ext);
        QTemporaryDir dir;
        std::string from = data + "/" + source.toStdString();
        if (source == QLatin1String("noise.jpg")) {
            // A picture whose coded data the cut falls into: grey below the cut if decoded.
            QImage noise(600, 400, QImage::Format_RGB32);
            for (int y = 0; y < noise.height(); ++y) {
                for (int x = 0; x < noise.width(); ++x)
                    noise.setPixel(
                        x, y, qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x ^ y) % 256));
            }
            from = dir.filePath("source.jpg").toStdString();
            QVERIFY(noise.save(QString::fromStdString(from), "JPEG", 90));
            QVERIFY(QFileInfo(QString::fromStdString(from)).size() > 2 * keep);
            QVERIFY(!StandardThumbnailGenerator::decodeRaster(from, 256).isNull()); // whole
        }
        const auto path = writeCopy(dir, from, keep, ext.toStdString());
        StandardThumbnailGenerator generator(helper());
        QVERIFY(generator.generate({path, std::nullopt}, 256).isNull());
    }

    void filesForTheHelper()
    {
        StandardThumbnailGenerator generator(helper());
        const QImage page = generator.generate({data + "/text.pdf", "application/pdf"}, 128);
        QCOMPARE(page.size(), QSize(99, 128));
        // Found by its name when the index has no type.
        const QImage frame = generator.generate({data + "/rotated.mp4", std::nullopt}, 128);
        QCOMPARE(frame.size(), QSize(48, 64));

        QTemporaryDir dir;
        const auto broken = writeCopy(dir, data + "/plain.mp4", fixtures::noise, "mp4");
        QVERIFY(generator.generate({broken, "video/mp4"}, 128).isNull());
        const auto cut = writeCopy(dir, data + "/text.pdf", 300, "pdf");
        QVERIFY(generator.generate({cut, "application/pdf"}, 128).isNull());
    }

    // A helper ends with the thread that started it (the loader's threads come and go): the
    // next thread starts its own instead of being handed one that is being taken down.
    void helpersFollowTheirThreads()
    {
        StandardThumbnailGenerator generator(helper());
        for (int round = 0; round < 3; ++round) {
            QImage first;
            QImage second;
            std::thread([&] {
                first = generator.generate({data + "/text.pdf", "application/pdf"}, 64);
            }).join();
            std::thread([&] {
                second = generator.generate({data + "/plain.mp4", "video/mp4"}, 64);
            }).join();
            QVERIFY(!first.isNull());
            QVERIFY(!second.isNull());
        }
    }

    void otherFilesGiveNothing()
    {
        StandardThumbnailGenerator generator(helper());
        QVERIFY(generator.generate({data + "/utf8.txt", "text/plain"}, 128).isNull());
        QVERIFY(generator.generate({data + "/tone.wav", std::nullopt}, 128).isNull());
        QVERIFY(generator.generate({"/nonexistent/photo.jpg", std::nullopt}, 128).isNull());
    }

    // The nested-forms PDF overruns the helper's time limit: a placeholder, and the next
    // file still gets its picture.
    void pdfBomb()
    {
        StandardThumbnailGenerator generator(helper(3s));
        QVERIFY(generator.generate({data + "/bomb.pdf", "application/pdf"}, 128).isNull());
        QVERIFY(!generator.generate({data + "/text.pdf", "application/pdf"}, 64).isNull());
    }
};

QTEST_MAIN(ThumbnailGeneratorTest)
#include "ThumbnailGeneratorTest.moc"
