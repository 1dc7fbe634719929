/*
 * Checks how ThumbnailView draws real picture files by loading a small QML scene into a
 * ScreenHarness, waiting for the view's hasImage property, then sampling pixels of a screenshot.
 * writePicture writes the file on disk and viewQml builds the scene around it, so the view sits at
 * (20,20) in a 200×160 screen over a #f0f0f0 background. Each test covers one case: filling,
 * fitting, circular cropping, a file that cannot be read, a file rewritten in place, and a
 * thumbnail already held in memory.
 */
#include "app/views/ThumbnailImage.h"
#include "app/views/tests/ScreenHarness.h"

#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

namespace {

// Writes a picture of one flat colour, so any pixel inside the drawn area must equal `color`
// exactly. QImage::save picks the format from the file's suffix.
QString writePicture(const QTemporaryDir& dir, const QString& name, QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

// Fills in the view's file URL, the modification time with three decimals, and `extra` QML lines.
// Callers sample pixels relative to the 136×109 frame this places at (20,20).
QByteArray viewQml(const QString& path, double modifiedAt, const QString& extra = {})
{
    return QStringLiteral(R"(
        import QtQuick
        import Ambrel
        Rectangle {
            color: "#f0f0f0"
            ThumbnailView {
                objectName: "view"
                x: 20; y: 20; width: 136; height: 109
                url: "%1"; modifiedAt: %2; contentType: "image/png"; category: "images"
                %3
            }
        }
    )")
        .arg(QUrl::fromLocalFile(path).toString())
        .arg(modifiedAt, 0, 'f', 3)
        .arg(extra)
        .toUtf8();
}

} // namespace

// ThumbnailView on real files: the icon first, then the picture; fill and fit; failures keep
// the icon; a file changed in place shows its new picture.
class ThumbnailViewTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this slot once, before the first test.
    void initTestCase() { ThumbnailImage::setLoader(nullptr); }

    void photoFillsItsFrame()
    {
        QTemporaryDir dir;
        const QString path = writePicture(dir, "photo.png", {400, 200}, QColor(200, 40, 40));
        ScreenHarness screen({200, 160});
        QVERIFY(screen.loadQml(viewQml(path, 1000)));
        auto* view = screen.find("view");
        // The picture loads asynchronously, so this polls for up to 30 s instead of checking once.
        QTRY_VERIFY_WITH_TIMEOUT(view->property("hasImage").toBool(), 30000);
        QVERIFY(!screen.find("thumbnailIcon")->isVisible());
        const QImage shot(screen.screenshot("photo-fills"));
        // Filled: the frame's corners are the photo's colour.
        QCOMPARE(shot.pixelColor(22, 22), QColor(200, 40, 40));
        // The frame covers x 20..155 and y 20..128, so (154,127) is one pixel inside its
        // bottom-right corner. A 2:1 picture that fills a frame of about 1.25:1 is cropped at the
        // sides, leaving the corners covered.
        QCOMPARE(shot.pixelColor(20 + 134, 20 + 107), QColor(200, 40, 40));
    }

    void screenshotFitsWithAMargin()
    {
        QTemporaryDir dir;
        const QString path = writePicture(dir, "Screenshot.png", {400, 200}, QColor(40, 40, 200));
        ScreenHarness screen({200, 160});
        QVERIFY(screen.loadQml(viewQml(path, 1000, "isScreenshot: true")));
        auto* view = screen.find("view");
        QTRY_VERIFY_WITH_TIMEOUT(view->property("hasImage").toBool(), 30000);
        const QImage shot(screen.screenshot("screenshot-fits"));
        // Fitted inside an 8 % margin: the corner stays the background, the middle is blue.
        QCOMPARE(shot.pixelColor(22, 22), QColor(0xf0, 0xf0, 0xf0));
        // (88,74) is close to the frame's centre, at 136/2 and about 109/2. A fitted 2:1 picture
        // leaves bands above and below it but still covers the centre.
        QCOMPARE(shot.pixelColor(20 + 68, 20 + 54), QColor(40, 40, 200));
    }

