#include "app/views/IconImageProvider.h"

#include "app/views/IconTheme.h"
#include "app/views/SymbolIcons.h"

#include <QCache>

#include <mutex>

namespace ambrel {

namespace {

QSize sizeFor(const QSize& requested)
{
    QSize size = requested;
    if (size.width() <= 0 && size.height() <= 0)
        return {32, 32};
    if (size.width() <= 0)
        size.setWidth(size.height());
    if (size.height() <= 0)
        size.setHeight(size.width());
    return size.boundedTo({1024, 1024});
}

QImage emptyImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// File icons already drawn, by file and size, for every engine's provider. The theme's large icons
// are PNGs of 512 × 512 whose decoding is nearly all of an icon's cost, and one file stands for
// many types (every office document, every archive) that a screen asks for side by side and
// the next screen asks for again.
class DrawnIcons {
public:
    static DrawnIcons& shared()
    {
        static DrawnIcons instance;
        return instance;
    }

    QImage draw(const QString& file, QSize size)
    {
        const QString key
            = QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height()).arg(file);
        {
            std::lock_guard lock(mutex_);
            if (const QImage* drawn = images_.object(key))
                return *drawn;
        }
        QImage image = SymbolIcons::renderFile(file, size);
        if (image.isNull())
            return image;
        std::lock_guard lock(mutex_);
        images_.insert(key, new QImage(image), qsizetype(image.sizeInBytes()));
        return image;
    }

private:
    std::mutex mutex_;
    // Their bytes: some hundreds of icons at the sizes screens show them.
    QCache<QString, QImage> images_ {8 * 1024 * 1024};
};

} // namespace

SymbolImageProvider::SymbolImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage SymbolImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QSize wanted = sizeFor(requestedSize);
    if (size)
        *size = wanted;
    const QString symbol = id.section(QLatin1Char('/'), 0, 0);
    const QColor color(QLatin1Char('#') + id.section(QLatin1Char('/'), 1, 1));
    QImage image = SymbolIcons::render(symbol, wanted, color.isValid() ? color : QColor(Qt::black));
    return image.isNull() ? emptyImage(wanted) : image;
}

FileIconImageProvider::FileIconImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage FileIconImageProvider::requestImage(
    const QString& id, QSize* size, const QSize& requestedSize)
{
    const QSize wanted = sizeFor(requestedSize);
    if (size)
        *size = wanted;
    const int side = std::max(wanted.width(), wanted.height());
    for (const QString& name : id.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString file = IconTheme::find(name, side);
        if (file.isEmpty())
            continue;
        const QImage image = DrawnIcons::shared().draw(file, wanted);
        if (!image.isNull())
            return image;
    }
    return emptyImage(wanted);
}

} // namespace ambrel
