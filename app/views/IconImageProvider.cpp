#include "app/views/IconImageProvider.h"

#include "app/views/IconTheme.h"
#include "app/views/SymbolIcons.h"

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
        const QImage image = SymbolIcons::renderFile(IconTheme::find(name, side), wanted);
        if (!image.isNull())
            return image;
    }
    return emptyImage(wanted);
}

} // namespace ambrel
