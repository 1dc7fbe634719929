#include "app/AmbrelApp.h"

#include "app/AppBuild.h"
#include "app/AppDelegate.h"
#include "app/model/AppModel.h"
#include "app/model/AppSettings.h"
#include "app/model/shell/CrashReports.h"
#include "app/model/shell/ShellLaunch.h"
#include "app/platform/ActionsService.h"
#include "app/platform/CrashHandler.h"
#include "app/platform/DisplayAvailability.h"
#include "app/platform/IndexLock.h"
#include "app/platform/RenderBackend.h"
#include "app/platform/SingleInstance.h"
#include "app/views/IconTheme.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QMessageBox>
#include <QThreadPool>

#include <cstdio>
#include <optional>

namespace ambrel {

namespace {

// What a claim of the session leaves to do: an exit status when another Ambrel took the
// arguments (0), refused them (2, as a usage error) or holds the name without answering (1); the
// reason is said on standard error. None when this process goes on.
std::optional<int> exitAfterClaim(SingleInstance& instance, const QStringList& arguments)
{
    switch (instance.claim(arguments)) {
    case SingleInstance::Claim::handedOver:
        return 0;
    case SingleInstance::Claim::refused:
        std::fprintf(stderr, "%s\n", qPrintable(instance.error()));
        return 2;
    case SingleInstance::Claim::unanswered:
        std::fprintf(stderr, "%s\n", qPrintable(instance.error()));
        return 1;
    case SingleInstance::Claim::noBus:
        // Said once the index's lock is held: a later launch says only that Ambrel runs.
        return std::nullopt;
    case SingleInstance::Claim::first:
        return std::nullopt;
    }
    return std::nullopt;
}

// Without a display this process can show no window, but a running Ambrel can still act on the
// arguments (bring its window forward, toggle its panel): they are handed over as by any later
// launch. Otherwise the problem is the one line the user sees.
int handOverWithoutDisplay(int argc, char** argv, const std::string& problem)
{
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QString::fromLatin1(SingleInstance::serviceName))) {
        SingleInstance instance(bus);
        if (const auto status = exitAfterClaim(instance, application.arguments().mid(1)))
            return *status;
    }
    std::fprintf(stderr, "ambrel: %s\n", problem.c_str());
    return 1;
}

} // namespace

QString versionText()
{
    return AppBuild::version() + QStringLiteral(" (") + AppBuild::build() + QStringLiteral(")");
}

int runAmbrel(int argc, char** argv, std::function<void(AppDelegate&)> started)
{
    if (const auto problem = DisplayAvailability::problem(argc, argv))
        return handOverWithoutDisplay(argc, argv, *problem);
    // The OpenGL driver loads in a process of its own while the rest starts up.
    RenderBackend::startChoosing(argc, argv);
    // Widgets, for the tray icon's menu and the message when the index cannot be opened.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ambrel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("app.ambrel.Ambrel"));
    const QStringList arguments = application.arguments().mid(1);
    // The icon themes' folders (thousands of files) are read while the rest starts up; the
    // window's first icons wait for them rather than reading them on the interface thread.
    QThreadPool::globalInstance()->start([] { IconTheme::preload(); });

    // Before anything else can crash; the next launch offers what it writes.
    std::string crashHandlerError;
    if (!CrashHandler::install(crashReportsDirectory(), AppBuild::version().toStdString(),
            AppBuild::build().toStdString(), &crashHandlerError))
        std::fprintf(stderr, "No crash reports: %s\n", crashHandlerError.c_str());

    SingleInstance instance;
    if (const auto status = exitAfterClaim(instance, arguments)) {
        RenderBackend::stopChoosing();
        return *status;
    }
    // One process per index also where the bus did not tell (no bus, or another session's):
    // held until the process ends, before the index is opened.
    const IndexLock lock(indexDatabasePath(AppSettings(arguments, makeFileSettingsStore())));
    if (lock.state() == IndexLock::State::taken) {
        std::fprintf(stderr, "%s\n", lock.message().c_str());
        RenderBackend::stopChoosing();
        return 1;
    }
    if (!lock.message().empty() && lock.state() == IndexLock::State::unavailable)
        std::fprintf(stderr, "%s\n", lock.message().c_str());
    if (!instance.owned() && !instance.error().isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(instance.error()));

    // Before the first window: on an OpenGL drawn by the processor, Qt Quick's software renderer.
    // The delegate chooses once its QML is loading and the index is open, not before.
    AppDelegate delegate(arguments, [] { RenderBackend::choose(); });
    if (delegate.failed()) {
        std::fprintf(stderr, "%s\n", delegate.failure().c_str());
        QMessageBox message(QMessageBox::Critical, QStringLiteral("Ambrel"),
            QString::fromStdString(delegate.failure()), QMessageBox::Close);
        // Shown without a nested event loop; closing it ends the application.
        QObject::connect(&message, &QMessageBox::finished, &application, &QApplication::quit);
        message.show();
        application.exec();
        return 1;
    }
    // Queued: the later launch has its answer at once and does not wait for the window it asked
    // for to be made.
    QObject::connect(&instance, &SingleInstance::activated, &delegate, &AppDelegate::activate,
        Qt::QueuedConnection);
    // The actions of `ambrel find|latest-download|search`, answered from this model.
    AppModel& model = *delegate.model();
    ActionsService actions(model, [&model] {
        if (model.openMainWindow)
            model.openMainWindow();
    });
    if (instance.owned() && !actions.registerOn(QDBusConnection::sessionBus()))
        std::fprintf(stderr, "The actions are not offered on the session bus.\n");
    delegate.start();
    if (started)
        started(delegate);
    return application.exec();
}

} // namespace ambrel
