/*
 * Maps each look to its stored text and picker title through tables indexed by the enum value, and
 * turns a stored setting back into a look, falling back to colorful.
 */
#include "app/model/shell/AppearanceStyle.h"

#include "app/model/text/DisplayText.h"

#include <QMetaType>

namespace ambrel {

namespace {

constexpr std::array<AppearanceStyle, 2> styles {
    AppearanceStyle::colorful, AppearanceStyle::minimal};

struct StyleTexts {
    std::string_view rawValue;
    const char* title;
};

// Indexed by Value, so the rows must stay in the enum's declaration order: row 0 colorful, row 1
// minimal.
constexpr std::array<StyleTexts, 2> styleTexts {{
    {"colorful", "Colorful"},
    {"minimal", "Minimal"},
}};

} // namespace

std::string_view AppearanceStyle::rawValue() const
{
    return styleTexts[value_].rawValue;
}

QString AppearanceStyle::rawText() const
{
    const std::string_view raw = rawValue();
    return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
}

std::optional<AppearanceStyle> AppearanceStyle::fromRawValue(std::string_view raw)
{
    for (AppearanceStyle style : styles) {
        if (style.rawValue() == raw)
            return style;
    }
    return std::nullopt;
}

AppearanceStyle AppearanceStyle::fromSetting(const QVariant& stored)
{
    // Only a text can name a style; a number or a list that happens to convert does not.
    if (stored.typeId() != QMetaType::QString && stored.typeId() != QMetaType::QByteArray)
        return colorful;
    // A stored "Minimal" fails the exact match and reads as colorful, as does an empty text.
    return fromRawValue(stored.toString().toStdString()).value_or(colorful);
}

QString AppearanceStyle::title() const
{
    return localized(styleTexts[value_].title);
}

std::span<const AppearanceStyle> AppearanceStyle::allCases()
{
    return styles;
}

} // namespace ambrel
