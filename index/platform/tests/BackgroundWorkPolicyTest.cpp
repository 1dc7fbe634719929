/*
 * Checks BackgroundWorkPolicy's run, throttle or pause decision from explicit inputs, then checks
 * the readings that systemReadings takes from a fake sysfs tree in a temporary folder. Each
 * decisionTable row goes through decide and also through current with FixedReadings, so both paths
 * must agree. The sysfs tests write their files with put.
 */
#include "index/platform/BackgroundWorkPolicy.h"

#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>

using namespace ambrel;
using Decision = BackgroundWorkPolicy::Decision;
using Thermal = BackgroundWorkPolicy::ThermalState;

// Registering these types lets the QTest data columns and QFETCH carry them.
Q_DECLARE_METATYPE(ambrel::BackgroundWorkPolicy::Decision)
Q_DECLARE_METATYPE(ambrel::BackgroundWorkPolicy::ThermalState)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Writes value plus a newline under root, creating the parent folders; the temporary stream closes
// the file at the end of the statement.
void put(const QTemporaryDir& root, const std::string& file, const std::string& value)
{
    const std::filesystem::path path = root.path().toStdString() + "/" + file;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << value << "\n";
}

// Readings with set answers, so current can be checked without touching the system.
struct FixedReadings final : BackgroundWorkPolicy::Readings {
    BackgroundWorkPolicy::BatteryState battery;
    Thermal thermal = Thermal::nominal;
    bool lowPower = false;
    BackgroundWorkPolicy::BatteryState batteryState() override { return battery; }
    Thermal thermalState() override { return thermal; }
    bool lowPowerMode() override { return lowPower; }
};

} // namespace

class BackgroundWorkPolicyTest : public QObject {
    Q_OBJECT

private slots:
    void decisionTable_data()
    {
        QTest::addColumn<Thermal>("thermal");
        QTest::addColumn<bool>("lowPower");
        QTest::addColumn<bool>("onBattery");
        QTest::addColumn<std::optional<double>>("level");
        QTest::addColumn<Decision>("decision");
        const std::optional<double> none;
        QTest::newRow("low power mode")
            << Thermal::nominal << true << false << none << Decision::pause;
        QTest::newRow("serious") << Thermal::serious << false << false << none << Decision::pause;
        QTest::newRow("critical") << Thermal::critical << false << false << none << Decision::pause;
        // These rows fix the battery threshold at 0.3: 0.29 pauses, exactly 0.3 throttles, and a
        // battery that reports no level throttles rather than pauses.
        QTest::newRow("battery 0.29")
            << Thermal::nominal << false << true << std::optional(0.29) << Decision::pause;
        QTest::newRow("battery 0.3")
            << Thermal::nominal << false << true << std::optional(0.3) << Decision::throttle;
        QTest::newRow("battery, no level")
            << Thermal::nominal << false << true << none << Decision::throttle;
        QTest::newRow("battery, fair, 0.8")
            << Thermal::fair << false << true << std::optional(0.8) << Decision::throttle;
        QTest::newRow("mains, fair")
            << Thermal::fair << false << false << none << Decision::throttle;
        // On mains even a level of 0.1 runs, because the level counts only on battery.
        QTest::newRow("mains, nominal")
            << Thermal::nominal << false << false << std::optional(0.1) << Decision::run;
        // Low power mode pauses even on mains with only a fair thermal state.
        QTest::newRow("low power beats mains")
            << Thermal::fair << true << false << none << Decision::pause;
    }
    void decisionTable()
    {
        QFETCH(Thermal, thermal);
        QFETCH(bool, lowPower);
        QFETCH(bool, onBattery);
        QFETCH(std::optional<double>, level);
        QFETCH(Decision, decision);
        QCOMPARE(BackgroundWorkPolicy::decide(thermal, lowPower, onBattery, level), decision);
        FixedReadings readings;
        readings.battery = {onBattery, level};
        readings.thermal = thermal;
        readings.lowPower = lowPower;
        QCOMPARE(BackgroundWorkPolicy::current(readings), decision);
    }

