#include "app/AppDelegate.h"

#include "app/AppBuild.h"
#include "app/model/AppEnvironment.h"
#include "app/model/AppModel.h"
#include "app/model/AppSettings.h"
#include "app/model/shell/CrashReports.h"
#include "app/model/shell/ShellLaunch.h"
#include "app/model/shell/ShellModel.h"
#include "app/model/shell/Updates.h"
#include "app/platform/FileActions.h"
#include "app/platform/GlobalHotKey.h"
#include "app/platform/QuickSearchController.h"
#include "app/platform/RecentDownloadsMenu.h"
#include "app/platform/TrayIcon.h"
#include "app/platform/UpdateFeedFetcher.h"
#include "app/views/ShellServices.h"
#include "app/views/Theme.h"
#include "app/views/ThumbnailLoader.h"
#include "app/views/Views.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>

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

// The desktop's side of the report mail: xdg-email (its exit status tells whether a mail client
// took the mail), the browser's handling of mailto:, the file manager.
CrashReportMailer desktopMailer(FileActions& files)
{
    return {
        [](const QStringList& arguments, std::function<void(bool)> done) {
            auto* process = new QProcess(qApp);
            process->setProgram(QStringLiteral("xdg-email"));
            process->setArguments(arguments);
            QObject::connect(process, &QProcess::finished, process,
                [process, done](int status, QProcess::ExitStatus how) {
                    process->deleteLater();
                    done(how == QProcess::NormalExit && status == 0);
                });
            QObject::connect(process, &QProcess::errorOccurred, process,
                [process, done](QProcess::ProcessError error) {
                    if (error != QProcess::FailedToStart)
                        return;
                    process->deleteLater();
                    done(false);
                });
            process->start();
        },
        [](const QUrl& url) { QDesktopServices::openUrl(url); },
        [&files](const std::string& path) { files.showInFileManager(std::vector {path}); },
    };
}

// How long indexing waits for the first screen to be filled at most.
constexpr int firstScreenWaitMs = 10000;
// How often the filling of the first screen is looked at.
constexpr int firstScreenCheckMs = 50;

} // namespace

