/*
 * A QML item that shows a file's thumbnail. Changing the url, modifiedAt or side calls reload.
 * reload builds a view identity and, when it differs from the last one, cancels the earlier ticket
 * and asks the loader, first from memory and otherwise asynchronously with show as the callback.
 * show stores the image and sets imageChanged_. updatePaintNode then makes a new texture only when
 * that flag is set or the circular cut no longer fits, and draws the picture fitted, filled or cut
 * to a circle. Loading waits for componentComplete, so the initial properties lead to one request.
 */
#include "app/views/ThumbnailImage.h"

#include "app/model/text/ThumbnailKey.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

namespace ambrel {

namespace {

// One loader for every item: the one given to setLoader, otherwise the shared one.
ThumbnailLoader* chosenLoader = nullptr;

ThumbnailLoader& loader()
{
    return chosenLoader ? *chosenLoader : ThumbnailLoader::shared();
}

// The middle of the picture in the box's shape, inside the circle (or ellipse) that fits it;
// transparent around it.
QImage circleCut(const QImage& image, const QSizeF& box)
{
    const QSizeF picture = image.size();
    // For example, a 100×50 box on a 400×400 picture gives 400×200, so the source starts at (0,
    // 100).
    const QSizeF shown = box.scaled(picture, Qt::KeepAspectRatio);
    const QRect source = QRectF(
        QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2),
        shown)
                             .toRect();
    if (source.isEmpty())
        return {};
    QImage cut(source.size(), QImage::Format_ARGB32_Premultiplied);
    cut.fill(Qt::transparent);
    QPainter painter(&cut);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(QPointF(0, 0), QSizeF(source.size())));
    painter.setClipPath(circle);
    painter.drawImage(QPoint(0, 0), image, source);
    return cut;
}

} // namespace

ThumbnailImage::ThumbnailImage(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

ThumbnailImage::~ThumbnailImage()
{
    ticket_.cancel();
}

void ThumbnailImage::setLoader(ThumbnailLoader* loader)
{
    chosenLoader = loader;
}

std::string ThumbnailImage::pathOf(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    // The path is percent-decoded to raw bytes rather than through a QString, so a file name's
    // bytes reach the loader unchanged.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

void ThumbnailImage::setUrl(const QUrl& url)
{
    if (url == url_)
        return;
    url_ = url;
    emit fileChanged();
    reload();
}

void ThumbnailImage::setModifiedAt(double modifiedAt)
{
    if (modifiedAt == modifiedAt_)
        return;
    modifiedAt_ = modifiedAt;
    emit fileChanged();
    reload();
}

void ThumbnailImage::setContentType(const QString& contentType)
{
    if (contentType == contentType_)
        return;
    contentType_ = contentType;
    // No reload here: the view identity does not include the content type.
    emit fileChanged();
}

void ThumbnailImage::setSide(double side)
{
    if (side == side_)
        return;
    side_ = side;
    emit sideChanged();
    reload();
}

void ThumbnailImage::setFill(bool fill)
{
    if (fill == fill_)
        return;
    fill_ = fill;
    emit fillChanged();
    update();
}

void ThumbnailImage::setCircular(bool circular)
{
    if (circular == circular_)
        return;
    circular_ = circular;
    // The texture must be cut anew, or the old circle or full picture would stay.
    imageChanged_ = true;
    emit circularChanged();
    update();
}

void ThumbnailImage::componentComplete()
{
    QQuickItem::componentComplete();
    reload();
}

void ThumbnailImage::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    update();
}

void ThumbnailImage::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // Shown in a window of another scale than asked for: ask again at the window's.
    if (change == ItemSceneChange && value.window && windowScale() != scale_) {
        // Clearing the identity makes reload ask again even though path, time and side are
        // unchanged.
        identity_.clear();
        reload();
    }
}

double ThumbnailImage::windowScale() const
{
    return window() ? window()->effectiveDevicePixelRatio() : 1.0;
}

void ThumbnailImage::reload()
{
    // Before completion, the properties are still being set one by one; componentComplete loads
    // once.
    if (!isComponentComplete())
        return;
    const std::string path = pathOf(url_);
    const std::string identity = ThumbnailKey::viewIdentity(path, modifiedAt_, side_);
    if (identity == identity_)
        return;
    identity_ = identity;
    scale_ = windowScale();
    ticket_.cancel();
    // The negated test also rejects a NaN side.
    if (path.empty() || !(side_ > 0)) {
        show({});
        return;
    }
    ThumbnailLoader::File file {path, modifiedAt_, std::nullopt};
    if (!contentType_.isEmpty())
        file.contentType = contentType_.toStdString();
    // Already in memory: shown at once. A remembered failure goes through the loader, which
    // answers it from memory too.
    if (auto cached = loader().cached(file, side_); cached && !cached->isNull()) {
        show(*cached);
        return;
    }
    // Passing this as the context ties the callback to the item; the ticket is also cancelled on
    // every reload and in the destructor.
    ticket_ = loader().request(file, side_, scale_, this, [this](QImage image) { show(image); });
}

void ThumbnailImage::show(const QImage& image)
{
    const bool had = hasImage();
    // A null image replacing a null one changes nothing, so no repaint is asked for.
    if (image.isNull() && image_.isNull())
        return;
    image_ = image;
    imageChanged_ = true;
    update();
    if (had != hasImage())
        emit hasImageChanged();
}

QSGNode* ThumbnailImage::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGImageNode*>(old);
    // Returning null after deleting the node removes the picture from the scene.
    if (image_.isNull() || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        // The node owns its texture, so each setTexture frees the previous one.
        node->setOwnsTexture(true);
        imageChanged_ = true;
    }
    const QSizeF box = size();
    if (circular_) {
        // Cut anew when the picture or the box changes.
        if (imageChanged_ || box != circleBox_) {
            const QImage cut = circleCut(image_, box);
            if (cut.isNull()) {
                delete node;
                return nullptr;
            }
            node->setTexture(window()->createTextureFromImage(cut));
            circleBox_ = box;
            imageChanged_ = false;
        }
        node->setFiltering(QSGTexture::Linear);
        node->setSourceRect(QRectF(QPointF(0, 0), node->texture()->textureSize()));
        node->setRect(QRectF(QPointF(0, 0), box));
        return node;
    }
    // A non-empty circleBox_ means the texture still holds a circle cut, so leaving the circular
    // mode makes the full-picture texture again.
    if (imageChanged_ || !circleBox_.isEmpty()) {
        node->setTexture(window()->createTextureFromImage(image_));
        imageChanged_ = false;
        circleBox_ = {};
    }
    node->setFiltering(QSGTexture::Linear);
    const QSizeF picture = image_.size();
    if (fill_) {
        // Cropped to the box's shape around the middle.
        const QSizeF shown = box.scaled(picture, Qt::KeepAspectRatio);
        node->setSourceRect(QRectF(
            QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2),
            shown));
        node->setRect(QRectF(QPointF(0, 0), box));
    } else {
        // For example, a 300×150 picture in a 100×100 box is drawn at 100×50, starting at y = 25.
        const QSizeF shown = picture.scaled(box, Qt::KeepAspectRatio);
        node->setSourceRect(QRectF(QPointF(0, 0), picture));
        node->setRect(
            QRectF(QPointF((box.width() - shown.width()) / 2, (box.height() - shown.height()) / 2),
                shown));
    }
    return node;
}

} // namespace ambrel
