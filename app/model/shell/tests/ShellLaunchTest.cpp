/*
 * Qt Test cases for the launch helpers in ShellLaunch. LaunchKeys::read takes the appearance and
 * menu-bar preview keys from an AppSettings, which merges launch arguments with a settings store.
 * activationFor decides from a second launch's arguments what it asks of the first,
 * closingMainWindowQuits decides from two flags whether closing the main window quits, and
 * indexDatabasePath picks the database file.
 */
#include <QtTest>

#include "app/model/AppSettings.h"
#include "app/model/shell/ShellLaunch.h"

using namespace ambrel;

// Launch keys from arguments and stored settings, what a second launch asks of the first, and
// when closing the main window quits.
class ShellLaunchTest : public QObject {
    Q_OBJECT

private slots:
    void readsLaunchKeys_data()
    {
        // Arguments take the form "-Key value"; appearance is compared as an empty string when no
        // value was read.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("appearance"); // "" for none
        QTest::addColumn<bool>("preview");
        QTest::newRow("none") << QStringList {} << "" << false;
        QTest::newRow("dark") << QStringList {"-AmbrelAppearance", "dark"} << "dark" << false;
        QTest::newRow("light") << QStringList {"-AmbrelAppearance", "light"} << "light" << false;
        // The appearance value is matched case-sensitively, so "Dark" is ignored.
        QTest::newRow("capital D is not dark")
            << QStringList {"-AmbrelAppearance", "Dark"} << "" << false;
        // Preview is on only for "YES"; "NO" or a missing value leaves it off.
        QTest::newRow("preview") << QStringList {"-AmbrelPreviewMenuBar", "YES"} << "" << true;
        QTest::newRow("preview off") << QStringList {"-AmbrelPreviewMenuBar", "NO"} << "" << false;
        QTest::newRow("key without value") << QStringList {"-AmbrelPreviewMenuBar"} << "" << false;
    }

    void readsLaunchKeys()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, appearance);
        QFETCH(bool, preview);
        // The store is empty, so only the arguments can supply keys.
        const AppSettings settings(arguments, std::make_unique<MemorySettingsStore>());
        const LaunchKeys keys = LaunchKeys::read(settings);
        QCOMPARE(keys.appearance.value_or(QString()), appearance);
        QCOMPARE(keys.previewMenuBar, preview);
    }

    void storedKeysCountAsLaunchKeys()
    {
        auto store = std::make_unique<MemorySettingsStore>();
        store->setValue("AmbrelAppearance", "dark");
        store->setValue("AmbrelPreviewMenuBar", "YES");
        // The argument "light" wins over the stored "dark", while the stored preview key still
        // counts because no argument gives it.
        const AppSettings settings({"-AmbrelAppearance", "light"}, std::move(store));
        const LaunchKeys keys = LaunchKeys::read(settings);
        QCOMPARE(keys.appearance, std::optional<QString>("light"));
        QVERIFY(keys.previewMenuBar);
    }

    void secondLaunchAsksTheFirst_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("toggles");
        QTest::newRow("plain") << QStringList {} << false;
        QTest::newRow("launch keys") << QStringList {"-AmbrelRoots", "/tmp"} << false;
        // The toggle flag is found anywhere among the arguments but only when spelled exactly;
        // launch keys alone ask for nothing.
        QTest::newRow("toggle") << QStringList {"--toggle-quick-search"} << true;
        QTest::newRow("toggle among others")
            << QStringList {"-AmbrelSkipOnboarding", "YES", "--toggle-quick-search"} << true;
        QTest::newRow("misspelt") << QStringList {"--toggle-quicksearch"} << false;
    }

    void secondLaunchAsksTheFirst()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, toggles);
        QCOMPARE(activationFor(arguments) == Activation::toggleQuickSearch, toggles);
    }

    void closingQuitsOnlyWithoutAWayBack()
    {
        // Closing quits only when both flags are false; either flag alone keeps the application
        // running.
        QVERIFY(closingMainWindowQuits(false, false));
        QVERIFY(!closingMainWindowQuits(true, false));
        QVERIFY(!closingMainWindowQuits(false, true));
        QVERIFY(!closingMainWindowQuits(true, true));
    }

    void databaseFromTheOverrideElseTheDefault()
    {
        // No settings store is given here; the database override is returned unchanged, and
        // without it the path ends in "/Ambrel/index.sqlite".
        const AppSettings given({"-AmbrelDatabase", "/tmp/x.sqlite"}, nullptr);
        QCOMPARE(indexDatabasePath(given), std::string("/tmp/x.sqlite"));
        const AppSettings none({}, nullptr);
        QVERIFY(indexDatabasePath(none).ends_with("/Ambrel/index.sqlite"));
    }
};

QTEST_GUILESS_MAIN(ShellLaunchTest)
#include "ShellLaunchTest.moc"
