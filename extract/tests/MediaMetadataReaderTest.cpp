/*
 * Tests for MediaMetadataReader, which turns a file described by an ExtractionTarget into an
 * optional MediaMetadata: pixel size as shown after rotation, duration, device make and model, or
 * page count. Data-driven rows check photos, HEIC, video, audio and PDFs against exact expected
 * values, and check that wrong kinds, locked PDFs and cloud-only files give nothing. Broken or
 * truncated copies must not crash, and playlists and concatenation lists must not lead the reader
 * to other files. The helpers displaySize and trimmedText are also tested directly with worked
 * numbers.
 */
#include "extract/readers/MediaMetadataReader.h"
#include "extract/tests/ExtractionFixtures.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <vector>

using namespace ambrel;

namespace {

// Folder of the fixture files, given by the build as a macro.
const std::string data = AMBREL_TEST_DATA;

using fixtures::target;

// Builds an expected value field by field; a null make or model leaves that optional empty, which
// is how the rows say a tag is absent.
MediaMetadata media(std::optional<std::int64_t> width, std::optional<std::int64_t> height,
    const char* make = nullptr, const char* model = nullptr)
{
    MediaMetadata m;
    m.pixelWidth = width;
    m.pixelHeight = height;
    if (make)
        m.deviceMake = make;
    if (model)
        m.deviceModel = model;
    return m;
}

// A one-page PDF encrypted with a user password that is not the empty one: it opens, but
// locked.
std::string lockedPdf()
{
    // Four objects numbered 1 to 4 in order; object 4 is the standard security handler dictionary
    // the trailer points to with /Encrypt.
    const std::vector<std::string> objects {"<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
        "<< /Filter /Standard /V 1 /R 2 /O <" + std::string(64, '1') + "> /U <"
            + std::string(64, '2') + "> /P -4 >>"};
    std::string out = "%PDF-1.4\n";
    // Five entries: the free entry for object 0, then one per object, matching /Size 5 in the
    // trailer.
    std::string xref = "xref\n0 5\n0000000000 65535 f \n";
    for (std::size_t i = 0; i < objects.size(); ++i) {
        char line[32];
        // Each xref entry is a 10-digit byte offset, a 5-digit generation, "n" and a two-byte line
        // end, 20 bytes in all; out.size() is taken before the object is appended, so it is that
        // object's start.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", out.size());
        xref += line;
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::string id = "<00112233445566778899aabbccddeeff>";
    // The /ID array holds the same string twice. After the loop, out.size() is the offset where
    // the xref table begins, which is what startxref must name.
    return out + xref + "trailer\n<< /Size 5 /Root 1 0 R /Encrypt 4 0 R /ID [" + id + id
        + "] >>\nstartxref\n" + std::to_string(out.size()) + "\n%%EOF\n";
}

} // namespace

// Declared so addColumn and QFETCH can carry these types in data rows.
Q_DECLARE_METATYPE(ambrel::ExtractionTarget)
Q_DECLARE_METATYPE(std::optional<ambrel::MediaMetadata>)

class MediaMetadataReaderTest : public QObject {
    Q_OBJECT

private slots:
    void images_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<std::optional<MediaMetadata>>("expected");
        // The two JPEG rows expect swapped results, 30 by 40 for orientation 6 and 40 by 30 for
        // orientation 3. Only the quarter turn exchanges width and height.
        QTest::newRow("orientation 6 exchanges the sides, make trimmed")
            << "rotated.jpg" << std::optional(media(30, 40, "Acme Optics", "Snap 1"));
        QTest::newRow("orientation 3 keeps them, a make of spaces is absent")
            << "upside-down.jpg" << std::optional(media(40, 30, nullptr, "Snap 1"));
        QTest::newRow("no tags: size only") << "text.png" << std::optional(media(900, 260));
        QTest::newRow("30,000 pixels a side, header only")
            << "huge.png" << std::optional(media(30000, 30000));
        // An empty optional: a PDF read under the images category yields nothing.
        QTest::newRow("not an image") << "text.pdf" << std::optional<MediaMetadata>();
    }
    void images()
    {
        QFETCH(QString, file);
        QFETCH(std::optional<MediaMetadata>, expected);
        const auto result
            = MediaMetadataReader::read(target(data + "/" + file.toStdString(), "images", "jpg"));
        QCOMPARE(result, expected);
    }

