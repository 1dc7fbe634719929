/*
 * Checks that feature prints put edits of one photo close together and different photos far apart,
 * with 0.25 as the dividing distance in every check. Prints come from FeaturePrintMaker, either
 * from bytes in memory or from a file path, and are compared with FeaturePrint::distance, which
 * gives no value when either side is not a valid print. The file route also gives a not-an-image
 * mark for regular files that no decoder accepts, and nothing for FIFOs, folders or missing paths.
 * Two data-driven tests tie ImageSignature's first-bytes check to the codecs: whatever the codecs
 * decode passes it, and files it turns away are barely read.
 */
#include "extract/readers/FeaturePrintMaker.h"
#include "extract/readers/ImageSignature.h"
#include "index/tidy/tests/PhotoFixture.h"

#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <fstream>
#include <libheif/heif.h>
#include <random>
#include <sys/stat.h>

using namespace ambrel;

class FeaturePrintTest : public QObject {
    Q_OBJECT

private slots:
    void editsOfOnePhotoLookAlike();
    void differentPhotosOfOneSceneDoNot();
    void filesAndBadInput();
    void heifPhotos();
    void everyFormatTheCodecsReadIsLetThrough_data();
    void everyFormatTheCodecsReadIsLetThrough();
    void otherFilesAreTurnedAwayByTheirFirstBytes_data();
    void otherFilesAreTurnedAwayByTheirFirstBytes();
};

namespace {

// The photos used are those of sceneCount consecutive seeds starting here, 1000 to 1011.
constexpr unsigned firstSeed = 1000;
constexpr unsigned sceneCount = 12;

// Fixture photos are expected to decode, so a failure aborts the whole run through qFatal, and
// callers get a plain Data they can use without checking.
FeaturePrint::Data printOf(const std::vector<std::uint8_t>& jpeg)
{
    auto print = FeaturePrintMaker::ofEncodedImage(jpeg.data(), jpeg.size());
    if (!print)
        qFatal("fixture image could not be decoded");
    return *print;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // Checking the stream once after the write catches both a failed open and a failed write;
    // either one aborts the run.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        qFatal("fixture file could not be written");
}

// The bytes this process has read through system calls so far.
std::int64_t bytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    // Each line of /proc/self/io is a key with a trailing colon followed by a number, so reading
    // pairs walks the file; reaching the end without the rchar key aborts the run.
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    qFatal("/proc/self/io has no rchar");
}

} // namespace

// For each of the twelve seeds, every edit from test::editsOf must land under 0.25 from its
// original. The largest distance seen is logged to show the margin below that threshold.
void FeaturePrintTest::editsOfOnePhotoLookAlike()
{
    float largest = 0;
    for (unsigned seed = firstSeed; seed < firstSeed + sceneCount; ++seed) {
        const auto original = test::originalPhoto(seed);
        const auto originalPrint = printOf(original);
        for (const auto& edit : test::editsOf(original)) {
            const auto d = FeaturePrint::distance(originalPrint, printOf(edit.jpeg));
            // distance gives an optional, which is empty when either side is not a valid print;
            // this fails the test before it is dereferenced.
            QVERIFY(d);
            largest = std::max(largest, *d);
            QVERIFY2(*d < 0.25f,
                qPrintable(QStringLiteral("seed %1, %2: distance %3")
                               .arg(seed)
                               .arg(QString::fromStdString(edit.name))
                               .arg(*d)));
        }
    }
    qInfo("largest distance between edits of one photo: %.3f", double(largest));
}

