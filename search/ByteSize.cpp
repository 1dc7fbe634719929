#include "search/ByteSize.h"

#include <array>
#include <string_view>

namespace ambrel {

namespace {

struct Unit {
    std::string_view name;
    int exponent; // the unit is 10^exponent bytes
    int fractionDigits;
};

constexpr std::array<Unit, 7> units {{
    {"bytes", 0, 0},
    {"KB", 3, 0},
    {"MB", 6, 1},
    {"GB", 9, 2},
    {"TB", 12, 2},
    {"PB", 15, 2},
    {"EB", 18, 2},
}};

std::uint64_t powerOfTen(int exponent)
{
    std::uint64_t value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

} // namespace

std::string ByteSize::format(std::int64_t bytes)
{
    if (bytes == 0)
        return "Zero KB";
    // The magnitude in unsigned arithmetic, so the most negative count has one too.
    const std::uint64_t magnitude
        = bytes < 0 ? 0 - static_cast<std::uint64_t>(bytes) : static_cast<std::uint64_t>(bytes);
    const std::string sign = bytes < 0 ? "-" : "";
    if (magnitude == 1)
        return sign + "1 byte";
    for (std::size_t u = 0; u < units.size(); ++u) {
        const Unit& unit = units[u];
        const std::uint64_t step = powerOfTen(unit.exponent - unit.fractionDigits);
        const std::uint64_t scale = powerOfTen(unit.fractionDigits);
        // Rounded to the unit's fraction digits, half away from zero; no overflow, as step is
        // at most 10^16 and the magnitude at most 2^63.
        const std::uint64_t rounded = magnitude / step + (magnitude % step * 2 >= step ? 1 : 0);
        if (rounded >= 1000 * scale && u + 1 < units.size())
            continue;
        std::string text = sign + std::to_string(rounded / scale);
        std::string fraction;
        if (unit.fractionDigits > 0) {
            fraction = std::to_string(rounded % scale);
            fraction.insert(
                0, static_cast<std::size_t>(unit.fractionDigits) - fraction.size(), '0');
        }
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
        if (!fraction.empty())
            text += "." + fraction;
        text += ' ';
        text += unit.name;
        return text;
    }
    return sign; // not reached: the largest unit always answers
}

} // namespace ambrel
