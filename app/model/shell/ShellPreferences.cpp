#include "app/model/shell/ShellPreferences.h"

#include "app/model/AppSettings.h"

#include <QVariantMap>

namespace ambrel {

namespace {

const QString styleKey = QString::fromLatin1(
    AppearanceStyle::settingsKey.data(), qsizetype(AppearanceStyle::settingsKey.size()));

QString rawText(AppearanceStyle style)
{
    const auto raw = style.rawValue();
    return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
}

} // namespace

ShellPreferences::ShellPreferences(std::shared_ptr<AppSettings> settings, QObject* parent)
    : QObject(parent)
    , settings_(std::move(settings))
{
    style_ = AppearanceStyle::fromSetting(settings_->value(styleKey));
    const QString extraKey = QString::fromLatin1(menuBarExtraKey);
    showsMenuBarExtra_ = !settings_->value(extraKey).isValid() || settings_->boolean(extraKey);
}

void ShellPreferences::setAppearanceStyle(AppearanceStyle style)
{
    if (style == style_)
        return;
    style_ = style;
    settings_->setValue(styleKey, rawText(style));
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
    return rawText(style_);
}

void ShellPreferences::setAppearanceStyleRaw(const QString& raw)
{
    setAppearanceStyle(AppearanceStyle::fromSetting(raw));
}

QVariantList ShellPreferences::appearanceStyles()
{
    QVariantList styles;
    for (AppearanceStyle style : AppearanceStyle::allCases())
        styles << QVariantMap {{"value", rawText(style)}, {"title", style.title()}};
    return styles;
}

} // namespace ambrel