// Every print must be at distance exactly 0 from itself, distances must be symmetric, and each
// pair of different seeds must be at least 0.25 apart. Twelve prints give 66 pairs, and the
// smallest of their distances is logged.
void FeaturePrintTest::differentPhotosOfOneSceneDoNot()
{
    std::vector<FeaturePrint::Data> prints;
    for (unsigned seed = firstSeed; seed < firstSeed + sceneCount; ++seed)
        prints.push_back(printOf(test::originalPhoto(seed)));
    float smallest = 1;
    for (std::size_t a = 0; a < prints.size(); ++a) {
        QCOMPARE(FeaturePrint::distance(prints[a], prints[a]), 0.0f);
        for (std::size_t b = a + 1; b < prints.size(); ++b) {
            const auto d = FeaturePrint::distance(prints[a], prints[b]);
            QVERIFY(d);
            // This compares the optionals themselves, so the order of the arguments may not change
            // whether a distance exists either.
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
        QFile file(QString::fromStdString(photo));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(jpeg.data()), qint64(jpeg.size()));
    }
    // Reading the same bytes from a file must give a print within the threshold of the in-memory
    // one.
    const auto fromFile = FeaturePrintMaker::ofFile(photo);
    QVERIFY(fromFile && FeaturePrint::isValid(*fromFile));
    QVERIFY(*FeaturePrint::distance(*fromFile, printOf(jpeg)) < 0.25f);

    // Files read whole that no decoder makes an image of get the mark that is remembered until
    // they change, whether turned away by their first bytes or by the decoder; it is no print.
    const auto written = [&](const char* name, const std::string& bytes) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), qint64(bytes.size())) < 0)
            qFatal("cannot write %s", name);
        return file.fileName().toStdString();
    };
    // Keeping the first 200 bytes of a real JPEG lets the header pass the first-bytes check, so
    // the decoder itself has to reject the file. Filling up to the original length with one
    // repeated byte keeps the size the same. The all-'x' text file is instead refused by its first
    // bytes, and both must end in the same mark.
    std::string brokenJpeg(reinterpret_cast<const char*>(jpeg.data()), 200);
    brokenJpeg.resize(jpeg.size(), '\x5a');
    for (const std::string& path :
        {written("text.jpg", std::string(20000, 'x')), written("broken.jpg", brokenJpeg)}) {
        const auto mark = FeaturePrintMaker::ofFile(path);
        QVERIFY2(mark && FeaturePrint::isNotAnImage(*mark), path.c_str());
        QVERIFY(!FeaturePrint::isValid(*mark));
        // A mark compared with a print gives no distance, so a file that is not an image can never
        // group with a photo.
        QVERIFY(!FeaturePrint::distance(*mark, *fromFile));
    }
    QVERIFY(!FeaturePrint::isNotAnImage(*fromFile));

    // Not regular files, not there: no print and no mark (nothing was judged), and a FIFO is
    // never opened.
    const std::string fifo = dir.filePath("pipe.jpg").toStdString();
    QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
    QVERIFY(!FeaturePrintMaker::ofFile(fifo));
    QVERIFY(!FeaturePrintMaker::ofFile(dir.path().toStdString()));
    QVERIFY(!FeaturePrintMaker::ofFile(dir.filePath("missing.jpg").toStdString()));
    const std::uint8_t text[] = "not an image at all";
    QVERIFY(!FeaturePrintMaker::ofEncodedImage(text, sizeof text));
    QVERIFY(!FeaturePrintMaker::ofEncodedImage(jpeg.data(), 20)); // cut inside the header

    // Stored data of another form is not a print.
    auto other = *fromFile;
    // Overwriting the first byte of a valid print is enough for isValid to reject it and for
    // distance to give nothing. An empty Data likewise gets no distance.
    other[0] = 'X';
    QVERIFY(!FeaturePrint::isValid(other));
    QVERIFY(!FeaturePrint::distance(other, *fromFile));
    QVERIFY(!FeaturePrint::distance({}, *fromFile));
}

// Encodes the seed-1000 landscape as AV1 HEIF at quality 80 and writes it under a .HEIC name. Its
// print must lie within 0.25 of originalPhoto for the same seed and at least 0.25 from the next
// seed's. When libheif has no AV1 encoder, the context is freed and the test is skipped.
void FeaturePrintTest::heifPhotos()
{
    // Phones save HEIC; the AV1 flavour of the same container is what can be written here.
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(context, heif_compression_AV1, &encoder).code) {
        heif_context_free(context);
        QSKIP("no HEIF encoder available");
    }
    const cv::Mat photo = test::landscape(firstSeed);
    heif_image* image = nullptr;
    QCOMPARE(heif_image_create(
                 photo.cols, photo.rows, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image)
                 .code,
        heif_error_Ok);
    QCOMPARE(heif_image_add_plane(image, heif_channel_interleaved, photo.cols, photo.rows, 8).code,
        heif_error_Ok);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // OpenCV holds pixels as BGR while the libheif plane is interleaved RGB, so channels 0 and 2
    // swap. Rows are addressed through stride because a libheif row may be longer than cols times
    // 3 bytes.
    for (int y = 0; y < photo.rows; ++y) {
        for (int x = 0; x < photo.cols; ++x) {
            const auto& bgr = photo.at<cv::Vec3b>(y, x);
            std::uint8_t* rgb = plane + y * stride + x * 3;
            rgb[0] = bgr[2];
            rgb[1] = bgr[1];
            rgb[2] = bgr[0];
        }
    }
    heif_encoder_set_lossy_quality(encoder, 80);
    QCOMPARE(
        heif_context_encode_image(context, image, encoder, nullptr, nullptr).code, heif_error_Ok);
    QTemporaryDir dir;
    const std::string path = dir.filePath("IMG_0001.HEIC").toStdString();
    QCOMPARE(heif_context_write_to_file(context, path.c_str()).code, heif_error_Ok);
    heif_encoder_release(encoder);
    heif_image_release(image);
    heif_context_free(context);

    const auto print = FeaturePrintMaker::ofFile(path);
    QVERIFY(print);
    QVERIFY(*FeaturePrint::distance(*print, printOf(test::originalPhoto(firstSeed))) < 0.25f);
    QVERIFY(*FeaturePrint::distance(*print, printOf(test::originalPhoto(firstSeed + 1))) >= 0.25f);
}

