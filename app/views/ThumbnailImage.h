#pragma once

// ThumbnailImage: the picture part of ThumbnailView (qml/controls/ThumbnailView.qml, which lays
// it over the file's icon). It asks the shared ThumbnailLoader for the file at `side` points and
// the window's scale, and draws the image filling its box (cropped to it) or fitting inside.
//
// A thumbnail already in memory shows at once, without a placeholder frame. The load restarts
// when the file's identity changes: its path, its modification time (so a file changed in place
// gets a new picture) or its side in whole points. The previous picture stays until the new one
// arrives; a load whose item went away or changed identity is dropped. `hasImage` is false
// while there is no picture, so the icon shows.

#include "app/views/ThumbnailLoader.h"

#include <QImage>
#include <QQuickItem>
#include <QUrl>

namespace ambrel {

class ThumbnailImage : public QQuickItem {
    Q_OBJECT

    // The file URL (the list models' url role, which keeps every byte of the path).
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY fileChanged)
    Q_PROPERTY(double modifiedAt READ modifiedAt WRITE setModifiedAt NOTIFY fileChanged)
    Q_PROPERTY(QString contentType READ contentType WRITE setContentType NOTIFY fileChanged)
    Q_PROPERTY(double side READ side WRITE setSide NOTIFY sideChanged)
    Q_PROPERTY(bool fill READ fill WRITE setFill NOTIFY fillChanged)
    // Drawn inside the circle its box holds (the collection folders' sample stacks).
    Q_PROPERTY(bool circular READ circular WRITE setCircular NOTIFY circularChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY hasImageChanged)

public:
    explicit ThumbnailImage(QQuickItem* parent = nullptr);
    ~ThumbnailImage() override;

    QUrl url() const { return url_; }
    void setUrl(const QUrl& url);
    double modifiedAt() const { return modifiedAt_; }
    void setModifiedAt(double modifiedAt);
    QString contentType() const { return contentType_; }
    void setContentType(const QString& contentType);
    double side() const { return side_; }
    void setSide(double side);
    bool fill() const { return fill_; }
    void setFill(bool fill);
    bool circular() const { return circular_; }
    void setCircular(bool circular);
    bool hasImage() const { return !image_.isNull(); }

    // The loader items use; the shared one unless a test sets another. Main thread only.
    static void setLoader(ThumbnailLoader* loader);

    // The raw bytes of a file URL's path.
    static std::string pathOf(const QUrl& url);

signals:
    void fileChanged();
    void sideChanged();
    void fillChanged();
    void circularChanged();
    void hasImageChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    void reload();
    double windowScale() const;
    void show(const QImage& image);

    QUrl url_;
    double modifiedAt_ = 0;
    QString contentType_;
    double side_ = 0;
    bool fill_ = false;
    bool circular_ = false;
    QSizeF circleBox_; // the box the shown circle was cut for; empty while none is shown
    QImage image_;
    bool imageChanged_ = false;
    std::string identity_;
    double scale_ = 1; // the window's pixels per point the picture was asked at
    ThumbnailLoader::Ticket ticket_;
};

} // namespace ambrel
