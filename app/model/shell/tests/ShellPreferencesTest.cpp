/*
 * Qt Test cases for ShellPreferences, which reads the appearance style and the menu-bar extra flag
 * from a shared AppSettings and writes changes back to it. Reading is lenient: a missing, unknown
 * or wrongly typed style reads as "colorful", and a text "false", as an INI file stores it, counts
 * as false. Writes go to the same settings object, so the test reads them back through it, and
 * each change signal fires only when the value really changes. The list of styles is read through
 * viewValue, the way the picker reads it.
 */
#include <QtTest>

#include "app/model/AppSettings.h"
#include "app/model/shell/ShellPreferences.h"
#include "app/model/tests/ViewValue.h"

using namespace ambrel;
using namespace ambrel::test;

// The look and the tray list as read from the stored settings (leniently) and written back.
class ShellPreferencesTest : public QObject {
    Q_OBJECT

private slots:
    void readsStoredSettings_data()
    {
        QTest::addColumn<QVariant>("style");
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<QString>("readStyle");
        QTest::addColumn<bool>("readExtra");
        // With nothing stored the style is "colorful" and the menu-bar extra is on.
        QTest::newRow("nothing stored") << QVariant() << QVariant() << "colorful" << true;
        QTest::newRow("minimal, tray off")
            << QVariant("minimal") << QVariant(false) << "minimal" << false;
        QTest::newRow("tray on") << QVariant("colorful") << QVariant(true) << "colorful" << true;
        QTest::newRow("texts as INI stores them")
            << QVariant("minimal") << QVariant("false") << "minimal" << false;
        // Style names are matched case-sensitively, so "Minimal" falls back to "colorful", and so
        // does a style stored as a number.
        QTest::newRow("unknown style")
            << QVariant("Minimal") << QVariant("true") << "colorful" << true;
        QTest::newRow("style of another type") << QVariant(3) << QVariant(1) << "colorful" << true;
    }

    void readsStoredSettings()
    {
        QFETCH(QVariant, style);
        QFETCH(QVariant, extra);
        QFETCH(QString, readStyle);
        QFETCH(bool, readExtra);
        auto store = std::make_unique<MemorySettingsStore>();
        // Only valid variants are stored, so the "nothing stored" row leaves both keys absent.
        if (style.isValid())
            store->setValue("appearanceStyle", style);
        if (extra.isValid())
            store->setValue("showsMenuBarExtra", extra);
        // The settings are held through a shared pointer, which lets a test keep its own handle
        // and read back what the preferences write.
        ShellPreferences preferences(
            std::make_shared<AppSettings>(QStringList {}, std::move(store)));
        QCOMPARE(preferences.appearanceStyleRaw(), readStyle);
        // minimalLook() is true exactly when the style reads as "minimal".
        QCOMPARE(preferences.minimalLook(), readStyle == "minimal");
        QCOMPARE(preferences.showsMenuBarExtra(), readExtra);
    }

    void writesOnEveryChangeAndTellsOnce()
    {
        auto settings = std::make_shared<AppSettings>(
            QStringList {}, std::make_unique<MemorySettingsStore>());
        ShellPreferences preferences(settings);
        QSignalSpy style(&preferences, &ShellPreferences::appearanceStyleChanged);
        QSignalSpy extra(&preferences, &ShellPreferences::showsMenuBarExtraChanged);

        preferences.setAppearanceStyleRaw("minimal");
        // Setting the same value a second time emits no second signal.
        preferences.setAppearanceStyleRaw("minimal");
        QCOMPARE(settings->value("appearanceStyle").toString(), "minimal");
        QCOMPARE(style.count(), 1);
        // An unknown name is written back as "colorful"; together with the change to minimal and
        // the toggle this makes three signals.
        preferences.setAppearanceStyleRaw("nonsense"); // reads as colourful
        QCOMPARE(settings->value("appearanceStyle").toString(), "colorful");
        preferences.toggleMinimalLook();
        QCOMPARE(settings->value("appearanceStyle").toString(), "minimal");
        QCOMPARE(style.count(), 3);

        // The extra flag is already on by default, so setting it to true writes nothing and the
        // key stays invalid.
        preferences.setShowsMenuBarExtra(true); // already on: nothing written
        QVERIFY(!settings->value("showsMenuBarExtra").isValid());
        preferences.setShowsMenuBarExtra(false);
        QCOMPARE(settings->value("showsMenuBarExtra"), QVariant(false));
        // The one real change, turning the flag off, writes false and emits one signal.
        QCOMPARE(extra.count(), 1);
    }

    void picksStylesInOrder()
    {
        QStringList styles;
        // As the picker reads them.
        for (const AppearanceStyle style : ShellPreferences::appearanceStyles()) {
            const QVariant shown = QVariant::fromValue(style);
            styles << viewValue(shown, "value").toString() + " "
                    + viewValue(shown, "title").toString();
        }
        QCOMPARE(styles, (QStringList {"colorful Colorful", "minimal Minimal"}));
    }
};

QTEST_GUILESS_MAIN(ShellPreferencesTest)
#include "ShellPreferencesTest.moc"
