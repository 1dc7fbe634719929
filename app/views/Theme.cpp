/*
 * Derives the app's colours and fonts from an appearance setting and a minimal-style flag.
 * palette() resolves the appearance to a fixed light or dark palette or to the application's own.
 * Every colour getter reads that palette, fading the text colour for weaker levels or picking
 * named tints from a light/dark table. Appearance and style changes, and application palette
 * events, emit changed(). follow() copies the palette into a Quick window on each such signal.
 */
#include "app/views/Theme.h"

#include "app/model/shell/AppearanceStyle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QQuickWindow>

#include <array>

namespace ambrel {

namespace {

struct Tint {
    const char* name;
    QRgb light;
    QRgb dark;
};

constexpr std::array<Tint, 13> tints {{
    {"red", 0xe5383b, 0xff5a5f},
    {"orange", 0xf28c18, 0xff9f33},
    {"yellow", 0xe0b000, 0xffd426},
    {"green", 0x2fa84f, 0x3dd168},
    {"mint", 0x00b3a6, 0x5fe0d6},
    {"teal", 0x2a9fb8, 0x4ec3dc},
    {"cyan", 0x2f9fe0, 0x62c8ff},
    {"blue", 0x1f6fe5, 0x3b8cff},
    {"indigo", 0x5856c8, 0x7a78ee},
    {"purple", 0x9b4dd6, 0xbd6ef5},
    {"pink", 0xe8386a, 0xff5c86},
    {"brown", 0x9a7b57, 0xb39370},
    {"gray", 0x8a8a8e, 0x98989d},
}};

// Relies on gray being the table's last entry. Minimal style and the "grey" alias both read it.
const Tint& gray()
{
    return tints.back();
}

// Relative to the body size, the scale the text styles are drawn at.
struct TextStyle {
    const char* name;
    double size; // body is 13
    int weight;
};

// Sizes are points for a 13-point body and are rescaled to the application font in font(). Index 5
// is body, the fallback for an unknown style.
constexpr std::array<TextStyle, 11> textStyles {{
    {"largeTitle", 26, QFont::Normal},
    {"title", 22, QFont::Normal},
    {"title2", 17, QFont::Normal},
    {"title3", 15, QFont::Normal},
    {"headline", 13, QFont::DemiBold},
    {"body", 13, QFont::Normal},
    {"callout", 12, QFont::Normal},
    {"subheadline", 11, QFont::Normal},
    {"footnote", 10, QFont::Normal},
    {"caption", 10, QFont::Normal},
    {"caption2", 9.5, QFont::Normal},
}};

QPalette fixedPalette(bool dark)
{
    const QColor window = dark ? QColor(0x26, 0x26, 0x26) : QColor(0xf6, 0xf6, 0xf6);
    const QColor base = dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(0xff, 0xff, 0xff);
    const QColor text = dark ? QColor(0xf2, 0xf2, 0xf2) : QColor(0x1d, 0x1d, 0x1f);
    const QColor button = dark ? QColor(0x33, 0x33, 0x33) : QColor(0xef, 0xef, 0xef);
    const QColor highlight = dark ? QColor(0x3b, 0x8c, 0xff) : QColor(0x1f, 0x6f, 0xe5);
    // The two-colour constructor derives the other roles, Light, Mid and Dark among them, from the
    // button colour. The explicit roles below then override the ones used here.
    QPalette palette(button, window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(
        QPalette::AlternateBase, dark ? QColor(0x2a, 0x2a, 0x2a) : QColor(0xf4, 0xf5, 0xf5));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(
        QPalette::PlaceholderText, dark ? QColor(0x8e, 0x8e, 0x93) : QColor(0x8a, 0x8a, 0x8e));
    palette.setColor(QPalette::Link, highlight);
    // Only the text-bearing roles get a disabled colour. The other roles keep what the constructor
    // gave the Disabled group.
    const QColor disabled = dark ? QColor(0x70, 0x70, 0x70) : QColor(0xa0, 0xa0, 0xa0);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

// Multiplies the alpha instead of replacing it: an opaque colour at 0.5 gets alpha 0.5, while one
// already at alpha 0.5 gets 0.25.
QColor faded(QColor color, double opacity)
{
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

} // namespace

Theme::Theme()
{
    // Without an application object no filter is installed, so application palette changes never
    // emit changed().
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

Theme* Theme::instance()
{
    // Made on the first call and never deleted or parented, so it outlives every engine that holds
    // it.
    static Theme* theme = new Theme;
    return theme;
}

bool Theme::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance()
        && event->type() == QEvent::ApplicationPaletteChange)
        emit changed();
    return QObject::eventFilter(watched, event);
}

void Theme::setAppearance(const QString& appearance)
{
    // Any value other than light or dark, the empty string included, is taken as system.
    const QString value
        = appearance == QLatin1String("light") || appearance == QLatin1String("dark")
        ? appearance
        : QStringLiteral("system");
    // An unchanged value returns early, with no palette change and no changed().
    if (value == appearance_)
        return;
    appearance_ = value;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setPalette(value == QLatin1String("system") ? QPalette() : palette());
    emit changed();
}

QString Theme::style() const
{
    return QString::fromLatin1(
        AppearanceStyle(minimal_ ? AppearanceStyle::minimal : AppearanceStyle::colorful)
            .rawValue());
}

void Theme::setStyle(const QString& style)
{
    // Only the minimal flag of the parsed setting is kept, so style() reports one of two raw
    // values.
    const bool minimal = AppearanceStyle::fromSetting(style).isMinimal();
    if (minimal == minimal_)
        return;
    minimal_ = minimal;
    emit changed();
}

QPalette Theme::palette() const
{
    if (appearance_ == QLatin1String("light"))
        return fixedPalette(false);
    if (appearance_ == QLatin1String("dark"))
        return fixedPalette(true);
    // Without a GUI application there is no application palette, so the light palette is used.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::palette();
    return fixedPalette(false);
}

bool Theme::dark() const
{
    if (appearance_ != QLatin1String("system"))
        return appearance_ == QLatin1String("dark");
    // For system appearance, darkness is read from the window colour: HSL lightness below 128
    // counts as dark. A window grey of 38 in each channel is dark; one of 246 is light.
    return palette().color(QPalette::Window).lightness() < 128;
}

QColor Theme::background() const
{
    return palette().color(QPalette::Window);
}

QColor Theme::contentBackground() const
{
    return palette().color(QPalette::Base);
}

QColor Theme::primary() const
{
    return palette().color(QPalette::WindowText);
}

QColor Theme::secondary() const
{
    return faded(primary(), dark() ? 0.55 : 0.5);
}

QColor Theme::tertiary() const
{
    return faded(primary(), 0.25);
}

QColor Theme::quaternary() const
{
    return faded(primary(), 0.1);
}

QColor Theme::accent() const
{
    return palette().color(QPalette::Highlight);
}

QColor Theme::selectedText() const
{
    return palette().color(QPalette::HighlightedText);
}

QColor Theme::separator() const
{
    return faded(primary(), dark() ? 0.15 : 0.1);
}

QColor Theme::tint(const QString& name) const
{
    // Primary and secondary are resolved before the minimal check, so they keep their colours in
    // minimal style. Every other name, accent and unknown names included, then turns gray.
    if (name == QLatin1String("secondary"))
        return secondary();
    if (name == QLatin1String("primary"))
        return primary();
    const auto pick
        = [this](const Tint& tint) { return QColor::fromRgb(dark() ? tint.dark : tint.light); };
    if (minimal_)
        return pick(gray());
    if (name == QLatin1String("accent"))
        return accent();
    const QByteArray key = name.toLatin1();
    for (const Tint& tint : tints) {
        // Names match exactly and case-sensitively, with "grey" accepted for gray. tint("blue")
        // gives the blue entry's dark value when dark() is true and its light value otherwise. A
        // name in no entry falls through to the secondary colour.
        if (key == tint.name || (key == "grey" && tint.name == gray().name))
            return pick(tint);
    }
    return secondary();
}

QColor Theme::withOpacity(const QColor& color, double opacity) const
{
    return faded(color, opacity);
}

QFont Theme::font(const QString& textStyle, int weight) const
{
    QFont font = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        ? QGuiApplication::font()
        : QFont();
    // A font sized in pixels reports a point size of -1, so 10 points stands as body. With a
    // 13-point application font "title" becomes 22 points; with a 10-point one it becomes 10 × 22
    // / 13 ≈ 16.9.
    const double body = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    const QByteArray key = textStyle.toLatin1();
    const TextStyle* style = &textStyles[5];
    for (const TextStyle& candidate : textStyles) {
        if (key == candidate.name)
            style = &candidate;
    }
    font.setPointSizeF(body * style->size / 13.0);
    // A non-negative weight overrides the style's own; any negative value keeps the style's
    // weight.
    font.setWeight(static_cast<QFont::Weight>(weight >= 0 ? weight : style->weight));
    return font;
}

void Theme::follow(QQuickWindow* window)
{
    if (!window)
        return;
    // The window's palette is a QML object: its colour groups take the roles by name.
    const auto apply = [this, window] {
        // The palette is read by property name, and a window whose palette object is missing is
        // left alone.
        auto* palette = window->property("palette").value<QObject*>();
        if (!palette)
            return;
        const QPalette colors = this->palette();
        const std::array<std::pair<const char*, QPalette::ColorRole>, 16> roles {{
            {"window", QPalette::Window},
            {"windowText", QPalette::WindowText},
            {"base", QPalette::Base},
            {"alternateBase", QPalette::AlternateBase},
            {"text", QPalette::Text},
            {"button", QPalette::Button},
            {"buttonText", QPalette::ButtonText},
            {"highlight", QPalette::Highlight},
            {"highlightedText", QPalette::HighlightedText},
            {"toolTipBase", QPalette::ToolTipBase},
            {"toolTipText", QPalette::ToolTipText},
            {"placeholderText", QPalette::PlaceholderText},
            {"link", QPalette::Link},
            {"light", QPalette::Light},
            {"mid", QPalette::Mid},
            {"dark", QPalette::Dark},
        }};
        const std::array<std::pair<const char*, QPalette::ColorGroup>, 3> groups {{
            {"active", QPalette::Active},
            {"inactive", QPalette::Inactive},
            {"disabled", QPalette::Disabled},
        }};
        // Each of the three colour groups is filled from the matching group of this theme's
        // palette, so disabled text follows the theme too. A group the palette object lacks is
        // skipped.
        for (const auto& [groupName, group] : groups) {
            auto* colorGroup = palette->property(groupName).value<QObject*>();
            if (!colorGroup)
                continue;
            for (const auto& [roleName, role] : roles)
                colorGroup->setProperty(roleName, colors.color(group, role));
        }
    };
    // Applied once now and again on every changed(). The connection has the window as its context,
    // so it ends when the window is destroyed.
    apply();
    connect(this, &Theme::changed, window, apply);
}

const QStringList& Theme::tintNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const Tint& tint : tints)
            list << QString::fromLatin1(tint.name);
        return list;
    }();
    return names;
}

QString Theme::appearanceFromArguments(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("-AmbrelAppearance"));
    // The flag counts only when a value follows it; a missing flag or a flag at the end gives
    // system.
    if (at < 0 || at + 1 >= arguments.size())
        return QStringLiteral("system");
    // Compared case-insensitively: "-AmbrelAppearance", "Dark" gives "dark", and any other word
    // gives "system".
    const QString value = arguments.at(at + 1).toLower();
    return value == QLatin1String("light") || value == QLatin1String("dark")
        ? value
        : QStringLiteral("system");
}

} // namespace ambrel
