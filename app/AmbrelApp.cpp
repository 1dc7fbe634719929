#include "app/AmbrelApp.h"

#include "app/AppBuild.h"
#include "app/AppDelegate.h"
#include "app/model/AppModel.h"
#include "app/model/CrashReports.h"
#include "app/platform/ActionsService.h"
#include "app/platform/CrashHandler.h"
#include "app/platform/SingleInstance.h"
#include "app/views/IconTheme.h"

#include <QApplication>
#include <QMessageBox>
#include <QThreadPool>

#include <cstdio>

namespace ambrel {

int runAmbrel(int argc, char** argv, std::function<void(AppDelegate&)> started)
{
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
    switch (instance.claim(arguments)) {
    case SingleInstance::Claim::handedOver:
        return 0;
    case SingleInstance::Claim::unanswered:
        std::fprintf(stderr, "%s\n", qPrintable(instance.error()));
        return 1;
    case SingleInstance::Claim::noBus:
        std::fprintf(stderr, "%s\n", qPrintable(instance.error()));
        break;
    case SingleInstance::Claim::first:
        break;
    }

    AppDelegate delegate(arguments);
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
    QObject::connect(&instance, &SingleInstance::activated, &delegate, &AppDelegate::activate);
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
