#pragma once
// For the benchmarks that show the interface: the platform they run on and one screen of the
// module shown filling a window.

#include <QByteArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cstdio>
#include <memory>

namespace ambrel::bench {

// Before the application is made: offscreen with the software renderer, unless
// QT_QPA_PLATFORM names another platform (for instance xcb under xvfb-run).
inline void runOffscreenUnlessAsked()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

// Makes `qml` (which imports what it needs) and shows it filling the window; nothing, with the
// errors printed, when it does not load.
inline std::unique_ptr<QObject> showInWindow(
    QQmlEngine& engine, QQuickWindow& window, const QByteArray& qml)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    std::unique_ptr<QObject> root(component.create());
    auto* item = qobject_cast<QQuickItem*>(root.get());
    if (!item) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return nullptr;
    }
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    window.show();
    return root;
}

} // namespace ambrel::bench
