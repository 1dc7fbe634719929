/*
 * Checks the thumbnail reader on PDF pages, video frames and HEIF photos, both called directly and
 * through the helper process that ExtractClient starts. Data-driven tests feed a file and a target
 * side, then compare the size of the resulting picture. Damaged copies of the sample files must
 * give no thumbnail. The helper tests check that one helper start serves several requests, and
 * that a PDF that overruns the time limit gets an empty answer without blocking the next file.
 */
#include "extract/readers/ThumbnailMaker.h"
#include "extract/tests/ExtractionFixtures.h"
#include "index/extraction/ExtractClient.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace ambrel;
using namespace std::chrono_literals;

namespace {

// Built by literal concatenation with the compile-time source folder, so the tests read the sample
// files in place.
const std::string data = AMBREL_SOURCE_DIR "/extract/tests/data";

using fixtures::target;

QImage imageOf(const Thumbnail& thumbnail)
{
    // The QImage borrows the thumbnail's pixel buffer, which it takes as packed 4-byte
    // premultiplied ARGB rows; copy() detaches it so the image outlives the thumbnail.
    return QImage(reinterpret_cast<const uchar*>(thumbnail.pixels.data()), thumbnail.width,
        thumbnail.height, QImage::Format_ARGB32_Premultiplied)
        .copy();
}

} // namespace

