#pragma once
// How hard background text extraction may work right now: at full speed, throttled, or not at all,
// from Low Power Mode, the thermal state, and whether the machine runs on a low battery.

#include <memory>
#include <optional>
#include <string>

namespace ambrel {

struct BackgroundWorkPolicy {
    enum class Decision { run, throttle, pause };
    enum class ThermalState { nominal, fair, serious, critical };

    struct BatteryState {
        bool onBattery = false;
        std::optional<double> level; // current / maximum capacity, not clamped
    };

    // The machine's readings. A reading that cannot be had gives its no-information value:
    // mains power with no level, nominal temperature, Low Power Mode off.
    class Readings {
    public:
        virtual ~Readings() = default;
        virtual BatteryState batteryState() = 0;
        virtual ThermalState thermalState() = 0;
        virtual bool lowPowerMode() = 0;
    };

    // UPower over the system bus, or sysfs power_supply when UPower does not answer;
    // power-profiles-daemon's "power-saver" profile; /sys/class/thermal trip points.
    // `sysfs` is the root of /sys (tests point it at a made-up tree).
    static std::unique_ptr<Readings> systemReadings(
        const std::string& sysfs = "/sys", bool useDBus = true);

    static constexpr double lowBatteryThreshold = 0.3;

    static Decision decide(
        ThermalState thermal, bool lowPowerMode, bool onBattery, std::optional<double> level);
    // Reads the battery, the thermal state and Low Power Mode afresh and decides.
    static Decision current(Readings& readings);
    // The same with the system's own readings; callable from any thread.
    static Decision current();
};

} // namespace ambrel
