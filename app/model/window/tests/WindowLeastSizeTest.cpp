// The main window's least height on screens of several sizes and scale factors: what its parts
// want where the screen has room, and never more than fits below the frame's title bar.

#include "app/model/window/WindowLeastSize.h"

#include <QTest>

using namespace ambrel;

class WindowLeastSizeTest : public QObject {
    Q_OBJECT

private slots:
    void fitsTheScreen_data()
    {
        QTest::addColumn<int>("screenHeight"); // device pixels
        QTest::addColumn<int>("panel"); // device pixels the desktop's panels keep
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("least");

        // The parts' wish: the detail area's 360 points, the 48-point toolbar and a menu bar.
        QTest::newRow("1366×768 at 1×") << 768 << 0 << 1.0 << wanted;
        QTest::newRow("1366×768 at 1× with a panel") << 768 << 32 << 1.0 << wanted;
        QTest::newRow("1366×768 at 1.5× has room") << 768 << 0 << 1.5 << wanted;
        QTest::newRow("1366×768 at 2×") << 768 << 0 << 2.0 << 384 - 48;
        QTest::newRow("1366×768 at 2× with a panel") << 768 << 48 << 2.0 << 360 - 48;
        QTest::newRow("1920×1080 at 2×") << 1080 << 0 << 2.0 << wanted;
        QTest::newRow("1280×800 at 2×") << 800 << 0 << 2.0 << 400 - 48;
        QTest::newRow("3840×2160 at 2×") << 2160 << 0 << 2.0 << wanted;
        QTest::newRow("800×600 at 1×") << 600 << 0 << 1.0 << wanted;
        QTest::newRow("a screen smaller than the frame") << 40 << 0 << 1.0 << 0;
    }
    void fitsTheScreen()
    {
        QFETCH(int, screenHeight);
        QFETCH(int, panel);
        QFETCH(double, scale);
        QFETCH(int, least);
        const int available = int((screenHeight - panel) / scale);
        const int height = leastWindowHeight(wanted, available);
        QCOMPARE(height, least);
        QVERIFY(height <= wanted);
        if (available >= windowFrameAllowance.top() + windowFrameAllowance.bottom()) {
            QVERIFY(
                height + windowFrameAllowance.top() + windowFrameAllowance.bottom() <= available);
        }
    }

    void anUnknownScreenKeepsTheWish() { QCOMPARE(leastWindowHeight(wanted, 0), wanted); }

private:
    static constexpr int wanted = 360 + 48 + 36;
};

QTEST_GUILESS_MAIN(WindowLeastSizeTest)
#include "WindowLeastSizeTest.moc"
