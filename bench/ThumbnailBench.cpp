// Whole-process benchmark of thumbnails.
//   ThumbnailBench [WORK_FOLDER] [--helper-only]
// 500 camera-sized JPEGs (4032×3024) at the 256 bucket: the application's loader (its thread
// pool, fresh cache) against the vipsthumbnail command making the same sizes in the same run,
// and one decoding thread against vipsthumbnail with one thread; then PDF first pages and video
// frames through the extraction helper, in files per second. The photos are kept in
// WORK_FOLDER/photos between runs when a folder is given; --helper-only measures the files
// drawn through the helper and leaves the photos out. Build in Release.

#include "app/views/ThumbnailGenerator.h"
#include "app/views/ThumbnailLoader.h"
#include "index/platform/UsableCpus.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

using namespace ambrel;
using Clock = std::chrono::steady_clock;

namespace {

// Only the first 25 photos are encoded. The other 475 paths are copies of them, so the loader and
// vipsthumbnail read 500 files while only 25 pictures are generated. Each photo measurement runs
// three times and is reported as a median.
constexpr int photoCount = 500;
constexpr int distinctPhotos = 25;
constexpr int rounds = 3;
constexpr double side = 256;

// Measures wall-clock time on the steady clock, so everything inside work counts, including
// process start-up and event waiting.
double seconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes a copy so the caller's order is kept. Every caller passes exactly three timings, so after
// sorting, index 1 is the middle one.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A photo-like picture: smooth colour fields with sensor noise, a few megabytes as a JPEG.
QImage cameraPicture(int seed)
{
    // The seed sets both the gradient hues and the random generator, so the same seed always draws
    // the same picture.
    QImage image(4032, 3024, QImage::Format_RGB32);
    QRandomGenerator random(static_cast<quint32>(seed));
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 3024);
    sky.setColorAt(0, QColor::fromHsv(200 + seed % 40, 120, 230));
    sky.setColorAt(1, QColor::fromHsv(30 + seed % 60, 160, 120));
    painter.fillRect(image.rect(), sky);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), 150, 80 + random.bounded(170)));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(random.bounded(4032), random.bounded(3024)),
            100 + random.bounded(600), 100 + random.bounded(400));
    }
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        // Format_RGB32 stores one 32-bit value per pixel, which is why a scan line can be read as
        // QRgb.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // bounded(25u) yields 0 to 24, so the noise is -12 to +12. The same offset goes to all
            // three channels, and clamp keeps each within 0..255.
            const int noise = int(random.bounded(25u)) - 12;
            const QRgb pixel = line[x];
            line[x] = qRgb(std::clamp(qRed(pixel) + noise, 0, 255),
                std::clamp(qGreen(pixel) + noise, 0, 255),
                std::clamp(qBlue(pixel) + noise, 0, 255));
        }
    }
    return image;
}

// Names IMG_0000 to IMG_0499 and makes only the files that are missing, so a work folder from an
// earlier run is reused untouched. Each copy takes its source from i % 25; for example, IMG_0137
// copies IMG_0012.
QStringList cameraPhotos(const QDir& dir)
{
    dir.mkpath(QStringLiteral("photos"));
    const QDir photos(dir.filePath(QStringLiteral("photos")));
    QStringList paths;
    for (int i = 0; i < photoCount; ++i)
        paths << photos.filePath(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
    QList<int> missing;
    for (int i = 0; i < distinctPhotos; ++i) {
        if (!QFile::exists(paths[i]))
            missing << i;
    }
    // The missing originals are encoded in parallel on the global thread pool at JPEG quality 90.
    // Each task writes only its own path.
    QtConcurrent::blockingMap(missing, [&](int i) { cameraPicture(i).save(paths[i], "JPEG", 90); });
    for (int i = distinctPhotos; i < photoCount; ++i) {
        if (!QFile::exists(paths[i]))
            QFile::copy(paths[i % distinctPhotos], paths[i]);
    }
    return paths;
}

// Reads every file once so both tools start from the page cache.
void warm(const QStringList& paths)
{
    // Reads each file in 1 MiB chunks until a read returns nothing, so the contents end up in the
    // page cache before any timing.
    for (const QString& path : paths) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            while (!file.read(1 << 20).isEmpty()) { }
    }
}

// The output folder is emptied and recreated first, so files from an earlier round never remain.
// With threads 0 the environment is left alone; otherwise VIPS_CONCURRENCY limits vips to that
// many threads.
double vipsthumbnail(const QStringList& paths, const QString& output, int threads)
{
    QDir(output).removeRecursively();
    QDir().mkpath(output);
    QProcess process;
    if (threads > 0) {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VIPS_CONCURRENCY"), QString::number(threads));
        process.setProcessEnvironment(environment);
    }
    // The uncompressed vips format, so that no encoder is timed.
    QStringList arguments {QStringLiteral("--size"), QString::number(int(side)),
        QStringLiteral("-o"), output + QStringLiteral("/%s.v")};
    arguments << paths;
    const double elapsed = seconds([&] {
        process.start(QStringLiteral("vipsthumbnail"), arguments);
        // A timeout of -1 waits with no limit. The exit code is checked only after timing, so a
        // failed run still returns its elapsed time.
        process.waitForFinished(-1);
    });
    if (process.exitCode() != 0)
        std::fprintf(
            stderr, "vipsthumbnail failed: %s\n", process.readAllStandardError().constData());
    return elapsed;
}

