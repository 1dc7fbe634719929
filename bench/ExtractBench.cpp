// Whole-process benchmark of extraction through the ambrel-extract helper.
//   ExtractBench [WORK_FOLDER]
// Recognition of a 1920×1080 screenshot, a 4032×3024 photo and one scanned PDF page, each
// against the tesseract command (OMP_THREAD_LIMIT=1, nice 10 as the helper, same image, same run;
// it reads the scanned page as the 2000-pixel rendering the helper recognises); the text layer of a
// 50-page PDF; and media metadata of 1,000 images and 100 short videos (made with the ffmpeg
// command), in files per second; and the text of 1,000 small text files through the helper
// against the same reads in this process, whose difference is the helper's round trip per file.
// Build in Release.

#include "extract/readers/ContentExtractor.h"
#include "index/extraction/ExtractClient.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

using namespace ambrel;
using Clock = std::chrono::steady_clock;

namespace {

// Every measurement below runs its work this many times and reports the median, so one cold or
// disturbed run does not decide the figure.
constexpr int rounds = 5;

const char* paragraph
    = "The quarterly budget review covers travel, equipment and the new office lease. "
      "Invoice 4721 was paid on the 14th; the remaining balance is due next month.";

// Times the whole of `work` on the steady clock once per round and returns the median in seconds;
// with 5 rounds the sorted times are indexed at 5 / 2 = 2, the third of five.
double secondsOf(const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2]; // the median
}

// Draws twelve copies of the paragraph, each ending in a newline, word-wrapped inside `area` in
// black at the given pixel size; every generated image and PDF page carries this same text.
void drawText(QPainter& painter, const QRect& area, int pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    QString text;
    for (int i = 0; i < 12; ++i)
        text += QString::fromLatin1(paragraph) + QLatin1Char('\n');
    painter.drawText(area, Qt::TextWordWrap, text);
}

// A light 1920×1080 PNG with a dark band across the top 60 pixels, standing in for a title bar,
// and the text block below it.
QString screenshot(const QDir& dir)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor(245, 245, 245));
    QPainter painter(&image);
    painter.fillRect(0, 0, 1920, 60, QColor(40, 40, 60));
    drawText(painter, QRect(80, 120, 1700, 900), 22);
    painter.end();
    const QString path = dir.filePath(QStringLiteral("Screenshot 2026-01-01.png"));
    image.save(path);
    return path;
}

QString photo(const QDir& dir)
{
    // Each pixel is a gradient plus one noise value from 0 to 39 added to all three channels, so
    // no channel passes 255: red peaks at 90 + 4031 / 40 + 39 = 229 and green at 120 + 3023 / 40 +
    // 39 = 234.
    QImage image(4032, 3024, QImage::Format_RGB32);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random->bounded(40));
            line[x] = qRgb(90 + x / 40 + noise, 120 + y / 40 + noise, 100 + noise);
        }
    }
    QPainter painter(&image);
    // The only readable text in the photo is the white rectangle with the centred line.
    painter.fillRect(1200, 1100, 1600, 500, Qt::white); // a sign in the picture
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(120);
    painter.setFont(font);
    painter.drawText(
        QRect(1200, 1100, 1600, 500), Qt::AlignCenter, QStringLiteral("MAIN STREET 12"));
    painter.end();
    const QString path = dir.filePath(QStringLiteral("IMG_0001.jpg"));
    // Written as JPEG at quality 90.
    image.save(path, "JPEG", 90);
    return path;
}

// A scanned page (an image-only PDF) and the 2000-pixel rendering the helper recognises.
std::pair<QString, QString> scannedPage(const QDir& dir)
{
    // 1413 × 2000 is close to A4's height-to-width ratio (2000 / 1.414 ≈ 1414), so the rendering
    // fills the page without visible distortion.
    QImage page(1413, 2000, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    QPainter painter(&page);
    drawText(painter, QRect(120, 160, 1170, 1700), 26);
    painter.end();
    const QString rendering = dir.filePath(QStringLiteral("scan-page.png"));
    page.save(rendering);
    const QString pdf = dir.filePath(QStringLiteral("scan.pdf"));
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // A4 is 842 points tall at 72 points per inch, about 11.69 inches; 2000 / 11.69 gives 171 dots
    // per inch, so the page is about 2000 device pixels tall, matching the rendering.
    writer.setResolution(int(2000 / (842.0 / 72.0)));
    QPainter pdfPainter(&writer);
    // The image is stretched over the whole page and no text is drawn, so the PDF has no text
    // layer and only recognition can read it.
    pdfPainter.drawImage(QRect(0, 0, writer.width(), writer.height()), page);
    pdfPainter.end();
    return {pdf, rendering};
}

QString textLayerPdf(const QDir& dir, int pages)
{
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        // The painter stays open across newPage; a pixel size of a sixtieth of the page height
        // puts the same twelve paragraphs on every page.
        drawText(painter, QRect(0, 0, writer.width(), writer.height()), writer.height() / 60);
    }
    painter.end();
    return path;
}

double tesseractCommand(const QString& image)
{
    // `-` sends the recognised text to standard output, which is discarded along with errors, so
    // only the time of the run is measured.
    const std::string command
        = "OMP_THREAD_LIMIT=1 tesseract '" + image.toStdString() + "' - -l eng+pol >/dev/null 2>&1";
    return secondsOf([&] {
        // A failed run is reported but its time still counts toward the median.
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "tesseract failed on %s\n", image.toUtf8().constData());
    });
}

