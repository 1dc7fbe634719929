#pragma once
// QuickSearchController: owns the floating quick-search panel. It creates the panel on first use,
// places it on the screen under the pointer, shows it in front with keyboard focus (the main
// window stays where it is), drives it from the keyboard while it is shown, carries out what the
// user chooses for a file, and refreshes the results when the index changes while the panel is
// visible. Every way of hiding the panel (Escape, a click on another window, an action, the hot
// key) also removes the key monitor.
//
// Keys (QuickSearchKeys): Return and keypad Enter act on the selected row (Ctrl: show in Ambrel
// or search in the main window; Alt: show in the file manager), Escape hides, Down and Up move
// the selection; every other key reaches the search field. The key monitor is an event filter on
// the panel window, installed while the panel is shown.
//
// Actions on a file record the typed text among the recent searches and hide the panel first.
// "Open" never starts a program: executables, scripts, launchers and AppImages are shown in the
// file manager instead (FileActions::openFiles).
//
// The application creates one controller, over its model and the QML engine of its windows
// (made with Views::setUpEngine, so the panel shares the Theme and the image providers):
//
//   quickSearch = std::make_unique<QuickSearchController>(model, engine,
//                     QuickSearchController::Desktop::over(fileActions));
//   // the hot key (GlobalHotKey::activated) and `ambrel --toggle-quick-search`:
//   quickSearch->toggle();
//   // the "Quick Search…" command and the tray list's footer:
//   quickSearch->show();
//   // -AmbrelQuickSearch TEXT, 1.5 s after launch:
//   if (auto text = QuickSearchController::launchText(*model.environment().settings))
//       QTimer::singleShot(QuickSearchController::launchDelayMs, quickSearch.get(),
//           [c = quickSearch.get(), t = *text] { c->show(t); });
//
// It sets AppModel::onIndexChanged (replacing any earlier one). Main thread only.

#include "app/model/quicksearch/QuickSearchKeys.h"
#include "app/model/quicksearch/QuickSearchModel.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QQmlEngine;

namespace ambrel {

class AppModel;
class AppSettings;
class FileActions;
class QuickSearchPanel;

class QuickSearchController : public QObject {
    Q_OBJECT

public:
    // What the controller asks of the desktop for one file.
    struct Desktop {
        // Opens the file with its application, or shows a program in the file manager.
        std::function<void(const std::string& path)> open;
        std::function<void(const std::string& path)> showInFileManager;

        // Through the application's file actions, which the caller keeps alive longer.
        static Desktop over(FileActions& actions);
    };

    static constexpr int launchDelayMs = 1500;
    // The text of the launch setting "AmbrelQuickSearch": present (also when empty) when the
    // panel should open shortly after launch with that text.
    static std::optional<QString> launchText(const AppSettings& settings);

    // `engine` must outlive the controller.
    QuickSearchController(
        AppModel& appModel, QQmlEngine& engine, Desktop desktop, QObject* parent = nullptr);
    ~QuickSearchController() override;

    QuickSearchModel& model() { return *model_; }
    // None before the first showing.
    QuickSearchPanel* panel() const { return panel_.get(); }
    bool isPanelVisible() const;
    bool keyMonitorInstalled() const { return keyMonitor_ != nullptr; }

    // Shows the panel with a text in the field, focused, on the screen under the pointer.
    Q_INVOKABLE void show(const QString& text = {});
    // The hot key: hides a visible panel, else shows it with an empty field.
    Q_INVOKABLE void toggle();
    // Hides the panel and removes the key monitor.
    Q_INVOKABLE void hide();

    // What a key does while the panel is shown; true when the key goes no further.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    // Records the typed text, hides the panel and carries out the action.
    void perform(QuickSearchAction action, const FileRecord& file);
    // Records a recent search, hides the panel and searches it in the main window.
    void searchInMainWindow(const std::string& text);

    // Where the pointer is; the cursor's position unless a test replaces it.
    std::function<QPoint()> pointer;

private:
    class KeyMonitor;

    void makePanel();
    void positionPanel();
    void installKeyMonitor();
    void removeKeyMonitor();
    void indexDidChange();

    AppModel& appModel_;
    QQmlEngine& engine_;
    Desktop desktop_;
    std::unique_ptr<QuickSearchModel> model_;
    std::unique_ptr<QuickSearchPanel> panel_;
    std::unique_ptr<KeyMonitor> keyMonitor_;
};

} // namespace ambrel
