/*
 * Tests the shared Theme singleton: reading the appearance from command-line arguments, forcing
 * light or dark and the application palette that follows, the tint table, the minimal style, fonts
 * by text style, and screenshots of tint swatches drawn through ScreenHarness. Every slot uses the
 * same Theme::instance, so cleanup puts the look back to "system" after each test function and
 * data row, keeping one test's appearance or style out of the next. The swatches rows set
 * appearance and style before the QML is loaded, and the QML reads Theme through the Ambrel
 * import.
 */
#include "app/views/Theme.h"
#include "app/views/tests/ScreenHarness.h"

#include <QGuiApplication>
#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

// The palette of each appearance, the 13 tints and the minimal look, and how screens draw them.
class ThemeTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function and every data row, not once for the whole test case.
    void cleanup() { resetLook(QStringLiteral("system")); }

    void appearanceFromArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("appearance");
        // The flag's value is matched in any case; a value that is unknown or absent falls back to
        // "system".
        QTest::newRow("none") << QStringList {"ambrel"} << "system";
        QTest::newRow("dark") << QStringList {"ambrel", "-AmbrelAppearance", "dark"} << "dark";
        QTest::newRow("any case") << QStringList {"ambrel", "-AmbrelAppearance", "Light"}
                                  << "light";
        QTest::newRow("unknown value")
            << QStringList {"ambrel", "-AmbrelAppearance", "sepia"} << "system";
        QTest::newRow("no value") << QStringList {"ambrel", "-AmbrelAppearance"} << "system";
    }
    void appearanceFromArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, appearance);
        QCOMPARE(Theme::appearanceFromArguments(arguments), appearance);
    }

    // A forced appearance is also the application's palette, so the controls agree.
    void forcedAppearanceSetsTheApplicationPalette()
    {
        Theme* theme = Theme::instance();
        QSignalSpy changed(theme, &Theme::changed);
        theme->setAppearance(QStringLiteral("dark"));
        QVERIFY(theme->dark());
        QVERIFY(changed.count() >= 1);
        // Lightness below 128 means a dark window colour, and primary text above 200 means light
        // text on it.
        QVERIFY(QGuiApplication::palette().color(QPalette::Window).lightness() < 128);
        QVERIFY(theme->primary().lightness() > 200);
        theme->setAppearance(QStringLiteral("light"));
        QVERIFY(!theme->dark());
        QVERIFY(QGuiApplication::palette().color(QPalette::Window).lightness() > 200);
        // An unrecognised appearance leaves the theme on "system" rather than on the light set
        // just before.
        theme->setAppearance(QStringLiteral("nonsense"));
        QCOMPARE(theme->appearance(), QStringLiteral("system"));
    }

    void tints()
    {
        Theme* theme = Theme::instance();
        QCOMPARE(Theme::tintNames().size(), 13);
        theme->setAppearance(QStringLiteral("light"));
        QSet<QRgb> light;
        for (const QString& name : Theme::tintNames())
            light << theme->tint(name).rgb();
        // A set of RGB values with 13 elements proves that no two tints share a colour.
        QCOMPARE(light.size(), 13); // thirteen different colours
        theme->setAppearance(QStringLiteral("dark"));
        for (const QString& name : Theme::tintNames())
            QVERIFY2(!light.contains(theme->tint(name).rgb()), qPrintable(name));
        QCOMPARE(theme->tint(QStringLiteral("secondary")), theme->secondary());
        QCOMPARE(theme->tint(QStringLiteral("accent")), theme->accent());
        // An unknown tint name falls back to the secondary colour.
        QCOMPARE(theme->tint(QStringLiteral("no such tint")), theme->secondary());
    }

    // Under the minimal look every tint is the same grey; secondary text stays as it was.
    void minimalLookIsGrey()
    {
        Theme* theme = Theme::instance();
        theme->setStyle(QStringLiteral("minimal"));
        QVERIFY(theme->minimal());
        QCOMPARE(theme->style(), QStringLiteral("minimal"));
        const QColor grey = theme->tint(QStringLiteral("gray"));
        // Gray is compared with itself too; "accent" is added so it must also turn grey.
        for (const QString& name : Theme::tintNames() + QStringList {"accent"})
            QCOMPARE(theme->tint(name), grey);
        QCOMPARE(theme->tint(QStringLiteral("secondary")), theme->secondary());
        // The style name is matched exactly, so "Minimal" is not recognised and the look is
        // colourful.
        theme->setStyle(QStringLiteral("Minimal")); // not a stored value: colourful
        QVERIFY(!theme->minimal());
    }

    void fontsFollowTheTextStyles()
    {
        Theme* theme = Theme::instance();
        QVERIFY(theme->font(QStringLiteral("largeTitle")).pointSizeF()
            > theme->font(QStringLiteral("body")).pointSizeF());
        QVERIFY(theme->font(QStringLiteral("caption")).pointSizeF()
            < theme->font(QStringLiteral("body")).pointSizeF());
        QCOMPARE(theme->font(QStringLiteral("headline")).weight(), QFont::DemiBold);
        // The second argument overrides the weight the text style gives.
        QCOMPARE(theme->font(QStringLiteral("callout"), QFont::Bold).weight(), QFont::Bold);
    }

    // What the tint swatches look like, light and dark, colourful and minimal.
    void swatches_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<QString>("style");
        QTest::newRow("light") << "light"
                               << "colorful";
        QTest::newRow("dark") << "dark"
                              << "colorful";
        QTest::newRow("dark-minimal") << "dark"
                                      << "minimal";
    }
    void swatches()
    {
        QFETCH(QString, appearance);
        QFETCH(QString, style);
        Theme::instance()->setAppearance(appearance);
        Theme::instance()->setStyle(style);
        // 13 swatches 28 wide with 6 between them take 13 × 28 + 12 × 6 = 436 pixels; starting at
        // x 10 they end at 446, inside the 460-pixel width.
        ScreenHarness screen({460, 120});
        QVERIFY(screen.loadQml(R"(
            import QtQuick
            import QtQuick.Controls
            import Ambrel
            Rectangle {
                color: Theme.background
                Row {
                    x: 10; y: 10; spacing: 6
                    Repeater {
                        model: ["red", "orange", "yellow", "green", "mint", "teal", "cyan",
                                "blue", "indigo", "purple", "pink", "brown", "gray"]
                        Rectangle {
                            width: 28; height: 44; radius: 6
                            color: Theme.withOpacity(Theme.tint(modelData), 0.15)
                            SymbolIcon { anchors.centerIn: parent; width: 18; height: 18
                                         symbol: "photo"; color: Theme.tint(modelData) }
                        }
                    }
                }
                Button { objectName: "button"; x: 10; y: 66; text: "Fusion button" }
                Text { x: 150; y: 72; text: "Secondary text"; color: Theme.secondary
                       font: Theme.font("callout") }
            }
        )"));
        // The controls take the theme's palette.
        auto* palette = screen.find("button")->property("palette").value<QObject*>();
        QVERIFY(palette);
        // The button colour is dark exactly when the appearance is dark, for the minimal row as
        // well.
        QCOMPARE(palette->property("button").value<QColor>().lightness() < 128,
            appearance == QLatin1String("dark"));
        // The screenshot is named after the data tag, for example "swatches-dark-minimal", and
        // must give a non-empty result.
        QVERIFY(!screen.screenshot("swatches-" + QString(QTest::currentDataTag())).isEmpty());
    }
};

QTEST_MAIN(ThemeTest)
#include "ThemeTest.moc"
