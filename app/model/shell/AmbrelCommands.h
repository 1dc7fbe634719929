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

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>

namespace ambrel {

// What a menu item shows of its command at the moment: `state.title`, `state.enabled`,
// `state.checked`.
struct MenuEntryState {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(bool enabled MEMBER enabled CONSTANT)
    Q_PROPERTY(bool checked MEMBER checked CONSTANT)

public:
    QString title;
    bool enabled = false;
    bool checked = false;

    bool operator==(const MenuEntryState&) const = default;
};

// The states of every command in the menu bar, by entry id. QML looks one up with
// `states.of(id)`, so that a binding on the whole is evaluated again when the states change.
struct MenuStates {
    Q_GADGET

public:
    QHash<QString, MenuEntryState> byId;

    // The state of the entry with this id; off and untitled for an unknown id.
    Q_INVOKABLE ambrel::MenuEntryState of(const QString& id) const { return byId.value(id); }
    bool operator==(const MenuStates&) const = default;
};

class AppModel;
class IndexRebuild;
class ShellPreferences;

class AmbrelCommands : public QObject {
    Q_OBJECT
    // In menu-bar order.
    Q_PROPERTY(QList<ambrel::Menu> menus READ menus CONSTANT)
    // The entry of every command with keys, in menu-bar order.
    Q_PROPERTY(QList<ambrel::MenuEntry> shortcuts READ shortcuts CONSTANT)
    // Replaced when any title, enabled state or check mark changes.
    Q_PROPERTY(ambrel::MenuStates states READ states NOTIFY statesChanged)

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

    static QList<Menu> menus();
    static QList<MenuEntry> shortcuts();
    const MenuStates& states() const { return states_; }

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
    MenuStates states_;
};

} // namespace ambrel
