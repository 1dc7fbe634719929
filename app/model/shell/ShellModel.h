#pragma once

// ShellModel: what the shell's windows read besides the AppModel — the settings the shell
// edits, the index rebuild, the menu commands, the words of the settings window and of the
// welcome sheet, the global hot key (an object of the platform layer, or none) and the update
// settings. One
// instance lives beside the AppModel for the life of the process; QML reaches it as the
// singleton Shell.

#include "app/model/shell/AmbrelCommands.h"
#include "app/model/shell/IndexRebuild.h"
#include "app/model/shell/OnboardingContent.h"
#include "app/model/shell/SettingsContent.h"
#include "app/model/shell/ShellPreferences.h"

#include <QObject>
#include <QPointer>

namespace ambrel {

class AppModel;

class ShellModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(ambrel::ShellPreferences* preferences READ preferences CONSTANT)
    Q_PROPERTY(ambrel::IndexRebuild* rebuild READ rebuild CONSTANT)
    Q_PROPERTY(ambrel::AmbrelCommands* commands READ commands CONSTANT)
    Q_PROPERTY(ambrel::SettingsContent settingsText READ settingsText CONSTANT)
    Q_PROPERTY(ambrel::OnboardingContent onboarding READ onboarding CONSTANT)
    // The global hot key (GlobalHotKey: text, status, available, recordFromView, clearFromView);
    // null until the application sets one, and in tests without one.
    Q_PROPERTY(QObject* hotKey READ hotKey NOTIFY hotKeyChanged)
    // The update settings and check (Updates); null until the application sets them.
    Q_PROPERTY(QObject* updates READ updates NOTIFY updatesChanged)

public:
    // The texts are made now, for the model's roots and its index at `databasePath`; `home` is
    // the folder written "~".
    ShellModel(AppModel& model, const std::string& databasePath, const std::string& home,
        QObject* parent = nullptr);

    AppModel& model() const { return model_; }
    ShellPreferences* preferences() { return &preferences_; }
    IndexRebuild* rebuild() { return &rebuild_; }
    AmbrelCommands* commands() { return &commands_; }
    const SettingsContent& settingsText() const { return settingsText_; }
    const OnboardingContent& onboarding() const { return onboarding_; }
    QObject* hotKey() const { return hotKey_; }
    void setHotKey(QObject* hotKey);
    QObject* updates() const { return updates_; }
    void setUpdates(QObject* updates);

    // The shortcut recorder keeps waiting after this key (a Qt::Key): a modifier held on its
    // own is no chord yet.
    Q_INVOKABLE static bool recorderWaitsAfter(int key);

signals:
    void hotKeyChanged();
    void updatesChanged();

private:
    AppModel& model_;
    ShellPreferences preferences_;
    IndexRebuild rebuild_;
    AmbrelCommands commands_;
    SettingsContent settingsText_;
    OnboardingContent onboarding_;
    QPointer<QObject> hotKey_;
    QPointer<QObject> updates_;
};

} // namespace ambrel
