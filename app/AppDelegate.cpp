#include "app/AppDelegate.h"

#include "app/model/AppEnvironment.h"
#include "app/model/AppModel.h"
#include "app/model/ShellLaunch.h"
#include "app/model/ShellModel.h"
#include "app/platform/FileActions.h"
#include "app/platform/GlobalHotKey.h"
#include "app/platform/QuickSearchController.h"
#include "app/views/ShellServices.h"
#include "app/views/Theme.h"
#include "app/views/Views.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTimer>

namespace ambrel {

namespace {

AppEnvironment interfaceEnvironment(const QStringList& arguments, std::string& failure)
{
    AppEnvironment environment = AppEnvironment::standard(arguments);
    environment.copyText = [](const std::string& text) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    };
    environment.beep = [] { QApplication::beep(); };
    // The application shows the message in a window of its own rather than exiting here.
    environment.fatal = [&failure](const std::string& message) { failure = message; };
    return environment;
}

// How long indexing waits for the main window's first frame at most.
constexpr int firstFrameWaitMs = 10000;

} // namespace

AppDelegate::AppDelegate(QStringList arguments, Seams seams, QObject* parent)
    : QObject(parent)
    , arguments_(std::move(arguments))
    , seams_(std::move(seams))
{
    model_ = AppModel::makeDefault(interfaceEnvironment(arguments_, failure_));
    if (!model_) {
        if (failure_.empty())
            failure_ = "Ambrel cannot open its index.";
        return;
    }
    AppModel::setCurrent(model_.get());
    model_->openMainWindow = [this] { showMainWindow(); };

    fileActions_ = std::make_unique<FileActions>();
    shell_ = std::make_unique<ShellModel>(*model_,
        indexDatabasePath(*model_->environment().settings), QDir::homePath().toStdString());
    shell_->commands()->setHooks({
        [this] { quickSearch().show(); },
        [this] { openSettings(); },
        [this] { openShortcuts(); },
        [this] {
            if (mainWindow_)
                mainWindow_->close();
        },
        [] { QCoreApplication::quit(); },
        seams_.reportProblem,
        seams_.checkForUpdates,
    });

    // The palette is chosen before the first window shows, so it never flashes the other one.
    Theme* theme = Theme::instance();
    if (const auto appearance = LaunchKeys::read(*model_->environment().settings).appearance)
        theme->setAppearance(*appearance);
    theme->setStyle(shell_->preferences()->appearanceStyleRaw());
    connect(shell_->preferences(), &ShellPreferences::appearanceStyleChanged, theme,
        [this] { Theme::instance()->setStyle(shell_->preferences()->appearanceStyleRaw()); });

    Views::setServices({model_.get(), fileActions_.get()});
    ShellServices::setShell(shell_.get());
    Views::setUpEngine(engine_);
}

AppDelegate::~AppDelegate()
{
    quickSearch_.reset();
    if (mainWindow_)
        mainWindow_->removeEventFilter(this);
    delete shortcutsWindow_.data();
    delete settingsWindow_.data();
    delete mainWindow_.data();
    engine_.clearComponentCache();
    ShellServices::setShell(nullptr);
    Views::setServices({});
    if (AppModel::current() == model_.get())
        AppModel::setCurrent(nullptr);
}

void AppDelegate::start()
{
    if (failed())
        return;
    // Closing the main window is decided here, not by Qt's last-window rule.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The model's first load reads the index on worker threads while the window is made, so
    // the window's first frames can show the home screen filled. The user sees the index as it
    // stands first: the full scan (a walk and a stat of every file) waits for the first frame
    // rather than competing with making and showing the window.
    model_->holdIndexing(true);
    model_->start();
    showMainWindow();
    startIndexingAfterFirstFrame();
    QTimer::singleShot(0, this, &AppDelegate::launch);
}

