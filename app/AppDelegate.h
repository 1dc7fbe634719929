#pragma once
// AppDelegate: the application's one owner of the model and of everything around it for the
// life of the process — the AppModel (built by AppModel::makeDefault from the settings and the
// launch arguments), the shell's model, the file actions, the global hot key, the quick-search
// controller (made on first use) and the windows: the main window, the settings window and the
// keyboard-shortcuts window, each one instance, brought forward when opened again.
//
// Start: the model starts (its first load runs while the main window is made; indexing waits
// while the welcome sheet shows) and the main window shows. Launch, once the event loop runs:
// the hot key is registered, the update check and the crash-report offer get their turn (one
// second later), and the launch keys act: AmbrelAppearance forces a palette at once,
// AmbrelPreviewMenuBar opens the tray list's preview after two seconds, AmbrelQuickSearch opens
// the panel with its text after 1.5 seconds.
//
// Closing the main window hides it; the application keeps running only while the tray icon or
// the hot key can bring it back, and quits otherwise. A later launch of `ambrel` hands its
// arguments over the session bus (SingleInstance) and this delegate toggles the quick-search
// panel for --toggle-quick-search; otherwise its launch keys act at once (AmbrelQuickSearch opens
// the panel with its text, AmbrelPreviewMenuBar the preview), and without any the main window
// comes forward.
//
// No question the application asks runs a nested event loop: dialogs are QML popups that answer
// through signals, so timers, hot keys and bus calls never re-enter the model mid-question.
//
// Main thread only.

#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <string>

namespace ambrel {

class AppModel;
class CrashReportOffer;
class FileActions;
class GlobalHotKey;
class QuickSearchController;
class RecentDownloadsMenu;
class ShellModel;
class TrayIcon;
class UpdateFeedFetcher;
class Updates;

class AppDelegate : public QObject {
    Q_OBJECT

public:
    // Builds the model from the settings with `arguments` (without the program name) over them.
    // When the index cannot be opened, `failure` says why and nothing else is built.
    // `beforeFirstWindow` runs once before any Qt Quick window is made (the renderer's choice),
    // after the main window's QML has begun loading and the index is open, so that both go on
    // while it waits.
    explicit AppDelegate(QStringList arguments, std::function<void()> beforeFirstWindow = {},
        QObject* parent = nullptr);
    ~AppDelegate() override;

    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }

    // Starts the model, shows the main window and runs the launch sequence once the event loop
    // runs.
    void start();

    AppModel* model() const { return model_.get(); }
    ShellModel* shell() const { return shell_.get(); }
    QQuickWindow* mainWindow() const { return mainWindow_; }
    QQmlApplicationEngine& engine() { return engine_; }

    // Made on first use; the same controller afterwards.
    QuickSearchController& quickSearch();
    Updates* updates() const { return updates_.get(); }
    CrashReportOffer* crashReportOffer() const { return crashOffer_.get(); }
    TrayIcon* trayIcon() const { return tray_.get(); }
    // The tray's list in an ordinary window (the AmbrelPreviewMenuBar launch key).
    QQuickWindow* showMenuBarPreview();

    // Opens the main window, or brings it to the front.
    void showMainWindow();
    void openSettings();
    void openShortcuts();
    // The hot key: hides a visible quick-search panel, else shows it empty.
    void toggleQuickSearch();
    // A later launch's arguments: --toggle-quick-search, its launch keys, or the main window.
    void activate(const QStringList& arguments);

    // The tray icon, when one is shown, keeps the application running without its window.
    void setTrayIconShown(bool shown) { trayIconShown_ = shown; }
    // Whether closing the main window now quits the application.
    bool closingMainWindowQuits() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void launch();
    // Shows what the model has to say about opening its index (a damaged one set aside).
    void tellIndexNotice();
    void askAboutCrashReport();
    // Lets the thumbnails go once the main window has shown its first frame, and the model's
    // indexing once the first screen is filled: its load landed and shown, and the thumbnails
    // its cards asked for made; at most 10 s after the start.
    void letGoAsTheFirstScreenFills();
    QQuickWindow* createWindow(const char* type, const QVariantMap& properties = {});
    // Lets the main window's detail area make its first screen once the window has shown its
    // first frame (at most 10 s after it is made).
    void releaseScreenAfterFirstFrame();
    void bringForward(QQuickWindow* window);

    QStringList arguments_;
    std::string failure_;
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<FileActions> fileActions_;
    std::unique_ptr<ShellModel> shell_;
    std::unique_ptr<GlobalHotKey> hotKey_;
    QQmlApplicationEngine engine_;
    std::unique_ptr<QQmlComponent> mainWindowLoad_; // until the main window is made
    QPointer<QQuickWindow> mainWindow_;
    QPointer<QQuickWindow> settingsWindow_;
    QPointer<QQuickWindow> shortcutsWindow_;
    std::unique_ptr<QuickSearchController> quickSearch_;
    std::unique_ptr<UpdateFeedFetcher> feedFetcher_;
    std::unique_ptr<Updates> updates_;
    std::unique_ptr<CrashReportOffer> crashOffer_;
    std::unique_ptr<RecentDownloadsMenu> downloadsMenu_;
    std::unique_ptr<TrayIcon> tray_;
    bool trayIconShown_ = false;
    bool launched_ = false;
};

} // namespace ambrel