// Thumbnails of the files the application leaves to the helper: PDF pages, video frames, HEIF
// photos; and what hostile ones of them cost.
class ThumbnailMakerTest : public QObject {
    Q_OBJECT

private slots:
    void picturesFitTheSide_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("side");
        QTest::addColumn<QSize>("size");
        // A letter page is taller than wide; the test video is 64 × 48.
        QTest::newRow("pdf first page") << "text.pdf" << 256 << QSize(198, 256);
        // 64 × 48 fitted into a side of 32 scales by one half, giving 32 × 24.
        QTest::newRow("video frame") << "plain.mp4" << 32 << QSize(32, 24);
        QTest::newRow("small video is not enlarged") << "plain.mp4" << 512 << QSize(64, 48);
        // Stored 64 × 48 and shown turned by a quarter.
        QTest::newRow("rotated video stands upright") << "rotated.mp4" << 512 << QSize(48, 64);
    }
    void picturesFitTheSide()
    {
        QFETCH(QString, file);
        QFETCH(int, side);
        QFETCH(QSize, size);
        const auto thumbnail
            = ThumbnailMaker::make(target(data + "/" + file.toStdString(), "", ""), side);
        QVERIFY(thumbnail);
        QVERIFY(thumbnail->isValid());
        // The longer edge equals the side unless the source is smaller, in which case the source
        // size is kept.
        QCOMPARE(QSize(thumbnail->width, thumbnail->height), size);
    }

    // The PDF page is drawn: black text on a white page.
    void pdfPageShowsItsText()
    {
        const auto thumbnail = ThumbnailMaker::pdfPage(data + "/text.pdf", 512);
        QVERIFY(thumbnail);
        const QImage image = imageOf(*thumbnail);
        // The top-left corner is the page's blank margin.
        QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));
        int dark = 0;
        for (int x = 0; x < image.width(); ++x) {
            // Only the top quarter is scanned, where the text begins; pixels with a gray level
            // under 128 count as ink.
            for (int y = 0; y < image.height() / 4; ++y)
                dark += qGray(image.pixel(x, y)) < 128;
        }
        QVERIFY(dark > 50);
    }

    void heifPhoto()
    {
        QTemporaryDir dir;
        QImage photo(400, 300, QImage::Format_RGB32);
        photo.fill(QColor(20, 160, 60));
        const std::string path = dir.filePath("photo.heic").toStdString();
        // The photo is stored with a quarter-turn orientation; without an HEVC encoder no file can
        // be made, so the test is skipped.
        if (!fixtures::writeHeic(photo, path, heif_orientation_rotate_90_cw))
            QSKIP("no HEVC encoder");
        const auto thumbnail = ThumbnailMaker::make(target(path, "images", "heic"), 128);
        QVERIFY(thumbnail);
        // Turned upright: taller than wide.
        QCOMPARE(QSize(thumbnail->width, thumbnail->height), QSize(96, 128));
        // The thumbnail is 96 × 128 (the 300 × 400 upright photo fitted to 128), so (48, 64) is
        // its centre; the tolerances allow for lossy encoding of the green fill.
        const QColor centre = imageOf(*thumbnail).pixelColor(48, 64);
        QVERIFY(qAbs(centre.green() - 160) < 20 && centre.red() < 60);
    }

    void damagedFilesGiveNothing_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("keep");
        QTest::addColumn<QString>("ext");
        // keep is the number of leading bytes of the source left in the copy, or one of the
        // fixture's special modes.
        QTest::newRow("truncated video") << "rotated.mp4" << 1500 << "mp4";
        QTest::newRow("video as noise") << "plain.mp4" << fixtures::noise << "mp4";
        QTest::newRow("truncated pdf") << "text.pdf" << 300 << "pdf";
        QTest::newRow("empty file") << "text.pdf" << 0 << "pdf";
        QTest::newRow("text") << "utf8.txt" << fixtures::wholeFile << "txt";
    }
    void damagedFilesGiveNothing()
    {
        QFETCH(QString, source);
        QFETCH(int, keep);
        QFETCH(QString, ext);
        QTemporaryDir dir;
        const auto path = fixtures::damagedCopy(
            dir, data + "/" + source.toStdString(), keep, ext.toStdString());
        // Any answer at all, even an invalid picture, fails the row.
        QVERIFY(!ThumbnailMaker::make(target(path, "", ext.toStdString()), 256));
    }

    // Through the real helper: pictures come back, hostile files cost nothing but themselves.
    void throughTheHelper()
    {
        ExtractClient::Options options;
        // Only program is set, so the client fills in no other helper programs and every request
        // goes to this one helper.
        options.program = AMBREL_EXTRACT_HELPER;
        options.timeLimit = 60s;
        ExtractClient client(options);
        const auto page = client.thumbnail(target(data + "/text.pdf", "documents", "pdf"), 128);
        QVERIFY(page.answered && page.value);
        QCOMPARE(QSize(page.value->width, page.value->height), QSize(99, 128));

        QTemporaryDir dir;
        const auto broken = fixtures::damagedCopy(dir, data + "/plain.mp4", fixtures::noise, "mp4");
        const auto video = client.thumbnail(target(broken, "videos", "mp4"), 128);
        // answered with no value: the helper replied "nothing" rather than crashing or hanging.
        QVERIFY(video.answered && !video.value);

        const auto frame = client.thumbnail(target(data + "/plain.mp4", "videos", "mp4"), 32);
        QVERIFY(frame.value);
        // The damaged video did not force a restart: all three requests were served by the first
        // helper start.
        QCOMPARE(client.startCount(), 1);
    }

    // The nested-forms PDF would draw for hours: the helper overruns its time limit, the
    // answer is nothing, and the next file is drawn by a new helper.
    void pdfBombCostsOnlyItself()
    {
        ExtractClient::Options options;
        options.program = AMBREL_EXTRACT_HELPER;
        options.timeLimit = 3s;
        ExtractClient client(options);
        QElapsedTimer timer;
        timer.start();
        const auto bomb = client.thumbnail(target(data + "/bomb.pdf", "documents", "pdf"), 128);
        // An overrun counts as answered, with no value, so the caller will not try this file
        // again.
        QVERIFY(bomb.answered);
        QVERIFY(!bomb.value);
        // Well under the hours the drawing would take: the 3 s limit ended the wait.
        QVERIFY(timer.elapsed() < 60'000);
        // The overrunning helper was shut down, so this request starts a fresh one.
        const auto next = client.thumbnail(target(data + "/text.pdf", "documents", "pdf"), 64);
        QVERIFY(next.value);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(ThumbnailMakerTest)
#include "ThumbnailMakerTest.moc"
