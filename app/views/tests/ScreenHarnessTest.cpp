#include "app/views/tests/ScreenHarness.h"

#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

// The harness itself: a control loads, is found and drawn; a QML warning is caught; a screen
// reads the model of a real index.
class ScreenHarnessTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void loadsFindsAndDraws()
    {
        ScreenHarness screen({120, 60});
        QVERIFY(screen.loadQml(
            "import QtQuick\nimport Ambrel\n"
            "Item { CountPill { objectName: \"pill\"; x: 10; y: 10; count: 1234 } }"));
        auto* pill = screen.find("pill");
        QVERIFY(pill);
        auto* text = screen.find("countPillText");
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), QStringLiteral("1,234"));
        QCOMPARE(pill->height(), 24.0);
        QVERIFY(pill->width() >= 26);
        const QString path = screen.screenshot("count-pill");
        QVERIFY(!path.isEmpty());
        const QImage image(path);
        QVERIFY(!image.isNull());
        // The capsule is drawn: its centre is not the window's white.
        QVERIFY(image.pixelColor(int(pill->x() + 2), int(pill->y() + 12)) != QColor(Qt::white)
            || image.pixelColor(int(pill->x() + pill->width() / 2), int(pill->y() + 12))
                != QColor(Qt::white));
    }

    void qmlWarningsFailTheTest()
    {
        ScreenHarness screen;
        QEXPECT_FAIL("", "a QML warning fails the screen test", Continue);
        const bool loaded
            = screen.loadQml("import QtQuick\nItem { property int n: undefinedName + 1 }");
        QVERIFY(!loaded);
        // An expected warning does not.
        screen.allowWarning(QRegularExpression("otherName"));
        QVERIFY(screen.loadQml("import QtQuick\nItem { property int n: otherName + 1 }"));
    }

    // A list delegate shows the model's files with the display helpers; absent roles arrive
    // as undefined and count as absent.
    void readsTheModelOfARealIndex()
    {
        ScreenFixture fixture;
        fixture.model->start();
        QVERIFY(fixture.environment.jobs->settle());
        ScreenHarness screen;
        QVERIFY(screen.loadQml(R"(
            import QtQuick
            import Ambrel
            ListView {
                objectName: "list"
                model: AppModel.homeRecents
                delegate: Text {
                    objectName: "row-" + model.name
                    text: model.name + " · " + FileDisplay.sizeText(model.size, model.category)
                          + " · " + FileDisplay.kindText(model.isScreenshot, model.contentType,
                                                         model.fileExtension)
                          + " · " + FileDisplay.sourceText(model.source, model.sourceHost)
                          + " · " + FileDisplay.sourceSymbol(model.source, model.deviceMake,
                                model.deviceModel, model.isScreenshot, model.category, model.name)
                }
            }
        )"));
        auto* list = screen.find("list");
        QVERIFY(list);
        QTRY_VERIFY_WITH_TIMEOUT(list->property("count").toInt() > 0, 30000);
        auto* report = screen.find("row-report.pdf");
        QVERIFY(report);
        QCOMPARE(report->property("text").toString(),
            QStringLiteral("report.pdf · 120 KB · PDF document · Gmail · envelope"));
        auto* notes = screen.find("row-notes.txt");
        QVERIFY(notes);
        QVERIFY(notes->property("text").toString().endsWith(QStringLiteral(" ·  · ")));
        screen.screenshot("model");
    }
};

QTEST_MAIN(ScreenHarnessTest)
#include "ScreenHarnessTest.moc"
