/*
 * Turns the machine's battery, thermal and power-profile state into a run, throttle or pause
 * decision for background work. SystemReadings asks UPower and the power-profiles service on the
 * system D-Bus when enabled, and reads the battery from sysfs below a configurable root when
 * UPower gives no answer. Thermal state always comes from sysfs trip points. `decide` ranks the
 * conditions without touching the system. `current` gathers all three readings afresh on each call
 * and passes them to `decide`.
 */
#include "index/platform/BackgroundWorkPolicy.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <vector>

namespace ambrel {
namespace {

// Returns the first line with trailing spaces, carriage returns and newlines trimmed. An
// unopenable or empty file gives nullopt, because getline fails when it extracts nothing.
std::optional<std::string> readLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '\r'))
        line.pop_back();
    return line;
}

// The whole trimmed line must parse as a decimal number. Leftover text such as "42 C", or a value
// too large for long long, gives nullopt; "45000" gives 45000.
std::optional<long long> readNumber(const std::filesystem::path& file)
{
    const auto line = readLine(file);
    if (!line)
        return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(line->data(), line->data() + line->size(), value);
    if (error != std::errc() || end != line->data() + line->size())
        return std::nullopt;
    return value;
}

// A missing or unreadable folder gives an empty list, and an error while iterating keeps what was
// already collected. Sorting by path makes the order of zones and batteries repeatable.
std::vector<std::filesystem::path> sortedEntries(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Each property read can block the caller this long, and fromUPower makes several reads per
// device.
constexpr auto dbusTimeout = 500; // ms: the policy is asked before every batch

class SystemReadings final : public BackgroundWorkPolicy::Readings {
public:
    SystemReadings(std::string sysfs, bool useDBus)
        : sysfs_(std::move(sysfs))
        , useDBus_(useDBus)
    {
    }

    // UPower decides whenever it answers OnBattery; only then is sysfs skipped for both the flag
    // and the level.
    BackgroundWorkPolicy::BatteryState batteryState() override
    {
        if (useDBus_) {
            if (auto state = fromUPower())
                return *state;
        }
        return fromSysfs();
    }

    // The hottest zone decides: at or above a critical trip point critical, a hot one serious, a
    // passive one fair. Active trip points only start fans.
    BackgroundWorkPolicy::ThermalState thermalState() override
    {
        using Thermal = BackgroundWorkPolicy::ThermalState;
        Thermal worst = Thermal::nominal;
        for (const auto& zone : sortedEntries(sysfs_ / "class/thermal")) {
            // rfind at position 0 is a prefix test, so entries not named thermal_zone… (such as
            // cooling devices) are skipped.
            if (zone.filename().string().rfind("thermal_zone", 0) != 0)
                continue;
            const auto temperature = readNumber(zone / "temp");
            if (!temperature)
                continue;
            // Trip points are numbered from 0; the first missing type file ends the zone's list,
            // and 64 caps the search.
            for (int trip = 0; trip < 64; ++trip) {
                const auto type = readLine(zone / ("trip_point_" + std::to_string(trip) + "_type"));
                if (!type)
                    break;
                const auto limit
                    = readNumber(zone / ("trip_point_" + std::to_string(trip) + "_temp"));
                // A trip counts only when its limit is positive and the zone is at or above it,
                // both in the same sysfs units. For example, temp 95000 against a "hot" trip at
                // 90000 gives serious.
                if (!limit || *limit <= 0 || *temperature < *limit)
                    continue;
                Thermal reached = Thermal::nominal;
                if (*type == "critical")
                    reached = Thermal::critical;
                else if (*type == "hot")
                    reached = Thermal::serious;
                else if (*type == "passive")
                    reached = Thermal::fair;
                // std::max relies on the enum order nominal < fair < serious < critical, so the
                // worst trip across all zones wins. Active and unknown trip types leave it
                // nominal.
                worst = std::max(worst, reached);
            }
        }
        return worst;
    }

    bool lowPowerMode() override
    {
        if (!useDBus_)
            return false;
        // The two services are tried in order; the first that answers decides, and if neither
        // answers Low Power Mode counts as off.
        static const std::pair<const char*, const char*> services[] = {
            {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles"},
            {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles"},
        };
        for (const auto& [service, path] : services) {
            const auto value = property(service, path, service, "ActiveProfile");
            if (value.isValid())
                return value.toString() == QStringLiteral("power-saver");
        }
        return false;
    }

private:
    // Calls org.freedesktop.DBus.Properties.Get and blocks up to dbusTimeout. A disconnected bus,
    // an error reply or a timeout gives an invalid QVariant, which callers treat as no answer.
    static QVariant property(
        const QString& service, const QString& path, const QString& interface, const QString& name)
    {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected())
            return {};
        QDBusMessage call = QDBusMessage::createMethodCall(service, path,
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << interface << name;
        const QDBusReply<QDBusVariant> reply = bus.call(call, QDBus::Block, dbusTimeout);
        if (!reply.isValid())
            return {};
        return reply.value().variant();
    }

    static std::optional<BackgroundWorkPolicy::BatteryState> fromUPower()
    {
        const QString service = QStringLiteral("org.freedesktop.UPower");
        const QVariant onBattery = property(service, QStringLiteral("/org/freedesktop/UPower"),
            service, QStringLiteral("OnBattery"));
        // No OnBattery answer is taken as UPower being absent, so batteryState falls back to
        // sysfs.
        if (!onBattery.isValid())
            return std::nullopt;
        BackgroundWorkPolicy::BatteryState state;
        state.onBattery = onBattery.toBool();
        QDBusConnection bus = QDBusConnection::systemBus();
        QDBusMessage call = QDBusMessage::createMethodCall(service,
            QStringLiteral("/org/freedesktop/UPower"), service, QStringLiteral("EnumerateDevices"));
        const QDBusReply<QList<QDBusObjectPath>> devices
            = bus.call(call, QDBus::Block, dbusTimeout);
        // If the device list cannot be had, the OnBattery answer stands but the level stays empty.
        if (!devices.isValid())
            return state;
        const QString deviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
        // A device whose Type read fails reads as 0 and is skipped. Each qualifying battery
        // overwrites the level, so the last one listed decides. The ratio is not clamped: Energy
        // 45 over EnergyFull 50 gives 0.9.
        for (const auto& device : devices.value()) {
            // Type 2 is a battery; PowerSupply tells it powers this machine (not a mouse).
            if (property(service, device.path(), deviceInterface, QStringLiteral("Type")).toUInt()
                    != 2
                || !property(service, device.path(), deviceInterface, QStringLiteral("PowerSupply"))
                        .toBool())
                continue;
            const double now
                = property(service, device.path(), deviceInterface, QStringLiteral("Energy"))
                      .toDouble();
            const double full
                = property(service, device.path(), deviceInterface, QStringLiteral("EnergyFull"))
                      .toDouble();
            if (full > 0)
                state.level = now / full;
        }
        return state;
    }

    // Batteries discharging mean battery power; the level is that of the last battery (by name)
    // reporting a current and a positive full energy or charge.
    BackgroundWorkPolicy::BatteryState fromSysfs() const
    {
        BackgroundWorkPolicy::BatteryState state;
        for (const auto& supply : sortedEntries(sysfs_ / "class/power_supply")) {
            // A missing type file compares unequal to "Battery", so that entry is skipped; a
            // missing scope file counts as a system battery.
            if (readLine(supply / "type") != "Battery")
                continue;
            if (readLine(supply / "scope") == "Device")
                continue; // a peripheral's battery
            // One discharging battery is enough to set onBattery, and no other battery clears it.
            if (readLine(supply / "status") == "Discharging")
                state.onBattery = true;
            // energy_* is preferred over charge_*. The first unit with both files readable is used
            // even when full is zero, which leaves the level unset. For example, energy_now
            // 30000000 over energy_full 60000000 gives 0.5.
            for (const char* unit : {"energy", "charge"}) {
                const auto now = readNumber(supply / (std::string(unit) + "_now"));
                const auto full = readNumber(supply / (std::string(unit) + "_full"));
                if (now && full) {
                    if (*full > 0)
                        state.level = double(*now) / double(*full);
                    break;
                }
            }
        }
        return state;
    }

    std::filesystem::path sysfs_;
    bool useDBus_;
};

} // namespace

std::unique_ptr<BackgroundWorkPolicy::Readings> BackgroundWorkPolicy::systemReadings(
    const std::string& sysfs, bool useDBus)
{
    return std::make_unique<SystemReadings>(sysfs, useDBus);
}

BackgroundWorkPolicy::Decision BackgroundWorkPolicy::decide(
    ThermalState thermal, bool lowPowerMode, bool onBattery, std::optional<double> level)
{
    if (lowPowerMode)
        return Decision::pause;
    if (thermal == ThermalState::serious || thermal == ThermalState::critical)
        return Decision::pause;
    if (onBattery && level && *level < lowBatteryThreshold)
        return Decision::pause;
    if (onBattery)
        return Decision::throttle;
    if (thermal == ThermalState::fair)
        return Decision::throttle;
    return Decision::run;
}

BackgroundWorkPolicy::Decision BackgroundWorkPolicy::current(Readings& readings)
{
    const BatteryState battery = readings.batteryState();
    const ThermalState thermal = readings.thermalState();
    const bool lowPower = readings.lowPowerMode();
    return decide(thermal, lowPower, battery.onBattery, battery.level);
}

BackgroundWorkPolicy::Decision BackgroundWorkPolicy::current()
{
    // thread_local gives each calling thread its own SystemReadings on "/sys" with D-Bus on. It is
    // made on that thread's first call and destroyed when the thread exits, so no instance is
    // shared between threads.
    thread_local const auto readings = systemReadings();
    return current(*readings);
}

} // namespace ambrel
