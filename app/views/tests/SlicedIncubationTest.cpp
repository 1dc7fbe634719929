// What an engine set up for the views makes asynchronously is made a slice at a time, with the
// events that came meanwhile handled between slices, and it is all made in the end; also after a
// window, which lends its engine a controller of its own, has come and gone.

#include "app/views/Views.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace ambrel;

class SlicedIncubationTest : public QObject {
    Q_OBJECT

private slots:
    void madeInSlices_data()
    {
        QTest::addColumn<bool>("windowCameAndWent");
        QTest::newRow("engine set up") << false;
        QTest::newRow("after a window came and went") << true;
    }
    void madeInSlices()
    {
        QFETCH(bool, windowCameAndWent);
        QQmlApplicationEngine engine;
        Views::setUpEngine(engine);
        if (windowCameAndWent) {
            QQmlComponent window(&engine);
            window.setData(
                "import QtQuick\nWindow {}\n", QUrl(QStringLiteral("qrc:/w/Window.qml")));
            std::unique_ptr<QObject> made(window.create());
            QVERIFY2(made, qPrintable(window.errorString()));
        }

        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
Item {
    Loader {
        objectName: "loader"
        asynchronous: true
        sourceComponent: Column {
            Repeater {
                objectName: "cells"
                model: 3000
                Rectangle { width: 10 + index % 7; height: width * 2; color: "red" }
            }
        }
    }
}
)",
            QUrl(QStringLiteral("qrc:/w/Many.qml")));
        // Turns of the event loop while the cells are made.
        int turns = 0;
        QTimer turn;
        turn.setInterval(0);
        connect(&turn, &QTimer::timeout, this, [&] { ++turns; });
        turn.start();

        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto* loader = root->findChild<QQuickItem*>(QStringLiteral("loader"));
        QVERIFY(loader);
        const int ready = 1; // Loader.Ready
        QVERIFY(loader->property("status").toInt() != ready);
        QTRY_COMPARE_WITH_TIMEOUT(loader->property("status").toInt(), ready, 20000);
        turn.stop();
        QVERIFY2(turns >= 2, qPrintable(QString::number(turns)));
        auto* cells = root->findChild<QObject*>(QStringLiteral("cells"));
        QVERIFY(cells);
        QCOMPARE(cells->property("count").toInt(), 3000);
    }
};

QTEST_MAIN(SlicedIncubationTest)
#include "SlicedIncubationTest.moc"
