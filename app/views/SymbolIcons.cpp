/*
 * Maps symbol names to icon files and draws them. A name is looked up in a fixed table. Its theme
 * icon, if any, is searched in the icon theme at the requested size, and the bundled SVG in the Qt
 * resources is the fallback. renderFile turns a file into an image of the asked size, drawing SVGs
 * directly and smoothly scaling other images. render then recolours that image to a single colour.
 */
#include "app/views/SymbolIcons.h"

#include "app/views/IconTheme.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <array>

namespace ambrel::SymbolIcons {

namespace {

// Every symbol the model and the screens name. A null theme icon means icons/<symbol>.svg.
constexpr std::array<Entry, 72> entries {{
    // destinations, categories, collections and clean-up cards
    {"house", "user-home-symbolic"},
    {"clock", "document-open-recent-symbolic"},
    {"photo", "image-x-generic-symbolic"},
    {"film", "video-x-generic-symbolic"},
    {"film.stack", "camera-video-symbolic"},
    {"music.note", "audio-x-generic-symbolic"},
    {"doc", "text-x-generic-symbolic"},
    {"doc.text", "x-office-document-symbolic"},
    {"doc.richtext", "format-text-rich-symbolic"},
    {"doc.on.doc", "edit-copy-symbolic"},
    {"doc.on.clipboard", "edit-paste-symbolic"},
    {"archivebox", "package-x-generic-symbolic"},
    {"shippingbox", "system-software-install-symbolic"},
    {"square.grid.2x2", "view-app-grid-symbolic"},
    {"tablecells", "x-office-spreadsheet-symbolic"},
    {"rectangle.on.rectangle", "view-dual-symbolic"},
    {"camera.viewfinder", "applets-screenshooter-symbolic"},
    {"record.circle", "media-record-symbolic"},
    {"externaldrive", "drive-harddisk-symbolic"},
    {"internaldrive", "drive-harddisk-system-symbolic"},
    {"arrow.down.circle", "folder-download-symbolic"},
    {"arrow.down.doc", "document-save-symbolic"},
    {"timer", "alarm-symbolic"},
    {"clock.arrow.circlepath", "document-revert-symbolic"},
    {"calendar", "x-office-calendar-symbolic"},
    {"sparkles", nullptr},
    {"sparkle", nullptr},
    {"magnifyingglass", "system-search-symbolic"},
    {"plus.magnifyingglass", "zoom-in-symbolic"},
    {"sparkle.magnifyingglass", nullptr},
    {"text.viewfinder", nullptr},
    // devices and download sources
    {"iphone", "phone-apple-iphone-symbolic"},
    {"camera", "camera-photo-symbolic"},
    {"globe", "web-browser-symbolic"},
    {"envelope", "mail-unread-symbolic"},
    {"envelope.badge", "mail-message-new-symbolic"},
    {"cloud", "weather-overcast-symbolic"},
    {"icloud", "weather-overcast-symbolic"},
    {"arrow.up.arrow.down", "network-transmit-receive-symbolic"},
    {"bubble.left.and.text.bubble.right", "chat-message-new-symbolic"},
    {"number", nullptr},
    {"phone.bubble", "call-start-symbolic"},
    {"paperplane", "mail-send-symbolic"},
    {"gamecontroller", "input-gaming-symbolic"},
    {"at", nullptr},
    {"person.2", "system-users-symbolic"},
    {"briefcase", nullptr},
    {"play.rectangle", "media-playback-start-symbolic"},
    {"chevron.left.forwardslash.chevron.right", nullptr},
    {"paintpalette", "preferences-color-symbolic"},
    {"pencil.and.outline", "document-edit-symbolic"},
    {"puzzlepiece.extension", "application-x-addon-symbolic"},
    // toasts, states and controls
    {"trash", "user-trash-symbolic"},
    {"arrow.uturn.backward", "edit-undo-symbolic"},
    {"arrow.uturn.backward.circle", "edit-undo-symbolic"},
    {"exclamationmark.triangle", "dialog-warning-symbolic"},
    {"checkmark.circle", "emblem-ok-symbolic"},
    {"pause.circle", "media-playback-pause-symbolic"},
    // The themes' information and inbox icons draw a bulb and a folder: our own "i" and tray.
    {"info.circle", nullptr},
    {"chevron.left", "go-previous-symbolic"},
    {"chevron.right", "go-next-symbolic"},
    {"xmark", "window-close-symbolic"},
    {"list.bullet", "view-list-bullet-symbolic"},
    {"line.3.horizontal.decrease.circle", nullptr},
    {"square.stack.3d.up", "view-paged-symbolic"},
    {"folder", "folder-symbolic"},
    {"tray", nullptr},
    {"gearshape", "emblem-system-symbolic"},
    {"power", "system-shutdown-symbolic"},
    {"macwindow", "focus-windows-symbolic"},
    {"hand.raised", "action-unavailable-symbolic"},
    {"lock", "changes-prevent-symbolic"},
}};

// Linear search that compares the name's Latin-1 bytes with each symbol. The first match wins, and
// an unknown name yields null.
const Entry* entryOf(const QString& symbol)
{
    const QByteArray name = symbol.toLatin1();
    for (const Entry& entry : entries) {
        if (name == entry.symbol)
            return &entry;
    }
    return nullptr;
}

} // namespace

std::span<const Entry> table()
{
    return entries;
}

QString ownIconFile(const QString& symbol)
{
    // The Qt resource path of the bundled drawing. A missing file gives an empty string, so
    // callers test isEmpty instead of opening the file.
    const QString file = QStringLiteral(":/qt/qml/Ambrel/icons/") + symbol + QStringLiteral(".svg");
    return QFile::exists(file) ? file : QString();
}

QString iconFile(const QString& symbol, int size)
{
    // A symbol not in the table gets no file at all, even when a bundled SVG of that name exists.
    // ownIconFile is the way to reach such a drawing.
    const Entry* entry = entryOf(symbol);
    if (!entry)
        return {};
    // Entries with a null theme icon skip the theme. A theme icon the theme cannot find falls back
    // to the bundled drawing, and the result is empty when that is missing too.
    if (entry->themeIcon) {
        const QString file = IconTheme::find(QString::fromLatin1(entry->themeIcon), size);
        if (!file.isEmpty())
            return file;
    }
    return ownIconFile(symbol);
}

QImage renderFile(const QString& file, QSize size)
{
    // An empty path, or a size with a zero or negative side, gives a null image.
    if (file.isEmpty() || size.isEmpty())
        return {};
    if (file.endsWith(QLatin1String(".svg"))) {
        // SVGs are drawn at the target size itself, so no raster scaling happens. An unreadable
        // SVG gives a null image.
        QSvgRenderer renderer(file);
        if (!renderer.isValid())
            return {};
        // The image starts fully transparent, so whatever the drawing leaves untouched stays
        // clear. The image always has exactly `size`, with the drawing keeping its aspect ratio
        // inside it.
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        renderer.render(&painter);
        return image;
    }
    QImageReader reader(file);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Shrinking to less than half, smooth scaling works on premultiplied pixels. Converted here,
    // in place, rather than in the copy the scaling would make of the whole image: for the
    // theme's 512-pixel icons a fresh megabyte, whose first writes cost more than decoding the
    // file. The pixels come out the same.
    const QSize fitted = image.size().scaled(size, Qt::KeepAspectRatio);
    // Example: a 512 by 512 icon fitted into 24 by 24 gives 48 < 512 on both sides and is
    // converted. A 40 by 40 icon gives 48 < 40, which is false, so it is scaled as read. Images
    // without alpha are never converted.
    if (image.hasAlphaChannel() && fitted.width() * 2 < image.width()
        && fitted.height() * 2 < image.height())
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    // Unlike the SVG branch, this returns the fitted size and not necessarily `size`: a 100 by 50
    // image asked for at 24 by 24 comes back as 24 by 12.
    return image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage render(const QString& symbol, QSize size, const QColor& color)
{
    // The larger side is the pixel size asked of the icon theme, so a 16 by 24 request looks for a
    // 24-pixel icon.
    QImage image = renderFile(iconFile(symbol, std::max(size.width(), size.height())), size);
    if (image.isNull())
        return {};
    // Brings both raster and SVG results to one alpha-carrying format before the painter
    // composites on it.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // SourceIn keeps each pixel's alpha and replaces its colour with `color`, so only the icon's
    // shape survives. A half-transparent edge pixel becomes `color` at half its alpha.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

} // namespace ambrel::SymbolIcons
