#pragma once

// ShellPreferences: the user settings the application shell edits — the look
// ("appearanceStyle": colourful or minimal) and whether the tray icon lists the recent downloads
// ("showsMenuBarExtra", on unless turned off). The settings window and the View menu's Minimal
// Look write the same settings through the one object the application holds, so every view
// shows the new state at once. Writes are stored at once; nothing waits for a window to close.

#include "app/model/shell/AppearanceStyle.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace ambrel {

class AppSettings;

class ShellPreferences : public QObject {
    Q_OBJECT
    // The raw value of the style ("colorful", "minimal"); anything else written reads colourful.
    Q_PROPERTY(QString appearanceStyle READ appearanceStyleRaw WRITE setAppearanceStyleRaw NOTIFY
            appearanceStyleChanged)
    Q_PROPERTY(bool minimalLook READ minimalLook NOTIFY appearanceStyleChanged)
    Q_PROPERTY(bool showsMenuBarExtra READ showsMenuBarExtra WRITE setShowsMenuBarExtra NOTIFY
            showsMenuBarExtraChanged)
    // The styles in picker order.
    Q_PROPERTY(QList<ambrel::AppearanceStyle> appearanceStyles READ appearanceStyles CONSTANT)

public:
    static constexpr const char* menuBarExtraKey = "showsMenuBarExtra";

    // Reads both settings once; later writes go through this object.
    explicit ShellPreferences(std::shared_ptr<AppSettings> settings, QObject* parent = nullptr);

    AppearanceStyle appearanceStyle() const { return style_; }
    void setAppearanceStyle(AppearanceStyle style);
    bool minimalLook() const { return style_.isMinimal(); }
    // Minimal when colourful, colourful when minimal.
    Q_INVOKABLE void toggleMinimalLook();

    // An absent setting reads as on.
    bool showsMenuBarExtra() const { return showsMenuBarExtra_; }
    void setShowsMenuBarExtra(bool shows);

    QString appearanceStyleRaw() const;
    void setAppearanceStyleRaw(const QString& raw);
    static QList<AppearanceStyle> appearanceStyles();

signals:
    void appearanceStyleChanged();
    void showsMenuBarExtraChanged();

private:
    std::shared_ptr<AppSettings> settings_;
    AppearanceStyle style_;
    bool showsMenuBarExtra_ = true;
};

} // namespace ambrel
