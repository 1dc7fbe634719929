#include "app/views/ThumbnailLoader.h"

#include "app/model/text/ThumbnailKey.h"
#include "index/platform/UsableCpus.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ambrel {

namespace {

// Delivers the answer on the main thread, once, unless the request was cancelled or its
// context destroyed meanwhile. Contexts live on the main thread, so the check is made there.
void deliver(QPointer<QObject> context, std::shared_ptr<std::atomic<bool>> cancelled,
    std::function<void(QImage)> done, QImage image)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return; // the process is ending
    QMetaObject::invokeMethod(
        application,
        [context = std::move(context), cancelled = std::move(cancelled), done = std::move(done),
            image = std::move(image)] {
            if (context && !cancelled->load())
                done(image);
        },
        Qt::QueuedConnection);
}

// The picture with its longer side at most `pixels`.
QImage scaledDown(const QImage& image, int pixels)
{
    if (image.width() <= pixels && image.height() <= pixels)
        return image;
    return image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// One request: what to make, and whom to answer.
struct ThumbnailLoader::Job {
    std::string key;
    ThumbnailSource source;
    int pixels = 0;
    // Where the generator draws it one at a time: at least oneAtATimeSide.
    std::string drawnKey;
    int drawnPixels = 0;
    std::shared_ptr<std::atomic<bool>> cancelled;
    QPointer<QObject> context;
    std::function<void(QImage)> done;
    std::uint64_t asked = 0;
};

ThumbnailLoader::ThumbnailLoader(std::shared_ptr<ThumbnailGenerator> generator, Options options)
    : generator_(std::move(generator))
    , cache_(options.countLimit, options.byteLimit)
{
    pool_.setMaxThreadCount(std::max(1, options.threads));
    pool_.setThreadPriority(QThread::LowPriority);
    oneAtATime_.setMaxThreadCount(1);
    oneAtATime_.setThreadPriority(QThread::LowPriority);
}

ThumbnailLoader::ThumbnailLoader(std::shared_ptr<ThumbnailGenerator> generator)
    : ThumbnailLoader(std::move(generator), Options {})
{
}

ThumbnailLoader::~ThumbnailLoader()
{
    // A job of the pool may still move to the line: the pool ends first.
    pool_.clear();
    pool_.waitForDone();
    oneAtATime_.clear();
    oneAtATime_.waitForDone();
}

ThumbnailLoader& ThumbnailLoader::shared()
{
    static ThumbnailLoader loader(std::make_shared<StandardThumbnailGenerator>(),
        Options {std::clamp(int(UsableCpus::count()) / 2, 1, 3)});
    return loader;
}

std::optional<QImage> ThumbnailLoader::cached(const File& file, double side)
{
    return cache_.find(ThumbnailKey::cacheKey(file.path, file.modifiedAt, side));
}

ThumbnailLoader::Ticket ThumbnailLoader::request(
    const File& file, double side, double scale, QObject* context, std::function<void(QImage)> done)
{
    Ticket ticket;
    ticket.cancelled_ = std::make_shared<std::atomic<bool>>(false);
    const std::string key = ThumbnailKey::cacheKey(file.path, file.modifiedAt, side);
    if (auto remembered = cache_.find(key)) {
        deliver(context, ticket.cancelled_, std::move(done), std::move(*remembered));
        return ticket;
    }
    const double pixelsPerPoint = std::isfinite(scale) && scale > 0 ? std::min(scale, 4.0) : 1.0;
    const double bucket = ThumbnailKey::bucketSide(side);
    const double drawn = std::max(bucket, oneAtATimeSide);
    auto job = std::make_shared<Job>(Job {key, ThumbnailSource {file.path, file.contentType},
        static_cast<int>(std::lround(bucket * pixelsPerPoint)),
        ThumbnailKey::cacheKey(file.path, file.modifiedAt, drawn),
        static_cast<int>(std::lround(drawn * pixelsPerPoint)), ticket.cancelled_,
        QPointer<QObject>(context), std::move(done), asked_++});
    ++outstanding_;
    if (held_)
        waiting_.push_back(std::move(job));
    else
        pool_.start([this, job] { run(job, false); });
    return ticket;
}

void ThumbnailLoader::run(const std::shared_ptr<Job>& job, bool inLine)
{
    if (job->cancelled->load()) {
        --outstanding_;
        return;
    }
    // Another request may have made it meanwhile.
    std::optional<QImage> image = cache_.find(job->key);
    if (!image && !inLine && generator_->drawsOneAtATime(job->source)) {
        // The threads that sort files into the line pass each other on a busy machine (a thread
        // put aside while sorting a file asked early); the line still takes the earliest asked
        // of those waiting, so the top of a screen is drawn first.
        const int earlierFirst = -int(job->asked % std::uint64_t(std::numeric_limits<int>::max()));
        ++inLine_;
        oneAtATime_.start(
            [this, job] {
                --inLine_;
                run(job, true);
            },
            earlierFirst);
        return;
    }
    if (!image && inLine && job->drawnKey != job->key) {
        std::optional<QImage> drawn = cache_.find(job->drawnKey);
        if (!drawn) {
            ++generated_;
            drawn = generator_->generate(job->source, job->drawnPixels);
            cache_.insert(job->drawnKey, *drawn);
        }
        image = scaledDown(*drawn, job->pixels);
        cache_.insert(job->key, *image);
    }
    if (!image) {
        ++generated_;
        image = generator_->generate(job->source, job->pixels);
        cache_.insert(job->key, *image);
    }
    deliver(job->context, job->cancelled, std::move(job->done), std::move(*image));
    --outstanding_;
}

void ThumbnailLoader::prepareOneAtATime()
{
    generator_->prepareOneAtATime();
}

void ThumbnailLoader::hold(bool held)
{
    held_ = held;
    if (held)
        return;
    for (std::shared_ptr<Job>& job : std::exchange(waiting_, {}))
        pool_.start([this, job = std::move(job)] { run(job, false); });
}

} // namespace ambrel