    // Circular: the middle of the picture inside the circle of its square, the corners left
    // to what lies beneath.
    void circularCutsTheCorners()
    {
        QTemporaryDir dir;
        const QString path = writePicture(dir, "photo.png", {400, 200}, QColor(40, 160, 40));
        ScreenHarness screen({200, 160});
        QVERIFY(screen.loadQml(QStringLiteral(R"(
            import QtQuick
            import Ambrel
            Rectangle {
                color: "#f0f0f0"
                ThumbnailView {
                    objectName: "view"
                    x: 20; y: 20; width: 100; height: 100
                    url: "%1"; modifiedAt: 1000; contentType: "image/png"; category: "images"
                    fill: true; circular: true
                }
            }
        )")
                                   .arg(QUrl::fromLocalFile(path).toString())
                                   .toUtf8()));
        auto* view = screen.find("view");
        QTRY_VERIFY_WITH_TIMEOUT(view->property("hasImage").toBool(), 30000);
        const QImage shot(screen.screenshot("circular"));
        // The circle has its centre at (70,70) and a radius of 50. (70,22) lies 48 px from the
        // centre, inside the circle. (23,23) and (116,116) each lie about 66 px away, outside it.
        QCOMPARE(shot.pixelColor(20 + 50, 20 + 50), QColor(40, 160, 40));
        QCOMPARE(shot.pixelColor(20 + 50, 20 + 2), QColor(40, 160, 40));
        QCOMPARE(shot.pixelColor(20 + 3, 20 + 3), QColor(0xf0, 0xf0, 0xf0));
        QCOMPARE(shot.pixelColor(20 + 96, 20 + 96), QColor(0xf0, 0xf0, 0xf0));
        // Square again once it is no longer circular.
        view->setProperty("circular", false);
        // Redrawing is asynchronous, so this polls until the former corner point shows the
        // picture's colour.
        QTRY_COMPARE_WITH_TIMEOUT(
            QImage(screen.screenshot("circular-off")).pixelColor(20 + 3, 20 + 3),
            QColor(40, 160, 40), 10000);
    }

    // A file no thumbnail can be made of keeps its icon.
    void failureKeepsTheIcon()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("broken.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file keeps its .png name and the scene still claims image/png, so only the content
        // can make the load fail.
        file.write("not a picture at all");
        file.close();
        ScreenHarness screen({200, 160});
        QVERIFY(screen.loadQml(viewQml(path, 1000)));
        auto* view = screen.find("view");
        auto* icon = screen.find("thumbnailIcon");
        QVERIFY(icon->isVisible());
        // Gives the load time to run and fail; without the wait, hasImage would be false only
        // because loading had not yet finished.
        QTest::qWait(500);
        QVERIFY(!view->property("hasImage").toBool());
        QVERIFY(icon->isVisible());
        const QImage shot(screen.screenshot("icon-placeholder"));
        // Something is drawn where the icon is.
        bool drawn = false;
        // Scans the row at y=75, across the middle of the frame. Any pixel that differs from the
        // background counts as the icon being drawn.
        for (int x = 50; x < 130 && !drawn; ++x)
            drawn = shot.pixelColor(x, 75) != QColor(0xf0, 0xf0, 0xf0);
        QVERIFY(drawn);
    }

    // Rewritten in place: same path and size, new modification time, new picture.
    void fileChangedInPlaceShowsItsNewPicture()
    {
        QTemporaryDir dir;
        const QString path = writePicture(dir, "photo.png", {300, 300}, QColor(200, 40, 40));
        ScreenHarness screen({200, 160});
        QVERIFY(screen.loadQml(viewQml(path, 1000)));
        auto* view = screen.find("view");
        QTRY_VERIFY_WITH_TIMEOUT(view->property("hasImage").toBool(), 30000);
        // The new file has the same path and pixel size. Only modifiedAt, moved from 1000 to 2000,
        // tells the view the file is new.
        writePicture(dir, "photo.png", {300, 300}, QColor(40, 160, 40));
        view->setProperty("modifiedAt", 2000.0);
        QTRY_COMPARE_WITH_TIMEOUT(QImage(screen.screenshot("changed-in-place")).pixelColor(88, 74),
            QColor(40, 160, 40), 30000);
    }

    // A thumbnail already in memory is there the moment the view is made: no icon frame.
    void cachedThumbnailShowsAtOnce()
    {
        QTemporaryDir dir;
        const QString path = writePicture(dir, "photo.png", {300, 300}, QColor(200, 40, 40));
        ScreenHarness screen({200, 160});
        QVERIFY(screen.loadQml(viewQml(path, 1000)));
        QTRY_VERIFY_WITH_TIMEOUT(screen.find("view")->property("hasImage").toBool(), 30000);

        // The second scene is built on the same engine as the first. hasImage is checked
        // immediately, with no polling, so it must already be true when create() returns.
        QQmlComponent component(screen.engine());
        component.setData(viewQml(path, 1000), QUrl(QStringLiteral("qrc:/screen-test/Second.qml")));
        // The unique_ptr owns the created root object and deletes it when the test ends.
        std::unique_ptr<QObject> second(component.create());
        QVERIFY(second);
        auto* view = second->findChild<QQuickItem*>(QStringLiteral("view"));
        QVERIFY(view);
        QVERIFY(view->property("hasImage").toBool());
    }
};

QTEST_MAIN(ThumbnailViewTest)
#include "ThumbnailViewTest.moc"