// Each extension gets one row with nothing stripped. The two extra WebP rows cut 12 and 20 leading
// bytes, so the first-bytes check must also accept WebP data that lacks its headers.
void FeaturePrintTest::everyFormatTheCodecsReadIsLetThrough_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("strip"); // leading bytes cut off what the encoder wrote
    for (const char* extension : {".jpg", ".png", ".bmp", ".tif", ".webp", ".jp2", ".ppm", ".pgm",
             ".pbm", ".pam", ".pfm", ".ras", ".hdr", ".exr", ".gif", ".avif"})
        QTest::newRow(extension) << QString::fromLatin1(extension) << 0;
    // The WebP codec reads a stream without its RIFF header, and without its chunk header too.
    QTest::newRow("webp chunk without its container") << ".webp" << 12;
    QTest::newRow("webp stream without any header") << ".webp" << 20;
}

// Whatever the image codecs decode passes the first-bytes test, so a file turned away by it is
// one that would have had no print anyway.
void FeaturePrintTest::everyFormatTheCodecsReadIsLetThrough()
{
    QFETCH(QString, extension);
    QFETCH(int, strip);
    if (!cv::haveImageWriter("photo" + extension.toStdString()))
        QSKIP("OpenCV here writes no such file");
    cv::Mat image = test::landscape(firstSeed, 320, 240);
    // PGM and PBM hold grey images, and PFM, HDR and EXR take floats, so the image is converted
    // for imencode to accept it, scaled to 0..1 for the float formats.
    if (extension == ".pgm" || extension == ".pbm")
        cv::cvtColor(image, image, cv::COLOR_BGR2GRAY);
    if (extension == ".pfm" || extension == ".hdr" || extension == ".exr")
        image.convertTo(image, CV_32FC3, 1.0 / 255);
    std::vector<std::uint8_t> encoded;
    QVERIFY(cv::imencode(extension.toStdString(), image, encoded));
    // The strip must leave at least one byte, or erase would leave nothing to decode.
    QVERIFY(encoded.size() > std::size_t(strip));
    encoded.erase(encoded.begin(), encoded.begin() + strip);
    const auto decoded = FeaturePrintMaker::ofEncodedImage(encoded.data(), encoded.size());
    // Only bytes that the in-memory route really decodes go on to the checks below, so a missing
    // or one-way codec skips the row instead of failing it.
    if (!decoded)
        QSKIP("OpenCV here does not read back what it wrote");

    // Once the codecs have decoded the bytes, the first-bytes check must accept them, and the file
    // route must give a print close to the in-memory one.
    QVERIFY(ImageSignature::mayBeImage(encoded));
    QTemporaryDir dir;
    const std::string path = dir.filePath("photo" + extension).toStdString();
    writeFile(path, encoded);
    const auto print = FeaturePrintMaker::ofFile(path);
    QVERIFY(print);
    QVERIFY(*FeaturePrint::distance(*print, *decoded) < 0.25f);
}

// Each row is a head that is laid over the start of a random buffer and must fail the first-bytes
// check.
void FeaturePrintTest::otherFilesAreTurnedAwayByTheirFirstBytes_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::newRow("random bytes") << QByteArray::fromHex("d655e9332e038820");
    QTest::newRow("zeros") << QByteArray(8, '\0');
    QTest::newRow("text") << QByteArray("Dear all,\nthe photos are attached.\n");
    QTest::newRow("pdf") << QByteArray("%PDF-1.7\n");
    QTest::newRow("zip") << QByteArray("PK\x03\x04\x14\x00", 6);
}

// A file under a photo's name whose first bytes no codec recognises gets no print but the mark
// of a file that is not an image, and no more than those bytes are read of it.
void FeaturePrintTest::otherFilesAreTurnedAwayByTheirFirstBytes()
{
    QFETCH(QByteArray, head);
    // 4 << 20 is 4194304 bytes, filled from a fixed seed so every run sees the same data. The head
    // then overwrites the start.
    constexpr std::size_t size = 4 << 20;
    std::vector<std::uint8_t> bytes(size);
    std::mt19937 random(7);
    std::generate(bytes.begin(), bytes.end(), [&] { return std::uint8_t(random()); });
    std::copy(head.begin(), head.end(), bytes.begin());
    // Only the first headSize bytes are passed, so this is the verdict on the head alone.
    QVERIFY(!ImageSignature::mayBeImage({bytes.data(), ImageSignature::headSize}));
    // The decoder refuses the whole buffer too, so turning the file away early loses no print.
    QVERIFY(!FeaturePrintMaker::ofEncodedImage(bytes.data(), bytes.size()));

    QTemporaryDir dir;
    const std::string path = dir.filePath("IMG_0002.HEIC").toStdString();
    writeFile(path, bytes);
    // The rchar difference brackets only the ofFile call. Its bound, size / 16, is 262144 bytes,
    // so reading the whole 4 MiB file would fail the test.
    const std::int64_t before = bytesReadSoFar();
    const auto mark = FeaturePrintMaker::ofFile(path);
    QVERIFY(mark && FeaturePrint::isNotAnImage(*mark));
    const std::int64_t read = bytesReadSoFar() - before;
    QVERIFY2(read < std::int64_t(size / 16), qPrintable(QStringLiteral("%1 bytes read").arg(read)));
}

QTEST_GUILESS_MAIN(FeaturePrintTest)
#include "FeaturePrintTest.moc"
