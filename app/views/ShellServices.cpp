/*
 * Keeps the last shell it was handed in a function-local static. It registers, once per process, a
 * QML singleton factory that reads that static whenever an engine asks for Shell.
 */
#include "app/views/ShellServices.h"

#include "app/model/shell/ShellModel.h"

#include <QQmlEngine>

#include <mutex>

namespace ambrel::ShellServices {

namespace {

ShellModel*& current()
{
    static ShellModel* shell = nullptr;
    return shell;
}

} // namespace

void setShell(ShellModel* shell)
{
    static std::once_flag once;
    // call_once stops repeated setShell calls from registering the types again. The factory reads
    // current() at engine creation, so it returns the shell set last, null included.
    std::call_once(once, [] {
        qmlRegisterSingletonType<ShellModel>("Ambrel", 1, 0, "Shell", [](QQmlEngine*, QJSEngine*) {
            ShellModel* shell = current();
            if (shell)
                QQmlEngine::setObjectOwnership(shell, QQmlEngine::CppOwnership);
            return static_cast<QObject*>(shell);
        });
        qmlRegisterAnonymousType<ShellPreferences>("Ambrel", 1);
        qmlRegisterAnonymousType<IndexRebuild>("Ambrel", 1);
        qmlRegisterAnonymousType<AmbrelCommands>("Ambrel", 1);
    });
    current() = shell;
}

} // namespace ambrel::ShellServices
