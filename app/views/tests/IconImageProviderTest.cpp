#include "app/views/IconImageProvider.h"
#include "app/views/IconTheme.h"
#include "app/views/SymbolIcons.h"

#include <QImageReader>
#include <QtTest>

using namespace ambrel;

namespace {

// The largest difference of any channel between two images of the same size, compared as
// premultiplied pixels (as they are drawn).
int largestDifference(const QImage& one, const QImage& other)
{
    const QImage a = one.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = other.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest
                = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

} // namespace

// The file icons screens ask for by a file's icon names, drawn from the desktop's icon theme.
class IconImageProviderTest : public QObject {
    Q_OBJECT

private slots:
    void sharedIconsAreDrawnOnce_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QString>("name");
        QTest::newRow("two kinds of document on a card")
            << QStringLiteral("application-pdf,x-office-document,application-x-generic")
            << QStringLiteral("application-epub+zip,x-office-document,application-x-generic")
            << QSize(92, 66) << QStringLiteral("x-office-document");
        QTest::newRow("two kinds of archive in a list")
            << QStringLiteral("application-zip,package-x-generic,application-x-generic")
            << QStringLiteral("application-x-compressed-tar,package-x-generic") << QSize(18, 18)
            << QStringLiteral("package-x-generic");
        QTest::newRow("the same type asked again, at twice the pixels")
            << QStringLiteral("video-mp4,video-x-generic,application-x-generic")
            << QStringLiteral("video-mp4,video-x-generic,application-x-generic") << QSize(184, 132)
            << QStringLiteral("video-x-generic");
    }
    // Types that end in the same theme file share one drawing of it at a size, whichever
    // engine's provider asks: decoding the theme's large icons is most of a screen's icon
    // work. The drawing is the file's own, fitted into the size asked.
    void sharedIconsAreDrawnOnce()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QSize, asked);
        QFETCH(QString, name);
        const QString file = IconTheme::find(name, std::max(asked.width(), asked.height()));
        QVERIFY2(!file.isEmpty(), qPrintable(name));
        FileIconImageProvider one;
        FileIconImageProvider other;
        QSize size;
        const QImage drawn = one.requestImage(first, &size, asked);
        QCOMPARE(size, asked);
        const QImage again = other.requestImage(second, &size, asked);
        QCOMPARE(again.cacheKey(), drawn.cacheKey());

        const QImage expected = SymbolIcons::renderFile(file, asked);
        QCOMPARE(drawn.size(), expected.size());
        QCOMPARE(drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied),
            expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    void iconsLookAsTheirFilesScaled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("asked");
        for (const int scale : {1, 2}) {
            const QString times = QStringLiteral(" at %1x").arg(scale);
            QTest::newRow(qPrintable(QStringLiteral("list row") + times))
                << QStringLiteral("text-x-generic") << QSize(18, 18) * scale;
            QTest::newRow(qPrintable(QStringLiteral("grid cell") + times))
                << QStringLiteral("audio-x-generic") << QSize(64, 64) * scale;
            QTest::newRow(qPrintable(QStringLiteral("wide card") + times))
                << QStringLiteral("image-x-generic") << QSize(92, 66) * scale;
        }
    }
    // An icon looks as its theme file scaled smoothly into the asked size, keeping its shape,
    // at one and two device pixels to the point.
    void iconsLookAsTheirFilesScaled()
    {
        QFETCH(QString, name);
        QFETCH(QSize, asked);
        const QString file = IconTheme::find(name, std::max(asked.width(), asked.height()));
        QVERIFY2(!file.isEmpty(), qPrintable(name));
        const QImage expected = QImageReader(file).read().scaled(
            asked, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        FileIconImageProvider provider;
        QSize size;
        const QImage drawn = provider.requestImage(name, &size, asked);
        QCOMPARE(drawn.size(), expected.size());
        QVERIFY(largestDifference(drawn, expected) <= 1);
    }

    // Each size is drawn from the file at that size, never one size scaled from another's
    // drawing; names no theme has give a transparent image of the asked size.
    void eachSizeIsDrawnForItself()
    {
        FileIconImageProvider provider;
        const QString id = QStringLiteral("text-markdown,text-x-generic,application-x-generic");
        QSize size;
        const QImage small = provider.requestImage(id, &size, {24, 24});
        const QImage large = provider.requestImage(id, &size, {96, 96});
        QCOMPARE(small.size(), QSize(24, 24));
        QCOMPARE(large.size(), QSize(96, 96));
        QVERIFY(small.cacheKey() != large.cacheKey());
        QCOMPARE(small.convertToFormat(QImage::Format_ARGB32_Premultiplied),
            SymbolIcons::renderFile(IconTheme::find(QStringLiteral("text-x-generic"), 24), {24, 24})
                .convertToFormat(QImage::Format_ARGB32_Premultiplied));

        const QImage none = provider.requestImage(QStringLiteral("no-such-icon"), &size, {40, 30});
        QCOMPARE(size, QSize(40, 30));
        QCOMPARE(none.size(), QSize(40, 30));
        QCOMPARE(none.pixelColor(20, 15).alpha(), 0);
    }
};

QTEST_MAIN(IconImageProviderTest)
#include "IconImageProviderTest.moc"
