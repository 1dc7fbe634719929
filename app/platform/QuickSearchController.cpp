/*
 * Ties the quick-search model, its panel window and the desktop together. show() builds the panel
 * on first use, gives the model its text, places and presents the panel, then installs a key
 * monitor whose event filter routes each key press on the panel to handleKey(). handleKey() maps
 * the key and the selected row's kind to a command, and either lets the key through or consumes
 * it. File actions go through perform(), which remembers the text and hides the panel before
 * calling the desktop or the app model.
 */
#include "app/platform/QuickSearchController.h"

#include "app/model/AppModel.h"
#include "app/model/AppSettings.h"
#include "app/model/quicksearch/QuickSearchPlacement.h"
#include "app/platform/FileActions.h"
#include "app/platform/QuickSearchPanel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>

namespace ambrel {

// The key monitor: an event filter on the panel window that sees each key press before the
// search field does.
class QuickSearchController::KeyMonitor : public QObject {
public:
    KeyMonitor(QuickSearchController& controller, QWindow& window)
        : controller_(controller)
        , window_(&window)
    {
        // The filter lives exactly as long as the monitor object, so resetting keyMonitor_ is how
        // the controller removes it.
        window_->installEventFilter(this);
    }
    ~KeyMonitor() override
    {
        // The QPointer becomes null if the window was destroyed first, and then there is no filter
        // left to remove.
        if (window_)
            window_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning false lets every other event, and key presses on other objects, reach their
        // targets unchanged.
        if (watched != window_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The controller's verdict decides the key's fate: true swallows it before the search
        // field sees it, false lets it reach the field.
        return controller_.handleKey(key->key(), key->modifiers());
    }

private:
    QuickSearchController& controller_;
    QPointer<QWindow> window_;
};

QuickSearchController::Desktop QuickSearchController::Desktop::over(FileActions& actions)
{
    // Both callbacks capture a QPointer rather than the reference, so a call made after the
    // FileActions object is destroyed is dropped.
    QPointer<FileActions> target(&actions);
    return {[target](const std::string& path) {
                if (target)
                    target->openFiles(std::vector<std::string> {path});
            },
        [target](const std::string& path) {
            if (target)
                target->showInFileManager(std::vector<std::string> {path});
        }};
}

std::optional<QString> QuickSearchController::launchText(const AppSettings& settings)
{
    // An absent setting gives nullopt, while a present but empty one gives an empty QString.
    const auto text = settings.string(QStringLiteral("AmbrelQuickSearch"));
    if (!text)
        return std::nullopt;
    return QString::fromStdString(*text);
}

QuickSearchController::QuickSearchController(
    AppModel& appModel, QQmlEngine& engine, Desktop desktop, QObject* parent)
    : QObject(parent)
    , pointer([] { return QCursor::pos(); })
    , appModel_(appModel)
    , engine_(engine)
    , desktop_(std::move(desktop))
    , model_(std::make_unique<QuickSearchModel>(
          appModel.environment(), QuickSearchModel::Reads::over(appModel.sharedStore())))
{
    // The QPointer guard turns the callback into a no-op once the controller is destroyed.
    model_->onOpen = [self = QPointer(this)](const FileRecord& file, QuickSearchAction action) {
        if (self)
            self->perform(action, file);
    };
    // The app model keeps this lambda, so the guard stops it from reaching a destroyed controller.
    appModel_.onIndexChanged = [self = QPointer(this)] {
        if (self)
            self->indexDidChange();
    };
}

QuickSearchController::~QuickSearchController()
{
    // The monitor is released before the panel, so its destructor can still detach the filter from
    // a live window.
    keyMonitor_.reset();
    panel_.reset();
}

bool QuickSearchController::isPanelVisible() const
{
    // False before the first showing, because the panel is only created by show().
    return panel_ && panel_->isVisible();
}

void QuickSearchController::makePanel()
{
    panel_ = std::make_unique<QuickSearchPanel>(engine_, model_.get());
    // Losing focus hides the panel, which also removes the key monitor.
    connect(panel_.get(), &QuickSearchPanel::deactivated, this, &QuickSearchController::hide);
}

void QuickSearchController::show(const QString& text)
{
    if (!panel_)
        makePanel();
    model_->prepare(text.toStdString());
    positionPanel();
    panel_->present();
    // installKeyMonitor() does nothing when a monitor exists, so showing a visible panel again
    // does not stack a second filter.
    installKeyMonitor();
}

void QuickSearchController::toggle()
{
    if (isPanelVisible())
        hide();
    else
        show();
}

void QuickSearchController::hide()
{
    if (panel_)
        panel_->hide();
    // Runs even without a panel; resetting an empty monitor does nothing.
    removeKeyMonitor();
}

void QuickSearchController::positionPanel()
{
    // Screens are listed in QGuiApplication's order, and primary holds the primary screen's index
    // in that list. It stays empty if no screen matches.
    std::vector<ScreenArea> screens;
    std::optional<std::size_t> primary;
    const auto all = QGuiApplication::screens();
    for (QScreen* screen : all) {
        // For example, screens [A, B] with B primary give primary = 1.
        if (screen == QGuiApplication::primaryScreen())
            primary = screens.size();
        screens.push_back({screen->geometry(), screen->availableGeometry()});
    }
    // No screen at all: the panel stays where it was.
    if (const auto origin = quickSearchPanelOrigin(screens, primary, pointer(), panel_->size()))
        panel_->setPosition(*origin);
}

void QuickSearchController::installKeyMonitor()
{
    // Dereferences panel_, so it needs a panel; show() creates one before calling this.
    if (!keyMonitor_)
        keyMonitor_ = std::make_unique<KeyMonitor>(*this, *panel_);
}

void QuickSearchController::removeKeyMonitor()
{
    keyMonitor_.reset();
}

bool QuickSearchController::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // A monitor still attached while the panel is hidden passes every key through.
    if (!panel_ || !panel_->isVisible())
        return false;
    const auto selected = model_->selectedRow();
    // The row's kind is passed only when a row is selected; otherwise nullopt.
    const auto command = quickSearchCommand(
        key, modifiers, selected ? std::optional(selected->kind) : std::nullopt);
    switch (command) {
    // Only passThrough returns false and reaches the search field; every other command falls
    // through to return true and consumes the key.
    case QuickSearchCommand::passThrough:
        return false;
    case QuickSearchCommand::nothing:
        break;
    case QuickSearchCommand::open:
        perform(QuickSearchAction::open, selected->file);
        break;
    case QuickSearchCommand::showInAmbrel:
        perform(QuickSearchAction::showInAmbrel, selected->file);
        break;
    case QuickSearchCommand::showInFileManager:
        perform(QuickSearchAction::showInFileManager, selected->file);
        break;
    case QuickSearchCommand::fillSearch:
        model_->fill(selected->text);
        break;
    case QuickSearchCommand::searchInMainWindow:
        searchInMainWindow(selected->text);
        break;
    case QuickSearchCommand::hide:
        hide();
        break;
    case QuickSearchCommand::selectNext:
        model_->moveSelection(+1);
        break;
    case QuickSearchCommand::selectPrevious:
        model_->moveSelection(-1);
        break;
    }
    return true;
}

void QuickSearchController::perform(QuickSearchAction action, const FileRecord& file)
{
    // The text is read once, so the same string is both remembered and handed to
    // revealFileInSearch.
    const std::string text = model_->text();
    model_->remember(text);
    hide();
    switch (action) {
    case QuickSearchAction::open:
        // Empty Desktop callbacks are skipped, so the action then only records the text and hides
        // the panel.
        if (desktop_.open)
            desktop_.open(file.path);
        break;
    case QuickSearchAction::showInAmbrel:
        appModel_.revealFileInSearch(file, text);
        if (appModel_.openMainWindow)
            appModel_.openMainWindow();
        break;
    case QuickSearchAction::showInFileManager:
        if (desktop_.showInFileManager)
            desktop_.showInFileManager(file.path);
        break;
    }
}

void QuickSearchController::searchInMainWindow(const std::string& text)
{
    // Remembers the text it is given, here the selected row's text, not what is typed in the
    // field.
    model_->remember(text);
    hide();
    appModel_.setSearchText(text);
    if (appModel_.openMainWindow)
        appModel_.openMainWindow();
}

void QuickSearchController::indexDidChange()
{
    // Index changes while the panel is hidden are ignored here.
    if (isPanelVisible())
        model_->refresh(true);
}

} // namespace ambrel