    // Without D-Bus the batteries in sysfs tell; the last one with a usable capacity gives the
    // level.
    void sysfsBatteries()
    {
        QTemporaryDir root;
        // An empty tree reads as mains with no level.
        auto readings = BackgroundWorkPolicy::systemReadings(root.path().toStdString(), false);
        QCOMPARE(readings->batteryState().onBattery, false);
        QCOMPARE(readings->batteryState().level, std::optional<double>());

        put(root, "class/power_supply/AC/type", "Mains");
        put(root, "class/power_supply/AC/online", "0");
        put(root, "class/power_supply/BAT0/type", "Battery");
        put(root, "class/power_supply/BAT0/status", "Discharging");
        put(root, "class/power_supply/BAT0/energy_now", "90");
        put(root, "class/power_supply/BAT0/energy_full", "100");
        put(root, "class/power_supply/BAT1/type", "Battery");
        put(root, "class/power_supply/BAT1/status", "Discharging");
        put(root, "class/power_supply/BAT1/charge_now", "20");
        put(root, "class/power_supply/BAT1/charge_full", "100");
        put(root, "class/power_supply/BAT2/type", "Battery");
        put(root, "class/power_supply/BAT2/energy_now", "5");
        put(root, "class/power_supply/BAT2/energy_full", "0"); // ignored
        put(root, "class/power_supply/hidpp_battery_0/type", "Battery");
        put(root, "class/power_supply/hidpp_battery_0/scope", "Device"); // a mouse
        put(root, "class/power_supply/hidpp_battery_0/energy_now", "1");
        put(root, "class/power_supply/hidpp_battery_0/energy_full", "100");
        const auto state = readings->batteryState();
        QVERIFY(state.onBattery);
        // BAT0 holds 90 of 100 and BAT1 holds 20 of 100, so the expected 0.2 is BAT1's. BAT2's
        // zero full capacity and the device-scoped mouse must not set the level.
        QCOMPARE(state.level, std::optional<double>(0.2));
        // 0.2 is below the 0.3 threshold fixed by the table, so work pauses.
        QCOMPARE(BackgroundWorkPolicy::current(*readings), Decision::pause);

        put(root, "class/power_supply/BAT0/status", "Charging");
        put(root, "class/power_supply/BAT1/status", "Full");
        // Charging and Full both end the discharge, so the machine no longer counts as on battery,
        // even though the AC supply still reads offline.
        QVERIFY(!readings->batteryState().onBattery);
    }

    void thermalTripPoints_data()
    {
        QTest::addColumn<int>("temperature");
        QTest::addColumn<Thermal>("state");
        // Zone0's trips are 70000 active, 80000 passive, 95000 hot and 100000 critical. Only
        // passive and above raise the state, so 72000 stays nominal.
        QTest::newRow("below passive") << 60000 << Thermal::nominal;
        QTest::newRow("active trip only") << 72000 << Thermal::nominal;
        QTest::newRow("passive") << 85000 << Thermal::fair;
        QTest::newRow("hot") << 96000 << Thermal::serious;
        QTest::newRow("critical") << 105000 << Thermal::critical;
    }
    void thermalTripPoints()
    {
        QFETCH(int, temperature);
        QFETCH(Thermal, state);
        QTemporaryDir root;
        put(root, "class/thermal/thermal_zone0/temp", std::to_string(temperature));
        put(root, "class/thermal/thermal_zone0/trip_point_0_type", "active");
        put(root, "class/thermal/thermal_zone0/trip_point_0_temp", "70000");
        put(root, "class/thermal/thermal_zone0/trip_point_1_type", "passive");
        put(root, "class/thermal/thermal_zone0/trip_point_1_temp", "80000");
        put(root, "class/thermal/thermal_zone0/trip_point_2_type", "hot");
        put(root, "class/thermal/thermal_zone0/trip_point_2_temp", "95000");
        put(root, "class/thermal/thermal_zone0/trip_point_3_type", "critical");
        put(root, "class/thermal/thermal_zone0/trip_point_3_temp", "100000");
        // A cool second zone does not hide the hot first one.
        put(root, "class/thermal/thermal_zone1/temp", "30000");
        // This 90000 critical trip is below zone0's 96000 reading, so the "hot" row also shows
        // that each zone's trips are compared only with that zone's own temperature.
        put(root, "class/thermal/thermal_zone1/trip_point_0_type", "critical");
        put(root, "class/thermal/thermal_zone1/trip_point_0_temp", "90000");
        // A cooling device beside the zones must not change the result.
        put(root, "class/thermal/cooling_device0/type", "Fan");
        QCOMPARE(
            BackgroundWorkPolicy::systemReadings(root.path().toStdString(), false)->thermalState(),
            state);
    }

    void nothingReadableMeansMains()
    {
        // A root that does not exist gives nominal, no low power mode and mains, so work runs.
        auto readings = BackgroundWorkPolicy::systemReadings("/nonexistent", false);
        QCOMPARE(readings->thermalState(), Thermal::nominal);
        QVERIFY(!readings->lowPowerMode());
        QCOMPARE(BackgroundWorkPolicy::current(*readings), Decision::run);
    }
};

QTEST_GUILESS_MAIN(BackgroundWorkPolicyTest)
#include "BackgroundWorkPolicyTest.moc"
