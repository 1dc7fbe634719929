#include "app/views/ThumbnailGenerator.h"
#include "extract/tests/ExtractionFixtures.h"

#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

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

    // The loader's threads come and go: the helper they share outlives them.
    void helperOutlivesItsThreads()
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
        QCOMPARE(generator.helperStarts(), 1);
    }

    // The threads share one helper process: none for photos, started with the first file that
    // needs it, ended after the idle limit and started again by the next such file; a file that
    // crashes or hangs it costs that file only. Files are drawn by the stand-in helper (one
    // pixel; "crash.*" aborts it, "hang.*" never answers), from three threads at once.
    void oneHelperForEveryThread_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QList<bool>>("made");
        QTest::addColumn<int>("starts");
        const QString photo = QString::fromStdString(data + "/rotated.jpg");
        QTest::newRow("photos start none")
            << QStringList {photo, photo, photo} << QList<bool> {true, true, true} << 0;
        QTest::newRow("documents and videos share one")
            << QStringList {"a.pdf", "b.mp4", "c.pdf", "d.mp4", photo}
            << QList<bool> {true, true, true, true, true} << 1;
        QTest::newRow("a crash costs its file")
            << QStringList {"a.pdf", "crash.pdf", "b.pdf"} << QList<bool> {true, false, true} << 2;
        QTest::newRow("a hang costs its file")
            << QStringList {"a.pdf", "hang.pdf", "b.pdf"} << QList<bool> {true, false, true} << 2;
    }
    void oneHelperForEveryThread()
    {
        QFETCH(QStringList, files);
        QFETCH(QList<bool>, made);
        QFETCH(int, starts);
        auto options = helper(3s);
        options.program = AMBREL_FAKE_HELPER;
        options.startLimit = 60s;
        StandardThumbnailGenerator generator(options, 2s);
        std::vector<QImage> images(std::size_t(files.size()));
        std::vector<std::jthread> threads;
        std::atomic<int> next {0};
        for (int thread = 0; thread < 3; ++thread) {
            threads.emplace_back([&] {
                for (int i = next++; i < files.size(); i = next++) {
                    const bool fake = !files[i].startsWith('/');
                    const std::string path
                        = fake ? "/fake/" + files[i].toStdString() : files[i].toStdString();
                    const std::string type = files[i].endsWith(".mp4") ? "video/mp4"
                        : files[i].endsWith(".pdf")                    ? "application/pdf"
                                                                       : "image/jpeg";
                    images[std::size_t(i)] = generator.generate({path, type}, 64);
                }
            });
        }
        threads.clear();
        for (int i = 0; i < files.size(); ++i)
            QVERIFY2(images[std::size_t(i)].isNull() != made[i], qPrintable(files[i]));
        // The threads hand their files over in any order: when the file that ends the helper
        // comes last, no file after it needed a new one.
        const int started = generator.helperStarts();
        if (made.contains(false))
            QVERIFY2(
                started == starts || started == starts - 1, qPrintable(QString::number(started)));
        else
            QCOMPARE(started, starts);
        QTRY_COMPARE_WITH_TIMEOUT(generator.runningHelpers(), 0, 10000);
        if (starts == 0)
            return;
        QVERIFY(!generator.generate({"/fake/again.pdf", "application/pdf"}, 64).isNull());
        QCOMPARE(generator.helperStarts(), started + 1);
    }

    // Asked to get ready, the generator starts its helper without drawing anything: the first
    // file is drawn by it, and with no file it still ends after the idle limit.
    void helperStartsAhead_data()
    {
        QTest::addColumn<bool>("fileFollows");
        QTest::newRow("a file follows") << true;
        QTest::newRow("no file follows") << false;
    }
    void helperStartsAhead()
    {
        QFETCH(bool, fileFollows);
        auto options = helper(3s);
        options.program = AMBREL_FAKE_HELPER;
        StandardThumbnailGenerator generator(options, 2s);
        QCOMPARE(generator.helperStarts(), 0);
        generator.prepareOneAtATime();
        QTRY_COMPARE_WITH_TIMEOUT(generator.runningHelpers(), 1, 60000);
        QCOMPARE(generator.helperStarts(), 1);
        if (fileFollows) {
            QVERIFY(!generator.generate({"/fake/a.pdf", "application/pdf"}, 64).isNull());
            QCOMPARE(generator.helperStarts(), 1);
        }
        QTRY_COMPARE_WITH_TIMEOUT(generator.runningHelpers(), 0, 30000);
        QCOMPARE(generator.helperStarts(), 1);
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
