#include "app/views/ThumbnailLoader.h"

#include "app/model/text/ThumbnailKey.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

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

} // namespace

ThumbnailLoader::ThumbnailLoader(std::shared_ptr<ThumbnailGenerator> generator, Options options)
    : generator_(std::move(generator))
    , cache_(options.countLimit, options.byteLimit)
{
    pool_.setMaxThreadCount(std::max(1, options.threads));
    pool_.setThreadPriority(QThread::LowPriority);
}

ThumbnailLoader::ThumbnailLoader(std::shared_ptr<ThumbnailGenerator> generator)
    : ThumbnailLoader(std::move(generator), Options {})
{
}

ThumbnailLoader::~ThumbnailLoader()
{
    pool_.clear();
    pool_.waitForDone();
}

ThumbnailLoader& ThumbnailLoader::shared()
{
    static ThumbnailLoader loader(std::make_shared<StandardThumbnailGenerator>(),
        Options {std::clamp(QThread::idealThreadCount() / 2, 1, 3)});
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
    const int pixels
        = static_cast<int>(std::lround(ThumbnailKey::bucketSide(side) * pixelsPerPoint));
    // Later requests start first: they are the cards the user looks at now.
    const int priority = order_.fetch_add(1) & 0x3fffffff;
    std::function<void()> work
        = [this, key, source = ThumbnailSource {file.path, file.contentType}, pixels,
              cancelled = ticket.cancelled_, context = QPointer<QObject>(context),
              done = std::move(done)]() mutable {
              if (cancelled->load())
                  return;
              // Another request may have made it meanwhile.
              std::optional<QImage> image = cache_.find(key);
              if (!image) {
                  ++generated_;
                  image = generator_->generate(source, pixels);
                  cache_.insert(key, *image);
              }
              deliver(std::move(context), std::move(cancelled), std::move(done), std::move(*image));
          };
    if (held_)
        waiting_.emplace_back(std::move(work), priority);
    else
        pool_.start(std::move(work), priority);
    return ticket;
}

void ThumbnailLoader::hold(bool held)
{
    held_ = held;
    if (held)
        return;
    // Newest first: an idle thread takes what it is given at once, whatever its priority.
    auto waiting = std::exchange(waiting_, {});
    for (auto entry = waiting.rbegin(); entry != waiting.rend(); ++entry)
        pool_.start(std::move(entry->first), entry->second);
}

} // namespace ambrel