AppDelegate::AppDelegate(
    QStringList arguments, std::function<void()> beforeFirstWindow, QObject* parent)
    : QObject(parent)
    , arguments_(std::move(arguments))
{
    // The main window's QML is read on the engine's loader thread while the index opens and the
    // renderer is chosen; the window's creation later waits for what is left of it.
    Views::setUpEngine(engine_);
    // The MIME database that file icons take their names from loads on a worker meanwhile, not
    // inside the interface thread's making of the first screen's cards.
    QThreadPool::globalInstance()->start(
        [] { QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain")).genericIconName(); });
    mainWindowLoad_
        = Views::component(engine_, u"Ambrel", u"MainWindow", QQmlComponent::Asynchronous);

    model_ = AppModel::makeDefault(interfaceEnvironment(arguments_, failure_));
    if (beforeFirstWindow)
        beforeFirstWindow();
    // Meanwhile this thread sets up the scene graph's render loop, which the first window does
    // (for OpenGL: the driver loaded and its configurations read): a window made for that alone.
    delete new QQuickWindow;
    if (!model_) {
        if (failure_.empty())
            failure_ = "Ambrel cannot open its index.";
        return;
    }
    model_->openMainWindow = [this] { showMainWindow(); };

    fileActions_ = std::make_unique<FileActions>();
    shell_ = std::make_unique<ShellModel>(*model_,
        indexDatabasePath(*model_->environment().settings), QDir::homePath().toStdString());

    const auto& settings = model_->environment().settings;
    feedFetcher_ = std::make_unique<UpdateFeedFetcher>();
    updates_ = std::make_unique<Updates>(Updates::Dependencies {settings, feedFetcher_->fetcher(),
        [](const QUrl& page) { QDesktopServices::openUrl(page); }, model_->environment().clock,
        AppBuild::version(), AppBuild::updateFeedURL()});
    shell_->setUpdates(updates_.get());
    crashOffer_ = std::make_unique<CrashReportOffer>(
        CrashReportOffer::Dependencies {settings, crashReportsDirectory(),
            model_->environment().clock, desktopMailer(*fileActions_), AppBuild::crashMailInfo()});
    connect(crashOffer_.get(), &CrashReportOffer::offeringChanged, this,
        &AppDelegate::askAboutCrashReport);
    std::function<void()> checkForUpdates;
    if (updates_->isSetUp()) {
        // The outcome shows in the settings window's update section.
        checkForUpdates = [this] {
            openSettings();
            updates_->checkNow();
        };
    }
    shell_->commands()->setHooks({
        [this] { quickSearch().show(); },
        [this] { openSettings(); },
        [this] { openShortcuts(); },
        [this] {
            if (mainWindow_)
                mainWindow_->close();
        },
        [] { QCoreApplication::quit(); },
        [this] { crashOffer_->reportProblem(); },
        checkForUpdates,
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
}

AppDelegate::~AppDelegate()
{
    tray_.reset();
    downloadsMenu_.reset();
    quickSearch_.reset();
    if (mainWindow_)
        mainWindow_->removeEventFilter(this);
    delete shortcutsWindow_.data();
    delete settingsWindow_.data();
    delete mainWindow_.data();
    mainWindowLoad_.reset();
    engine_.clearComponentCache();
    ShellServices::setShell(nullptr);
    Views::setServices({});
}

void AppDelegate::start()
{
    if (failed())
        return;
    // Closing the main window is decided here, not by Qt's last-window rule.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The model's first load reads the index on worker threads while the window is made, so
    // the window's first frames can show the home screen filled. The user sees the index as it
    // stands first: the thumbnails (with the extraction helper some of them start) wait for the
    // first frame rather than competing with making and showing the window, and the full scan
    // (watching every folder, a walk and a stat of every file, then reading text and media with
    // helpers of its own) waits until the first screen is filled.
    model_->holdIndexing(true);
    ThumbnailLoader::shared().hold(true);
    // The helper that draws PDFs and videos takes longer to start than the window to show; it
    // starts beside the window, in a process of its own, and ends after its idle time when the
    // screen shown has none of those files.
    ThumbnailLoader::shared().prepareOneAtATime();
    model_->start();
    showMainWindow();
    tellIndexNotice();
    letGoAsTheFirstScreenFills();
    QTimer::singleShot(0, this, &AppDelegate::launch);
}

void AppDelegate::letGoAsTheFirstScreenFills()
{
    auto letGoIndexing = [this] {
        ThumbnailLoader::shared().hold(false);
        model_->holdIndexing(false);
    };
    if (!mainWindow_) {
        letGoIndexing();
        return;
    }
    // Deleted once indexing is let go, and with it the connections and timers below.
    auto* watch = new QObject(this);
    auto letGo = [watch, letGoIndexing] {
        letGoIndexing();
        watch->deleteLater();
    };
    // A frame drawn once the first load had landed and the first screen was made: the screen's
    // cards are laid out, and have asked for their thumbnails.
    auto loadShown = std::make_shared<bool>(false);
    // Emitted on the render thread; handled on this one.
    connect(
        mainWindow_, &QQuickWindow::frameSwapped, watch,
        [this, loadShown] {
            ThumbnailLoader::shared().hold(false);
            if (model_->hasLoaded() && mainWindow_->property("screenMade").toBool())
                *loadShown = true;
        },
        Qt::QueuedConnection);
    auto* check = new QTimer(watch);
    connect(check, &QTimer::timeout, watch, [check, watch, loadShown, letGo] {
        if (!*loadShown || !ThumbnailLoader::shared().isIdle())
            return;
        check->stop();
        // Queued behind the answers of the last thumbnails, which are shown first.
        QMetaObject::invokeMethod(watch, letGo, Qt::QueuedConnection);
    });
    check->start(firstScreenCheckMs);
    // A window that is never drawn (kept hidden by the window manager) holds nothing back.
    QTimer::singleShot(firstScreenWaitMs, watch, letGo);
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

    updates_->start();
    QTimer::singleShot(crashReportOfferDelayMs, this, [this] { crashOffer_->check(); });

    downloadsMenu_ = std::make_unique<RecentDownloadsMenu>(*model_, *fileActions_,
        RecentDownloadsMenu::Hooks {
            [this] { showMainWindow(); },
            [this] { quickSearch().show(); },
            [this] { openSettings(); },
            [] { QCoreApplication::quit(); },
            [this] {
                if (tray_)
                    tray_->hidePopup();
            },
        });
    tray_ = std::make_unique<TrayIcon>(engine_, *downloadsMenu_);
    connect(tray_.get(), &TrayIcon::shownChanged, this,
        [this](bool shown) { setTrayIconShown(shown); });
    auto followSetting = [this] { tray_->setWanted(shell_->preferences()->showsMenuBarExtra()); };
    connect(shell_->preferences(), &ShellPreferences::showsMenuBarExtraChanged, tray_.get(),
        followSetting);
    followSetting();
    // A newer version found by an automatic check is announced from the tray.
    connect(updates_.get(), &Updates::updateFound, this, [this] {
        tray_->notify(
            QStringLiteral("Ambrel"), updates_->statusText(), [this] { updates_->openRelease(); });
    });

    if (LaunchKeys::read(settings).previewMenuBar)
        QTimer::singleShot(menuBarPreviewDelayMs, this, [this] { showMenuBarPreview(); });
    if (const auto text = QuickSearchController::launchText(settings)) {
        QTimer::singleShot(QuickSearchController::launchDelayMs, this,
            [this, text = *text] { quickSearch().show(text); });
    }
    if (activationFor(arguments_) == Activation::toggleQuickSearch)
        toggleQuickSearch();
}

QQuickWindow* AppDelegate::showMenuBarPreview()
{
    if (!tray_)
        return nullptr;
    QQuickWindow* preview = tray_->showPreview();
    if (preview)
        Theme::instance()->follow(preview);
    return preview;
}

void AppDelegate::tellIndexNotice()
{
    if (model_->indexNotice().empty())
        return;
    const QString text = QString::fromStdString(model_->indexNotice());
    std::fprintf(stderr, "%s\n", qPrintable(text));
    // Beside the main window, without a nested event loop.
    auto* notice = new QMessageBox(
        QMessageBox::Information, QStringLiteral("Ambrel"), text, QMessageBox::Close);
    notice->setObjectName(QStringLiteral("indexNotice"));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->show();
    notice->raise();
}

void AppDelegate::askAboutCrashReport()
{
    if (!crashOffer_->offering())
        return;
    const CrashReportOfferWords words = CrashReportOffer::words();
    // Shown without a nested event loop: the answer arrives through the buttons' signals.
    auto* question = new QMessageBox(QMessageBox::Warning, QStringLiteral("Ambrel"), words.message);
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setInformativeText(words.informative);
    QPushButton* send = question->addButton(words.send, QMessageBox::AcceptRole);
    question->addButton(words.notNow, QMessageBox::RejectRole);
    question->setDefaultButton(send);
    connect(question, &QMessageBox::buttonClicked, this, [this, send](QAbstractButton* button) {
        if (button == send)
            crashOffer_->send();
        else
            crashOffer_->notNow();
    });
    connect(question, &QMessageBox::rejected, crashOffer_.get(), &CrashReportOffer::notNow);
    question->show();
    question->raise();
    question->activateWindow();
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
    if (activationFor(arguments) == Activation::toggleQuickSearch) {
        toggleQuickSearch();
        return;
    }
    // The launch keys the later launch was given act at once, read from its own arguments alone
    // (what this run was launched with, or stored, is not its request). Without any, it asks
    // for the main window.
    const AppSettings given(arguments, std::make_unique<MemorySettingsStore>());
    const bool preview = LaunchKeys::read(given).previewMenuBar;
    const auto text = QuickSearchController::launchText(given);
    if (preview)
        showMenuBarPreview();
    if (text)
        quickSearch().show(*text);
    if (!preview && !text)
        showMainWindow();
}

bool AppDelegate::closingMainWindowQuits() const
{
    const bool hotKeyWorks = hotKey_ && hotKey_->available() && hotKey_->status().isEmpty()
        && hotKey_->shortcut().has_value();
    return ambrel::closingMainWindowQuits(trayIconShown_, hotKeyWorks);
}

QQuickWindow* AppDelegate::createWindow(const char* type, const QVariantMap& properties)
{
    const auto component = Views::component(engine_, u"Ambrel", QString::fromLatin1(type));
    QObject* object = component->createWithInitialProperties(properties);
    auto* window = qobject_cast<QQuickWindow*>(object);
    if (!window) {
        qWarning("Cannot show %s: %s", type, qPrintable(component->errorString()));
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
        // The first frame shows the window without its first screen, which is made after it.
        mainWindow_ = createWindow("MainWindow", {{QStringLiteral("screenHeld"), true}});
        mainWindowLoad_.reset();
        if (!mainWindow_)
            return;
        mainWindow_->installEventFilter(this);
        releaseScreenAfterFirstFrame();
    }
    bringForward(mainWindow_);
}

void AppDelegate::releaseScreenAfterFirstFrame()
{
    // Deleted once the screen is let go, and with it the connection and the timer.
    auto* watch = new QObject(mainWindow_);
    auto release = [window = mainWindow_, watch] {
        window->setProperty("screenHeld", false);
        watch->deleteLater();
    };
    // Queued: the frame's event ends, and the window answers, before the screen is begun.
    connect(mainWindow_, &QQuickWindow::frameSwapped, watch, release, Qt::QueuedConnection);
    // A window that is never drawn (kept hidden by the window manager) holds nothing back.
    QTimer::singleShot(firstScreenWaitMs, watch, release);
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
        settingsWindow_ = createWindow("SettingsWindow");
    bringForward(settingsWindow_);
}

void AppDelegate::openShortcuts()
{
    if (!shortcutsWindow_)
        shortcutsWindow_ = createWindow("ShortcutsWindow");
    bringForward(shortcutsWindow_);
}

} // namespace ambrel
