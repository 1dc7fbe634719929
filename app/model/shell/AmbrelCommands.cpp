/*
 * Keeps a title, enabled flag and checked flag for each menu bar entry in step with the model, the
 * shell preferences, the index rebuild and the installed hooks, and runs entries when they are
 * chosen. The constructor connects four change signals to update and computes the states once.
 * setHooks recomputes them, because the hooks decide whether checking for updates and reporting a
 * problem are available. update emits statesChanged only when the rebuilt states differ from the
 * stored ones. trigger rechecks the entry against a fresh state before dispatching it to a hook,
 * the model or the preferences, or before asking for rebuild confirmation.
 */
#include "app/model/shell/AmbrelCommands.h"

#include "app/model/AppModel.h"
#include "app/model/shell/IndexRebuild.h"
#include "app/model/shell/ShellPreferences.h"

namespace ambrel {

AmbrelCommands::AmbrelCommands(
    AppModel& model, ShellPreferences& preferences, IndexRebuild& rebuild, QObject* parent)
    : QObject(parent)
    , model_(model)
    , preferences_(preferences)
    , rebuild_(rebuild)
{
    connect(&model_, &AppModel::showsInspectorChanged, this, &AmbrelCommands::update);
    connect(&model_, &AppModel::selectionChanged, this, &AmbrelCommands::update);
    connect(
        &preferences_, &ShellPreferences::appearanceStyleChanged, this, &AmbrelCommands::update);
    connect(&rebuild_, &IndexRebuild::changed, this, &AmbrelCommands::update);
    // Computed once here so the states are filled before any of the connected signals fires.
    update();
}

void AmbrelCommands::setHooks(Hooks hooks)
{
    hooks_ = std::move(hooks);
    update();
}

MenuState AmbrelCommands::state() const
{
    MenuState state;
    state.showsInspector = model_.showsInspector();
    state.hasSelection = !model_.selection().empty();
    state.minimalLook = preferences_.minimalLook();
    state.canRebuild = rebuild_.available();
    // An empty std::function counts as unavailable, so its menu entry can be disabled.
    state.canCheckForUpdates = bool(hooks_.checkForUpdates);
    state.canReportProblem = bool(hooks_.reportProblem);
    return state;
}

QList<Menu> AmbrelCommands::menus()
{
    return {menuBar().begin(), menuBar().end()};
}

QList<MenuEntry> AmbrelCommands::shortcuts()
{
    QList<MenuEntry> shortcuts;
    for (const Menu& menu : menuBar()) {
        for (const MenuEntry& entry : menu.entries) {
            // Only entries that carry a shortcut are returned.
            if (!entry.shortcut().isEmpty())
                shortcuts << entry;
        }
    }
    return shortcuts;
}

void AmbrelCommands::update()
{
    const MenuState current = state();
    MenuStates states;
    for (const Menu& menu : menuBar()) {
        for (const MenuEntry& entry : menu.entries) {
            // Separators get no state and no id in the map.
            if (entry.isSeparator())
                continue;
            states.byId.insert(entry.id(),
                MenuEntryState {menuTitle(entry, current), menuEnabled(entry, current),
                    menuChecked(entry, current)});
        }
    }
    // Comparing the whole map keeps a signal that changes nothing visible, such as a switch
    // between two non-empty selections, from emitting statesChanged.
    if (states == states_)
        return;
    states_ = std::move(states);
    emit statesChanged();
}

void AmbrelCommands::trigger(const QString& id)
{
    // An id that names no entry is ignored.
    if (const auto entry = menuEntry(id))
        trigger(*entry);
}

void AmbrelCommands::call(const std::function<void()>& hook)
{
    // A command whose hook is unset does nothing.
    if (hook)
        hook();
}

void AmbrelCommands::trigger(const MenuEntry& entry)
{
    // Enabled is judged from a fresh state() rather than the stored states, so an entry that is
    // currently disabled does nothing even when triggered by id or shortcut.
    if (!entry.command || !menuEnabled(entry, state()))
        return;
    switch (*entry.command) {
    case MenuCommand::quickSearch:
        call(hooks_.showQuickSearch);
        break;
    case MenuCommand::settings:
        call(hooks_.openSettings);
        break;
    case MenuCommand::rebuildIndex:
        // The rebuild is not started here; listeners are asked to confirm it first.
        emit rebuildConfirmationRequested();
        break;
    case MenuCommand::closeWindow:
        call(hooks_.closeMainWindow);
        break;
    case MenuCommand::quit:
        call(hooks_.quit);
        break;
    case MenuCommand::putBackLastTrashed:
        model_.undoTrash(std::nullopt);
        break;
    case MenuCommand::copyTextFromSelection:
        model_.copyRecognizedText(model_.selection());
        break;
    case MenuCommand::toggleInspector:
        model_.setShowsInspector(!model_.showsInspector());
        break;
    case MenuCommand::asGrid:
        model_.setLayout(AppModel::Layout::grid);
        break;
    case MenuCommand::asList:
        model_.setLayout(AppModel::Layout::list);
        break;
    case MenuCommand::biggerCards:
        // Card size moves one step up here and one step down in the next case.
        model_.adjustCardSize(1);
        break;
    case MenuCommand::smallerCards:
        model_.adjustCardSize(-1);
        break;
    case MenuCommand::minimalLook:
        preferences_.toggleMinimalLook();
        break;
    case MenuCommand::go:
        // A go entry without a destination does nothing.
        if (entry.destination)
            model_.setDestination(*entry.destination);
        break;
    case MenuCommand::keyboardShortcuts:
        call(hooks_.openShortcuts);
        break;
    case MenuCommand::reportProblem:
        call(hooks_.reportProblem);
        break;
    case MenuCommand::checkForUpdates:
        call(hooks_.checkForUpdates);
        break;
    }
}

} // namespace ambrel
