// Where the quick-search panel appears: on the screen under the pointer, else the primary
// screen, centred across the free area with its centre at 68 % of that area's height from the
// bottom, and kept inside the free area on a small screen.

#include "app/model/quicksearch/QuickSearchPlacement.h"

#include <QTest>

using namespace ambrel;

namespace {

const QSize panel(680, 540);

// Two side by side: a 1920x1080 primary with a 32 px top bar, and a 1280x1024 screen to its
// right, lower by 56 px, with a 48 px bottom panel.
std::vector<ScreenArea> twoScreens()
{
    return {{QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048)},
        {QRect(1920, 56, 1280, 1024), QRect(1920, 56, 1280, 976)}};
}

} // namespace

class QuickSearchPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void origin_data()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<int>("primary"); // -1: none
        QTest::addColumn<bool>("placed");
        QTest::addColumn<QPoint>("origin");

        // Primary: x = 960 - 340; centre y = 32 + 1048 * 0.32 = 367.36, top = 97.36.
        QTest::newRow("pointer on the primary") << QPoint(100, 900) << 0 << true << QPoint(620, 97);
        // Second: x = 1920 + 640 - 340; centre y = 56 + 976 * 0.32 = 368.32, top = 98.32.
        QTest::newRow("pointer on the second")
            << QPoint(3000, 500) << 0 << true << QPoint(2220, 98);
        QTest::newRow("second screen's first pixel")
            << QPoint(1920, 56) << 0 << true << QPoint(2220, 98);
        QTest::newRow("pointer in the gap above the second: primary")
            << QPoint(2500, 10) << 0 << true << QPoint(620, 97);
        QTest::newRow("pointer off every screen, primary is the second")
            << QPoint(-50, -50) << 1 << true << QPoint(2220, 98);
        QTest::newRow("pointer off every screen, no primary")
            << QPoint(-50, -50) << -1 << false << QPoint();
    }

    void origin()
    {
        QFETCH(QPoint, pointer);
        QFETCH(int, primary);
        QFETCH(bool, placed);
        QFETCH(QPoint, origin);
        const auto result = quickSearchPanelOrigin(twoScreens(),
            primary < 0 ? std::nullopt : std::optional<std::size_t>(primary), pointer, panel);
        QCOMPARE(result.has_value(), placed);
        if (placed)
            QCOMPARE(*result, origin);
    }

    // On a small screen the panel stays inside the free area: the 68 % rule alone would put
    // its top, and the search field, above the screen.
    void smallScreensKeepThePanelInside_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("origin");

        // 1024x600 with a 24 px bar: centre y = 24 + 576 * 0.32 = 208.32; top would be -61.68.
        QTest::newRow("netbook") << QRect(0, 24, 1024, 576) << QPoint(172, 24);
        // 800x480: narrower than nothing, shorter than the panel.
        QTest::newRow("shorter than the panel") << QRect(0, 0, 800, 480) << QPoint(60, 0);
        // Narrower than the panel: its left edge at the area's left edge.
        QTest::newRow("narrower than the panel") << QRect(10, 0, 600, 900) << QPoint(10, 18);
        // 1366x768 with a 40 px bottom panel: centre y = 728 * 0.32 = 232.96, top -37.04;
        // bottom fits, so the top is clamped.
        QTest::newRow("laptop") << QRect(0, 0, 1366, 728) << QPoint(343, 0);
        // A tall free area far down the desktop: nothing to clamp.
        QTest::newRow("offset tall") << QRect(0, 2000, 1000, 2000) << QPoint(160, 2370);
    }

    void smallScreensKeepThePanelInside()
    {
        QFETCH(QRect, available);
        QFETCH(QPoint, origin);
        const std::vector<ScreenArea> screens {{available, available}};
        const auto result = quickSearchPanelOrigin(screens, 0, available.center(), panel);
        QVERIFY(result);
        QCOMPARE(*result, origin);
        QVERIFY(result->y() >= available.y());
        QVERIFY(result->x() >= available.x());
    }
};

QTEST_GUILESS_MAIN(QuickSearchPlacementTest)
#include "QuickSearchPlacementTest.moc"