void AppDelegate::startIndexingAfterFirstFrame()
{
    if (!mainWindow_) {
        model_->holdIndexing(false);
        return;
    }
    auto letGo = [this] { model_->holdIndexing(false); };
    // Emitted on the render thread; the model is let go on this one.
    connect(mainWindow_, &QQuickWindow::frameSwapped, this, letGo,
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    // A window that is never drawn (kept hidden by the window manager) holds nothing back.
    QTimer::singleShot(firstFrameWaitMs, this, letGo);
}

void AppDelegate::launch()
{
    if (launched_)
        return;
    launched_ = true;
    const AppSettings& settings = *model_->environment().settings;

    hotKey_ = std::make_unique<GlobalHotKey>(
        model_->environment().settings, GlobalHotKey::systemBackend());
    connect(hotKey_.get(), &GlobalHotKey::activated, this, &AppDelegate::toggleQuickSearch);
    if (!hotKey_->registerRecorded())
        qWarning("Quick search hot key: %s", qPrintable(hotKey_->status()));
    shell_->setHotKey(hotKey_.get());

    if (seams_.startUpdates)
        seams_.startUpdates();
    if (seams_.offerCrashReport)
        QTimer::singleShot(crashReportOfferDelayMs, this, [this] { seams_.offerCrashReport(); });
    if (LaunchKeys::read(settings).previewMenuBar && seams_.showMenuBarPreview)
        QTimer::singleShot(menuBarPreviewDelayMs, this, [this] { seams_.showMenuBarPreview(); });
    if (const auto text = QuickSearchController::launchText(settings)) {
        QTimer::singleShot(QuickSearchController::launchDelayMs, this,
            [this, text = *text] { quickSearch().show(text); });
    }
    if (activationFor(arguments_) == Activation::toggleQuickSearch)
        toggleQuickSearch();
}

QuickSearchController& AppDelegate::quickSearch()
{
    if (!quickSearch_) {
        quickSearch_ = std::make_unique<QuickSearchController>(
            *model_, engine_, QuickSearchController::Desktop::over(*fileActions_));
    }
    return *quickSearch_;
}

void AppDelegate::toggleQuickSearch()
{
    quickSearch().toggle();
}

void AppDelegate::activate(const QStringList& arguments)
{
    if (failed())
        return;
    if (activationFor(arguments) == Activation::toggleQuickSearch)
        toggleQuickSearch();
    else
        showMainWindow();
}

bool AppDelegate::closingMainWindowQuits() const
{
    const bool hotKeyWorks = hotKey_ && hotKey_->available() && hotKey_->status().isEmpty()
        && hotKey_->shortcut().has_value();
    return ambrel::closingMainWindowQuits(trayIconShown_, hotKeyWorks);
}

QQuickWindow* AppDelegate::createWindow(const char* file)
{
    QQmlComponent component(
        &engine_, QUrl(QStringLiteral("qrc:/qt/qml/Ambrel/qml/shell/") + QLatin1String(file)));
    QObject* object = component.create();
    auto* window = qobject_cast<QQuickWindow*>(object);
    if (!window) {
        qWarning("Cannot show %s: %s", file, qPrintable(component.errorString()));
        delete object;
        return nullptr;
    }
    Theme::instance()->follow(window);
    return window;
}

void AppDelegate::bringForward(QQuickWindow* window)
{
    if (!window)
        return;
    if (window->visibility() == QWindow::Minimized)
        window->showNormal();
    else
        window->show();
    window->raise();
    window->requestActivate();
}

void AppDelegate::showMainWindow()
{
    if (!mainWindow_) {
        mainWindow_ = createWindow("MainWindow.qml");
        if (!mainWindow_)
            return;
        mainWindow_->installEventFilter(this);
    }
    bringForward(mainWindow_);
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // The window hides either way; without a way back the application ends with it.
    if (event->type() == QEvent::Close && watched == mainWindow_ && closingMainWindowQuits())
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return QObject::eventFilter(watched, event);
}

void AppDelegate::openSettings()
{
    if (!settingsWindow_)
        settingsWindow_ = createWindow("SettingsWindow.qml");
    bringForward(settingsWindow_);
}

void AppDelegate::openShortcuts()
{
    if (!shortcutsWindow_)
        shortcutsWindow_ = createWindow("ShortcutsWindow.qml");
    bringForward(shortcutsWindow_);
}

} // namespace ambrel
