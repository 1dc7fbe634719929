/*
 * Holds the shell's objects beside the AppModel. The constructor builds them in declaration order,
 * and commands_ takes references to preferences_ and rebuild_, so those two fields must stay
 * declared before it. The settings and welcome texts are built once here. The hot key and update
 * objects are set later, and each is held in a QPointer so a destroyed one reads as null.
 */
#include "app/model/shell/ShellModel.h"

#include "app/model/AppModel.h"
#include "app/model/AppSettings.h"
#include "app/model/shell/HotKeyRules.h"

namespace ambrel {

ShellModel::ShellModel(
    AppModel& model, const std::string& databasePath, const std::string& home, QObject* parent)
    : QObject(parent)
    , model_(model)
    , preferences_(model.environment().settings)
    , rebuild_(model)
    , commands_(model, preferences_, rebuild_)
    , settingsText_(SettingsContent::make(model.indexer().configuration().roots))
    , onboarding_(
          OnboardingContent::make(model.indexer().configuration().roots, databasePath, home))
{
}

void ShellModel::setHotKey(QObject* hotKey)
{
    // Setting the same object again emits nothing.
    if (hotKey_ == hotKey)
        return;
    hotKey_ = hotKey;
    emit hotKeyChanged();
}

void ShellModel::setUpdates(QObject* updates)
{
    if (updates_ == updates)
        return;
    updates_ = updates;
    emit updatesChanged();
}

bool ShellModel::recorderWaitsAfter(int key)
{
    // The key is checked alone, with no modifiers; the recorder keeps waiting only when
    // hotKeyProblem reports noKey for it.
    return hotKeyProblem(QKeyCombination(Qt::Key(key))) == HotKeyProblem::noKey;
}

} // namespace ambrel