    // Qt reads no HEIC: libheif gives the size as shown (after the container's rotation) and
    // exiv2 the EXIF block's make and model.
    void heic()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("photo.heic").toStdString();
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(200, 120, 40));
        // A 64 by 48 image stored with a 90-degree rotation must be reported as 48 by 64.
        if (!fixtures::writeHeic(image, path, heif_orientation_rotate_90_cw))
            QSKIP("no HEVC encoder");
        QCOMPARE(MediaMetadataReader::read(target(path, "images", "heic")),
            std::optional(media(48, 64, "Acme", "Snap 1")));
    }

    void videosAndAudio()
    {
        const auto rotated
            = MediaMetadataReader::read(target(data + "/rotated.mp4", "videos", "mp4"));
        QVERIFY(rotated);
        QCOMPARE(rotated->pixelWidth, std::optional<std::int64_t>(48));
        QCOMPARE(rotated->pixelHeight, std::optional<std::int64_t>(64));
        // Duration is compared within 0.05 s of one second, since container durations are not
        // exact.
        QVERIFY(rotated->duration && std::abs(*rotated->duration - 1.0) < 0.05);
        QCOMPARE(rotated->deviceMake, std::optional<std::string>("Acme"));
        QCOMPARE(rotated->deviceModel, std::optional<std::string>("Phone 7"));

        const auto plain = MediaMetadataReader::read(target(data + "/plain.mp4", "videos", "mp4"));
        QVERIFY(plain && plain->duration);
        QCOMPARE(plain->pixelWidth, std::optional<std::int64_t>(64));
        QCOMPARE(plain->deviceMake, std::optional<std::string>());
        QCOMPARE(plain->deviceModel, std::optional<std::string>());

        // As music, a video file gives its duration but no size.
        const auto tone = MediaMetadataReader::read(target(data + "/tone.wav", "music", "wav"));
        // The tone is half a second long, allowed 0.01 s either way.
        QVERIFY(tone && tone->duration && std::abs(*tone->duration - 0.5) < 0.01);
        QCOMPARE(tone->pixelWidth, std::optional<std::int64_t>());
    }

    void pdfsAndOtherKinds()
    {
        const auto pdf = MediaMetadataReader::read(target(data + "/text.pdf", "documents", "pdf"));
        QVERIFY(pdf);
        QCOMPARE(pdf->pageCount, std::optional<std::int64_t>(2));
        // The same PDF bytes give nothing with a docx extension or the archives category, so the
        // category and the extension both decide which reader runs.
        QVERIFY(!MediaMetadataReader::read(target(data + "/text.pdf", "documents", "docx")));
        QVERIFY(!MediaMetadataReader::read(target(data + "/text.pdf", "archives", "pdf")));
        // The page count of a locked PDF cannot be read without its password.
        QTemporaryDir dir;
        const std::string locked = dir.filePath("locked.pdf").toStdString();
        // The temporary stream is flushed and closed at the end of this statement, before the
        // reader opens the file.
        std::ofstream(locked, std::ios::binary) << lockedPdf();
        QVERIFY(!MediaMetadataReader::read(target(locked, "documents", "pdf")));
        auto cloud = target(data + "/rotated.jpg", "images", "jpg");
        // A file marked as held only in the cloud is not read at all, even though its bytes are
        // readable here.
        cloud.isCloudOnly = true;
        QVERIFY(!MediaMetadataReader::read(cloud));
    }

    // Broken files of every kind give nothing (or what their header still tells) and never crash.
    void badInput_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("keep"); // bytes kept, or fixtures::noise
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("ext");
        for (const auto& [file, category, ext] : {std::tuple {"rotated.jpg", "images", "jpg"},
                 {"text.png", "images", "png"}, {"rotated.mp4", "videos", "mp4"},
                 {"tone.wav", "music", "wav"}, {"text.pdf", "documents", "pdf"}}) {
            // Each fixture is damaged three ways: emptied, cut to its first 100 bytes, and
            // replaced by fixtures::noise.
            QTest::addRow("%s empty", file) << file << 0 << category << ext;
            QTest::addRow("%s truncated", file) << file << 100 << category << ext;
            QTest::addRow("%s noise", file) << file << fixtures::noise << category << ext;
        }
    }
    void badInput()
    {
        QFETCH(QString, source);
        QFETCH(int, keep);
        QFETCH(QString, category);
        QFETCH(QString, ext);
        QTemporaryDir dir;
        const auto path = fixtures::damagedCopy(
            dir, data + "/" + source.toStdString(), keep, ext.toStdString());
        const auto result
            = MediaMetadataReader::read(target(path, category.toStdString(), ext.toStdString()));
        // Only the empty copy must give nothing. A truncated or noisy one may still yield header
        // facts, but any duration it reports must be finite and positive.
        if (keep == 0)
            QVERIFY(!result);
        if (result && result->duration)
            QVERIFY(std::isfinite(*result->duration) && *result->duration > 0);
    }

    // A file that is a playlist or a concatenation list names other files (or URLs); only the
    // file's own bytes may be read, so it gives nothing rather than the named file's facts.
    void listsOfOtherFilesAreNotFollowed_data()
    {
        // The list names a real video, so following it would find a readable file and the test
        // would fail.
        const std::string video = data + "/plain.mp4";
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("HLS playlist naming a path") << QByteArray::fromStdString(
            "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\n" + video + "\n#EXT-X-ENDLIST\n");
        QTest::newRow("HLS playlist naming a file URL")
            << QByteArray::fromStdString("#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\nfile://"
                   + video + "\n#EXT-X-ENDLIST\n");
        QTest::newRow("concatenation of a sibling")
            << QByteArray("ffconcat version 1.0\nfile sibling.mp4\nduration 1.0\n");
    }
    void listsOfOtherFilesAreNotFollowed()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        // A real sibling.mp4 sits beside the list, so following the ffconcat row would also
        // succeed.
        QVERIFY(
            QFile::copy(QString::fromStdString(data + "/plain.mp4"), dir.filePath("sibling.mp4")));
        const std::string path = dir.filePath("list.mp4").toStdString();
        // The list is saved with an .mp4 name so it reaches the video reader.
        std::ofstream(path, std::ios::binary) << content.toStdString();
        QCOMPARE(MediaMetadataReader::read(target(path, "videos", "mp4")),
            std::optional<MediaMetadata>());
    }

    void displaySize_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QList<int>>("matrix");
        QTest::addColumn<qint64>("shownWidth");
        QTest::addColumn<qint64>("shownHeight");
        QTest::newRow("no matrix")
            << 1920.0 << 1080.0 << QList<int>() << qint64(1920) << qint64(1080);
        QTest::newRow("quarter turn")
            << 1920.0 << 1080.0 << QList<int> {0, 65536, 0, -65536, 0, 0, 0, 0, 1 << 30}
            << qint64(1080) << qint64(1920);
        QTest::newRow("half turn")
            << 1920.0 << 1080.0 << QList<int> {-65536, 0, 0, 0, -65536, 0, 0, 0, 1 << 30}
            << qint64(1920) << qint64(1080);
        QTest::newRow("half-way rounds up")
            << 3.0 << 2.0 << QList<int> {98304, 0, 0, 0, 65536, 0, 0, 0, 1 << 30} << qint64(5)
            << qint64(2);
    }
    void displaySize()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QList<int>, matrix);
        QFETCH(qint64, shownWidth);
        QFETCH(qint64, shownHeight);
        // Zero-filled first; an empty list passes nullptr, meaning the video has no matrix at all.
        std::array<std::int32_t, 9> m {};
        std::copy(matrix.begin(), matrix.end(), m.begin());
        const auto size
            = MediaMetadataReader::displaySize(width, height, matrix.isEmpty() ? nullptr : &m);
        QVERIFY(size);
        QCOMPARE(size->first, shownWidth);
        QCOMPARE(size->second, shownHeight);
    }

    void trimmedText()
    {
        // Leading tab and space, a trailing control byte and a newline are all stripped.
        QCOMPARE(MediaMetadataReader::trimmedText("\t Canon\x01\n"),
            std::optional<std::string>("Canon"));
        // DEL and a no-break space count as blank, so a string made only of them gives no value.
        QCOMPARE(MediaMetadataReader::trimmedText(" \x7f \u00a0"), std::optional<std::string>());
        // Spaces inside the text are kept.
        QCOMPARE(
            MediaMetadataReader::trimmedText("Nikon Z 6"), std::optional<std::string>("Nikon Z 6"));
    }
};

// Runs with a QCoreApplication; the moc include is needed because the Q_OBJECT class is in this
// .cpp file.
QTEST_GUILESS_MAIN(MediaMetadataReaderTest)
#include "MediaMetadataReaderTest.moc"
