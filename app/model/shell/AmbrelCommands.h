#pragma once

// AmbrelCommands: the menu commands of the main window over the one model. It hands the views
// the menu bar of MenuCommands (its structure once, the titles, enabled states and check marks
// as they change) and carries a chosen command out: the ones that change the model or the
// settings here, the ones that open windows or reach the desktop through hooks the application
// installs. A command that is off does nothing, also when its keys reach it.
//
// "Rebuild Index" only asks the main window to put its question (rebuildConfirmationRequested);
// the answer starts the rebuild through IndexRebuild.
//
// Main thread only.

#include "app/model/shell/MenuCommands.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace ambrel {

class AppModel;
class IndexRebuild;
class ShellPreferences;

class AmbrelCommands : public QObject {
    Q_OBJECT
    // [{title, entries: [{id, separator, shortcut, checkable}]}], in menu-bar order.
    Q_PROPERTY(QVariantList menus READ menus CONSTANT)
    // [{id, shortcut}] of every command with keys.
    Q_PROPERTY(QVariantList shortcuts READ shortcuts CONSTANT)
    // id → {title, enabled, checked}; replaced when any of them changes.
    Q_PROPERTY(QVariantMap states READ states NOTIFY statesChanged)

public:
    // What the application does for the commands that leave the model. An absent report or
    // update hook turns its command off.
    struct Hooks {
        std::function<void()> showQuickSearch;
        std::function<void()> openSettings;
        std::function<void()> openShortcuts;
        std::function<void()> closeMainWindow;
        std::function<void()> quit;
        std::function<void()> reportProblem;
        std::function<void()> checkForUpdates;
    };

    AmbrelCommands(AppModel& model, ShellPreferences& preferences, IndexRebuild& rebuild,
        QObject* parent = nullptr);

    void setHooks(Hooks hooks);
    MenuState state() const;

    QVariantList menus() const;
    QVariantList shortcuts() const;
    QVariantMap states() const { return states_; }

    // Carries out the command with this id (see MenuEntry::id) when it is on.
    Q_INVOKABLE void trigger(const QString& id);
    void trigger(const MenuEntry& entry);

signals:
    void statesChanged();
    // The user chose "Rebuild Index": the main window asks before it starts one.
    void rebuildConfirmationRequested();

private:
    void update();
    static void call(const std::function<void()>& hook);

    AppModel& model_;
    ShellPreferences& preferences_;
    IndexRebuild& rebuild_;
    Hooks hooks_;
    QVariantMap states_;
};

} // namespace ambrel