std::vector<std::string> copies(
    const QDir& dir, const QString& source, const QString& stem, int count)
{
    std::vector<std::string> paths;
    // Copies keep the source's suffix so they are read as the same type; each path is recorded
    // even if the copy fails, and QFile::copy leaves an existing target in place, so a reused
    // folder keeps earlier copies.
    const QString suffix = QFileInfo(source).suffix();
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(stem + QString::number(i) + QLatin1Char('.') + suffix);
        QFile::copy(source, path);
        paths.push_back(path.toStdString());
    }
    return paths;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QGuiApplication exists so images, fonts and PDFs can be drawn without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTemporaryDir temporary;
    // With no argument the temporary folder and everything written to it are removed on exit; a
    // given folder is created if needed and kept.
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path());
    dir.mkpath(QStringLiteral("."));

    ExtractClient::Options options;
    options.timeLimit = std::chrono::minutes(5);
    ExtractClient client(options);
    // Returns the size of the extracted text, or 0 when the helper gave no answer or no text.
    auto content = [&](const QString& path, const char* category, const char* ext) {
        const auto answer = client.content({path.toStdString(), category, ext, false, 0});
        return answer.value && answer.value->text ? answer.value->text->size() : 0;
    };
    // Start the helper and its recogniser once, as a running indexer has them.
    const QString shot = screenshot(dir);
    content(shot, "images", "png");

    std::printf(
        "%-34s %10s %10s %8s %8s\n", "recognition", "helper s", "command s", "ratio", "chars");
    const auto [scanPdf, scanRendering] = scannedPage(dir);
    // Each case is the name, the file for the helper, the file for tesseract (empty means the same
    // file), category and extension; only the scanned page gives tesseract a different file, its
    // PNG rendering.
    const std::vector<std::tuple<const char*, QString, QString, const char*, const char*>> cases {
        {"1920x1080 screenshot", shot, shot, "images", "png"},
        {"4032x3024 photo", photo(dir), {}, "images", "jpg"},
        {"scanned PDF page (2000 px)", scanPdf, scanRendering, "documents", "pdf"},
    };
    for (const auto& [name, file, baselineFile, category, ext] : cases) {
        std::size_t characters = 0;
        // The structured bindings reach the lambda through named init-captures.
        const double ours = secondsOf([&, &file = file, &category = category, &ext = ext] {
            characters = content(file, category, ext);
        });
        // A ratio above 1 means the helper was slower than the plain command.
        const double theirs = tesseractCommand(baselineFile.isEmpty() ? file : baselineFile);
        std::printf(
            "%-34s %10.3f %10.3f %8.2f %8zu\n", name, ours, theirs, ours / theirs, characters);
    }

    const QString report = textLayerPdf(dir, 50);
    std::size_t characters = 0;
    const double layer = secondsOf([&] { characters = content(report, "documents", "pdf"); });
    std::printf("text layer of a 50-page PDF: %.3f s, %zu bytes of text\n", layer, characters);

    std::vector<std::string> notes;
    // Note i holds 1 + i % 20 paragraphs, so sizes cycle from one copy (note-0, note-20) up to
    // twenty (note-19).
    for (int i = 0; i < 1000; ++i) {
        const QString path = dir.filePath(QStringLiteral("note-%1.txt").arg(i));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(paragraph).repeated(1 + i % 20));
        notes.push_back(path.toStdString());
    }
    // The helper and in-process passes read the same 1,000 files, so their difference per file is
    // the round trip: for example 2.0 s against 0.5 s gives 1.5 ms per file.
    const double helperNotes = secondsOf([&] {
        for (const auto& path : notes)
            client.content({path, "documents", "txt", false, 0});
    });
    const double inProcessNotes = secondsOf([&] {
        for (const auto& path : notes)
            ContentExtractor::text({path, "documents", "txt", false, 0}, nullptr);
    });
    std::printf("text of %zu small text files: helper %.3f ms/file, in process %.3f ms/file, "
                "round trip %.3f ms/file\n",
        notes.size(), 1000 * helperNotes / double(notes.size()),
        1000 * inProcessNotes / double(notes.size()),
        1000 * (helperNotes - inProcessNotes) / double(notes.size()));

    // One small solid-colour JPEG, copied 1,000 times, so every image costs the same to read.
    QImage small(640, 480, QImage::Format_RGB32);
    small.fill(QColor(30, 90, 160));
    const QString smallPath = dir.filePath(QStringLiteral("small.jpg"));
    small.save(smallPath, "JPEG", 85);
    const auto images = copies(dir, smallPath, QStringLiteral("photo-"), 1000);
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    const std::string makeClip
        = "ffmpeg -y -loglevel error -f lavfi -i testsrc=size=1280x720:rate=30:duration=3 "
          "-c:v libx264 -preset ultrafast -pix_fmt yuv420p '"
        + clip.toStdString() + "'";
    // If ffmpeg fails the run goes on, and the video figures then come from whatever the copy step
    // produced.
    if (std::system(makeClip.c_str()) != 0)
        std::fprintf(stderr, "ffmpeg could not make the video\n");
    const auto videos = copies(dir, clip, QStringLiteral("clip-"), 100);
    // `found` is reset each round so the count describes a single pass; the rate is files divided
    // by the median seconds.
    auto mediaRate = [&](const std::vector<std::string>& paths, const char* category) {
        int found = 0;
        const double seconds = secondsOf([&] {
            found = 0;
            for (const auto& path : paths)
                found += client.media({path, category, "", false, 0}).value.has_value();
        });
        std::printf("media metadata of %zu %s: %.0f files/s (%d with metadata)\n", paths.size(),
            category, double(paths.size()) / seconds, found);
    };
    mediaRate(images, "images");
    mediaRate(videos, "videos");
    return 0;
}
