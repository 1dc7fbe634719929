#pragma once

// AppearanceStyle: the application's two looks. The colourful look tints shelves, tiles, chips
// and cards with their colours; the minimal look draws them in black, white and grey. Both
// follow the system's light and dark mode. The choice is stored under the setting
// "appearanceStyle" as its raw value and read back leniently: anything else is colourful.
// The settings picker reads each style as a value: `modelData.value` (the raw value) and
// `modelData.title`.

#include <QObject>
#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ambrel {

class AppearanceStyle {
    Q_GADGET
    Q_PROPERTY(QString value READ rawText CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    // Declaration order is the order of allCases() and of the settings picker.
    enum Value : std::uint8_t { colorful, minimal };

    constexpr AppearanceStyle() = default;
    constexpr AppearanceStyle(Value value)
        : value_(value)
    {
    }
    constexpr operator Value() const { return value_; }
    constexpr Value value() const { return value_; }

    // The setting that holds the choice.
    static constexpr std::string_view settingsKey = "appearanceStyle";

    // The stored form, the case name ("minimal"); also the style's identity.
    std::string_view rawValue() const;
    QString rawText() const;
    // Exact, case-sensitive match; anything else gives nothing.
    static std::optional<AppearanceStyle> fromRawValue(std::string_view raw);
    // The stored setting as a style: an absent value, a value of another type or a text that
    // is no raw value ("Minimal") reads as colorful.
    static AppearanceStyle fromSetting(const QVariant& stored);

    // Localized title for the settings picker: "Colorful", "Minimal".
    QString title() const;
    // True exactly for the minimal look: the flag every view reads to draw in grey.
    bool isMinimal() const { return value_ == minimal; }

    static std::span<const AppearanceStyle> allCases();

private:
    Value value_ = colorful;
};

} // namespace ambrel

template<> struct std::hash<ambrel::AppearanceStyle> {
    std::size_t operator()(ambrel::AppearanceStyle style) const noexcept
    {
        return std::hash<int> {}(style.value());
    }
};
