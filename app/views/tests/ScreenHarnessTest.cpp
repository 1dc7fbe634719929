#include "app/views/tests/ScreenHarness.h"
#include "app/model/shell/ShellModel.h"
#include "app/views/ShellServices.h"

#include <QScopeGuard>
#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

// The harness itself: a control loads, is found and drawn; a QML warning is caught; a screen
// reads the model of a real index.
class ScreenHarnessTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Frames come late, as on a loaded machine: a window asks for its next frame and gets
        // it 150 ms later (read once, at a window's first request).
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "150");
    }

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

    // Rows made asynchronously below the view fill their own lists of cards when they are first
    // laid out: once settled, every row made has all its cards, however late the frames come.
    void settlesListsMadeInsideRows()
    {
        ScreenHarness screen({400, 300});
        QVERIFY(screen.loadQml(R"(
            import QtQuick
            import QtQuick.Layouts
            ListView {
                objectName: "rows"
                width: 400; height: 300
                model: 20
                delegate: ColumnLayout {
                    objectName: "row"
                    width: ListView.view.width
                    ListView {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 80
                        orientation: ListView.Horizontal
                        spacing: 10
                        model: 3
                        delegate: Rectangle { objectName: "card"; width: 100; height: 80 }
                    }
                }
            })"));
        const QList<QQuickItem*> rows = screen.shown("row");
        QVERIFY(rows.size() >= 4);
        for (QQuickItem* row : rows)
            QCOMPARE(screen.shown("card", row).size(), 3);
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

    // A type of the module is found by its name wherever its file sits; a type declared in C++
    // or not at all has no file.
    void typeUrls_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("file"); // under the module's folder; empty: no file
        QTest::newRow("control") << "Ambrel"
                                 << "CountPill"
                                 << "qml/controls/CountPill.qml";
        QTest::newRow("main window") << "Ambrel"
                                     << "MainWindow"
                                     << "qml/shell/MainWindow.qml";
        QTest::newRow("tray's list") << "Ambrel"
                                     << "RecentDownloadsWindow"
                                     << "qml/shell/RecentDownloadsWindow.qml";
        QTest::newRow("quick search") << "Ambrel"
                                      << "QuickSearchView"
                                      << "qml/quicksearch/QuickSearchView.qml";
        QTest::newRow("C++ element") << "Ambrel"
                                     << "FlowLayout"
                                     << "";
        QTest::newRow("C++ singleton") << "Ambrel"
                                       << "Theme"
                                       << "";
        QTest::newRow("prefix of a name") << "Ambrel"
                                          << "Count"
                                          << "";
        QTest::newRow("unknown type") << "Ambrel"
                                      << "NoSuchView"
                                      << "";
        QTest::newRow("unknown module") << "Elsewhere"
                                        << "CountPill"
                                        << "";
    }

    void typeUrls()
    {
        QFETCH(QString, module);
        QFETCH(QString, type);
        QFETCH(QString, file);
        Views::prepare();
        const QUrl url = Views::typeUrl(module, type);
        if (file.isEmpty()) {
            QVERIFY2(url.isEmpty(), qPrintable(url.toString()));
            return;
        }
        QCOMPARE(url, QUrl("qrc:/qt/qml/Ambrel/" + file));
        QVERIFY(QFile::exists(":/qt/qml/Ambrel/" + file));
    }

    // Components by module and type name: a file type, now or on the loader thread; a C++ type;
    // an unknown name is an error that names it.
    void componentsByName_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("asynchronous");
        QTest::addColumn<bool>("made");
        QTest::newRow("file type") << "CountPill" << false << true;
        QTest::newRow("file type, in the background") << "CountPill" << true << true;
        QTest::newRow("C++ type") << "FlowLayout" << false << true;
        QTest::newRow("unknown") << "NoSuchView" << false << false;
    }

    void componentsByName()
    {
        QFETCH(QString, type);
        QFETCH(bool, asynchronous);
        QFETCH(bool, made);
        ScreenHarness screen;
        const auto component = Views::component(*screen.engine(), u"Ambrel", type,
            asynchronous ? QQmlComponent::Asynchronous : QQmlComponent::PreferSynchronous);
        QTRY_VERIFY_WITH_TIMEOUT(!component->isLoading(), 10000);
        if (!made) {
            QVERIFY(component->isError());
            QVERIFY2(component->errorString().contains(type), qPrintable(component->errorString()));
            return;
        }
        QVERIFY2(component->isReady(), qPrintable(component->errorString()));
        std::unique_ptr<QObject> object(component->create());
        QVERIFY(object);
        QVERIFY2(QString::fromLatin1(object->metaObject()->className()).contains(type),
            object->metaObject()->className());
    }

    // The singletons over objects set at start-up are those objects, and QML's calls reach the
    // file actions that were handed over.
    void singletonsAreTheObjectsHandedOver()
    {
        ScreenFixture fixture;
        ShellModel shell(*fixture.model, fixture.library.databasePath, fixture.library.home);
        ShellServices::setShell(&shell);
        const auto noShell = qScopeGuard([] { ShellServices::setShell(nullptr); });
        ScreenHarness screen;
        QVERIFY(screen.loadQml(R"(
            import QtQuick
            import Ambrel
            Item {
                readonly property QtObject model: AppModel
                readonly property QtObject actions: FileActions
                readonly property QtObject shell: Shell
                readonly property QtObject theme: Theme
                Component.onCompleted: FileActions.openFiles(["/tmp/one.txt", "/tmp/two.txt"])
            }
        )"));
        QCOMPARE(screen.root()->property("model").value<QObject*>(), fixture.model.get());
        QCOMPARE(screen.root()->property("actions").value<QObject*>(), &fixture.fileActions);
        QCOMPARE(screen.root()->property("shell").value<QObject*>(), &shell);
        QCOMPARE(screen.root()->property("theme").value<QObject*>(), Theme::instance());
        QCOMPARE(fixture.opened,
            (QList<QUrl> {
                QUrl::fromLocalFile("/tmp/one.txt"), QUrl::fromLocalFile("/tmp/two.txt")}));
    }
};

QTEST_MAIN(ScreenHarnessTest)
#include "ScreenHarnessTest.moc"