// All files through a fresh loader, as a screen full of cards asks; waits for every answer.
double throughLoader(const QStringList& paths, std::shared_ptr<ThumbnailGenerator> generator,
    int threads, const char* contentType, int* made)
{
    // A new loader for every call means no cache from an earlier round is carried over. answered
    // counts every callback, while pictures counts only the non-null images.
    ThumbnailLoader loader(std::move(generator), ThumbnailLoader::Options {threads});
    QObject context;
    int answered = 0;
    int pictures = 0;
    return seconds([&] {
        for (const QString& path : paths) {
            ThumbnailLoader::File file {path.toStdString(), 0, std::nullopt};
            // When a content type is given, it is attached to each file instead of leaving the
            // field empty.
            if (contentType)
                file.contentType = contentType;
            loader.request(file, side, 1, &context, [&](QImage image) {
                ++answered;
                pictures += image.isNull() ? 0 : 1;
            });
        }
        // The callbacks are only counted while events are processed here. Each pass waits at most
        // 50 ms, and the loop ends once every request has answered.
        while (answered < paths.size())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (made)
            *made = pictures;
    });
}

// Writes count three-page A4 PDFs. The header hue steps by 37 per file, modulo 360; for example,
// file 10 gets hue 370 % 360 = 10. The font is sized to one sixtieth of the page height in device
// pixels.
QStringList pdfs(const QDir& dir, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QStringLiteral("report-%1.pdf").arg(i));
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        for (int page = 0; page < 3; ++page) {
            if (page > 0)
                writer.newPage();
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(writer.height() / 60);
            painter.setFont(font);
            painter.fillRect(QRect(0, 0, writer.width(), writer.height() / 5),
                QColor::fromHsv((i * 37) % 360, 120, 220));
            QString text;
            for (int line = 0; line < 40; ++line)
                text += QStringLiteral("Quarterly report %1, line %2: budget, travel and lease.\n")
                            .arg(i)
                            .arg(line);
            painter.drawText(QRect(0, writer.height() / 4, writer.width(), writer.height()),
                Qt::TextWordWrap, text);
        }
        painter.end();
        paths << path;
    }
    return paths;
}

// Encodes a single ten-second 1920x1080 test clip and copies it count times. The path is wrapped
// in single quotes for the shell. If ffmpeg fails, the copies fail too, but their paths are still
// returned, so the video row reports fewer files made.
QStringList videos(const QDir& dir, int count)
{
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    const std::string command
        = "ffmpeg -y -loglevel error -f lavfi -i testsrc=size=1920x1080:rate=30:duration=10 "
          "-c:v libx264 -preset veryfast -pix_fmt yuv420p '"
        + clip.toStdString() + "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "ffmpeg could not make the video\n");
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QStringLiteral("clip-%1.mp4").arg(i));
        QFile::copy(clip, path);
        paths << path;
    }
    return paths;
}

} // namespace

int main(int argc, char** argv)
{
    // This has to be set before QGuiApplication is created so the program runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // The temporary folder is deleted on exit and is used only when no work folder is given.
    QTemporaryDir temporary;
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path());
    const bool helperOnly = argc > 2 && std::string_view(argv[2]) == "--helper-only";
    dir.mkpath(QStringLiteral("."));
    // Uses half the usable CPUs, clamped to 1..3. For example, 8 CPUs give 4, which is clamped to
    // 3, and 1 CPU gives 0, which becomes 1.
    const int appThreads = std::clamp(int(UsableCpus::count()) / 2, 1, 3);
    auto generator = std::make_shared<StandardThumbnailGenerator>();

    if (!helperOnly) {
        const QStringList photos = cameraPhotos(dir);
        warm(photos);
        const QString output = dir.filePath(QStringLiteral("vips-out"));

        std::vector<double> pool, vipsPool, single, vipsSingle;
        int made = 0;
        // Each round runs all four measurements in turn. made is overwritten every round, so the
        // printed count comes from the last round.
        for (int round = 0; round < rounds; ++round) {
            pool.push_back(throughLoader(photos, generator, appThreads, "image/jpeg", &made));
            vipsPool.push_back(vipsthumbnail(photos, output, 0));
            single.push_back(throughLoader(photos, generator, 1, "image/jpeg", nullptr));
            vipsSingle.push_back(vipsthumbnail(photos, output, 1));
        }
        std::printf("%d photos 4032x3024 at %d px, median of %d rounds (%d of %d made)\n",
            photoCount, int(side), rounds, made, photoCount);
        std::printf("%-44s %9s %9s %7s\n", "", "ours s", "vips s", "ratio");
        // A ratio above 1 means the loader took longer than vipsthumbnail.
        std::printf("%-44s %9.2f %9.2f %7.2f\n",
            qPrintable(QStringLiteral("loader (%1 threads) vs vipsthumbnail").arg(appThreads)),
            median(pool), median(vipsPool), median(pool) / median(vipsPool));
        std::printf("%-44s %9.2f %9.2f %7.2f\n", "one thread vs vipsthumbnail, one thread",
            median(single), median(vipsSingle), median(single) / median(vipsSingle));
    }

    // The PDFs and clips are rebuilt on every run, including with --helper-only. Each helper row
    // is timed once, not as a median. Files per second is the count divided by the seconds; for
    // example, 50 files in 2.5 s gives 20.
    const QStringList documents = pdfs(dir, 50);
    const QStringList clips = videos(dir, 50);
    int pages = 0;
    int frames = 0;
    const double pdfSeconds
        = throughLoader(documents, generator, appThreads, "application/pdf", &pages);
    const double videoSeconds = throughLoader(clips, generator, appThreads, "video/mp4", &frames);
    std::printf("PDF first pages through the helper: %.1f files/s (%d of %d made)\n",
        documents.size() / pdfSeconds, pages, int(documents.size()));
    std::printf("video frames (1920x1080 H.264) through the helper: %.1f files/s (%d of %d made)\n",
        clips.size() / videoSeconds, frames, int(clips.size()));
    return 0;
}
