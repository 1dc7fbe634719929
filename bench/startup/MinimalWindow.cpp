// The baseline of the start-up benchmark: the smallest Qt Quick program that shows a window,
// one Window holding one Text, ending at its first frame (see FirstFrame.h).

#include "bench/startup/FirstFrame.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\n"
                    "Window { width: 1180; height: 760; visible: true; title: \"Ambrel\"\n"
                    "    Text { anchors.centerIn: parent; text: \"Ambrel\" } }\n");
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    ambrel::bench::FirstFrame frame(*window);
    frame.markReady(*window);
    return application.exec();
}
