/*
 * Keeps the shell's look and tray-icon flag in memory and writes each change straight back to
 * AppSettings before emitting the matching signal. Both values are loaded once in the constructor.
 * Each setter returns early on an unchanged value, so no write and no signal happen then. The
 * raw-text setter and the toggle both go through setAppearanceStyle, so all style changes share
 * one store-and-notify path.
 */
#include "app/model/shell/ShellPreferences.h"

#include "app/model/AppSettings.h"

namespace ambrel {

namespace {

// Built once from the style key's view, passing the length explicitly because the view's data need
// not end in a null.
const QString styleKey = QString::fromLatin1(
    AppearanceStyle::settingsKey.data(), qsizetype(AppearanceStyle::settingsKey.size()));

} // namespace

ShellPreferences::ShellPreferences(std::shared_ptr<AppSettings> settings, QObject* parent)
    : QObject(parent)
    , settings_(std::move(settings))
{
    style_ = AppearanceStyle::fromSetting(settings_->value(styleKey));
    const QString extraKey = QString::fromLatin1(menuBarExtraKey);
    // An invalid value means the key was never stored, so the flag reads true; only a stored value
    // lets the boolean decide.
    showsMenuBarExtra_ = !settings_->value(extraKey).isValid() || settings_->boolean(extraKey);
}

void ShellPreferences::setAppearanceStyle(AppearanceStyle style)
{
    if (style == style_)
        return;
    style_ = style;
    settings_->setValue(styleKey, style.rawText());
    emit appearanceStyleChanged();
}

void ShellPreferences::toggleMinimalLook()
{
    setAppearanceStyle(style_.isMinimal() ? AppearanceStyle::colorful : AppearanceStyle::minimal);
}

void ShellPreferences::setShowsMenuBarExtra(bool shows)
{
    if (shows == showsMenuBarExtra_)
        return;
    showsMenuBarExtra_ = shows;
    settings_->setValue(QString::fromLatin1(menuBarExtraKey), shows);
    emit showsMenuBarExtraChanged();
}

QString ShellPreferences::appearanceStyleRaw() const
{
    return style_.rawText();
}

void ShellPreferences::setAppearanceStyleRaw(const QString& raw)
{
    setAppearanceStyle(AppearanceStyle::fromSetting(raw));
}

QList<AppearanceStyle> ShellPreferences::appearanceStyles()
{
    const auto styles = AppearanceStyle::allCases();
    return {styles.begin(), styles.end()};
}

} // namespace ambrel
