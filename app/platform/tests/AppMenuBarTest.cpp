#include "app/platform/tests/ShellFixture.h"
#include "app/views/tests/ScreenHarness.h"

#include <QScopeGuard>
#include <QStyleHints>
#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

namespace {

const QByteArray window = "import QtQuick\nimport Ambrel\n"
                          "Item { AppMenuBar { width: parent.width } WindowCommands {} }";

// The bar's button that opens a menu.
QQuickItem* menuButton(QQuickItem* root, QObject* menu)
{
    if (root->property("menu").value<QObject*>() == menu && root->inherits("QQuickMenuBarItem"))
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = menuButton(child, menu))
            return found;
    }
    return nullptr;
}

// The item of a command, once its menu has been opened (a menu makes its items when it first
// opens); the menu is closed again.
QQuickItem* openedItem(ScreenHarness& screen, const char* menuTitle, const char* commandId)
{
    auto* menu = screen.find<QObject>(QStringLiteral("menu.") + QLatin1String(menuTitle));
    if (!menu || !QMetaObject::invokeMethod(menu, "open"))
        return nullptr;
    if (!QTest::qWaitFor([menu] { return menu->property("opened").toBool(); }, 10000))
        return nullptr;
    auto* item = screen.find(QStringLiteral("menu.") + QLatin1String(commandId));
    QMetaObject::invokeMethod(menu, "close");
    (void)QTest::qWaitFor([menu] { return !menu->property("visible").toBool(); }, 10000);
    return item;
}

} // namespace

// The menu bar made from the commands: menus, titles, shown keys, enabled states and check
// marks that follow the model, items and keys that act, and the question before a rebuild.
class AppMenuBarTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void menusShowTheCommandsAndAct()
    {
        ShellFixture f;
        ScreenHarness screen({900, 600});
        QVERIFY(screen.loadQml(window));
        auto* view = screen.find<QObject>("menu.View");
        QVERIFY(view);
        for (const char* title : {"menu.File", "menu.Edit", "menu.Go", "menu.Help"})
            QVERIFY2(screen.find<QObject>(title), title);

        screen.click(menuButton(screen.root(), view));
        QTRY_VERIFY_WITH_TIMEOUT(view->property("opened").toBool(), 10000);
        auto* inspector = screen.find("menu.toggleInspector");
        QCOMPARE(inspector->property("text").toString(), "Show Inspector");
        QCOMPARE(inspector->property("shortcutText").toString(), "Ctrl+I");
        screen.screenshot("view-menu");
        screen.click(inspector);
        QVERIFY(f.model->showsInspector());
        QCOMPARE(inspector->property("text").toString(), "Hide Inspector");

        auto* minimal = screen.find("menu.minimalLook");
        QVERIFY(!minimal->property("checked").toBool());
        screen.click(menuButton(screen.root(), view));
        QTRY_VERIFY_WITH_TIMEOUT(view->property("opened").toBool(), 10000);
        screen.click(minimal);
        QCOMPARE(f.settings().value("appearanceStyle").toString(), "minimal");
        QVERIFY(minimal->property("checked").toBool());
        // The settings window's picker writes the same setting: the check mark follows.
        f.shell->preferences()->setAppearanceStyleRaw("colorful");
        QVERIFY(screen.settle());
        QVERIFY(!minimal->property("checked").toBool());
    }

    void enabledStatesFollowTheModel()
    {
        ShellFixture f;
        ScreenHarness screen({900, 600});
        QVERIFY(screen.loadQml(window));
        auto* copy = openedItem(screen, "Edit", "copyTextFromSelection");
        auto* rebuild = openedItem(screen, "File", "rebuildIndex");
        auto* updates = openedItem(screen, "Help", "checkForUpdates");
        auto* downloads = openedItem(screen, "Go", "go.downloads");
        QVERIFY(copy && rebuild && updates && downloads);
        QVERIFY(!copy->isEnabled());
        QVERIFY(!rebuild->isEnabled());
        QVERIFY(!updates->isEnabled());
        f.model->setSelection({f.library.path("Documents/notes.txt")});
        f.model->start();
        QVERIFY(screen.settle());
        QVERIFY(copy->isEnabled());
        QVERIFY(rebuild->isEnabled());
        QCOMPARE(downloads->property("shortcutText").toString(), "Ctrl+Shift+J");
        QVERIFY(f.environment.jobs->settle());
    }

    void keysWorkWithTheMenusClosed_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("expected");
        const int ctrl = int(Qt::ControlModifier);
        const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("inspector") << int(Qt::Key_I) << ctrl << "inspector";
        QTest::newRow("list") << int(Qt::Key_2) << ctrl << "list";
        QTest::newRow("bigger") << int(Qt::Key_Equal) << ctrl << "card 178";
        QTest::newRow("smaller") << int(Qt::Key_Minus) << ctrl << "card 122";
        QTest::newRow("clean up") << int(Qt::Key_K) << ctrlShift << "Clean Up";
        QTest::newRow("downloads") << int(Qt::Key_J) << ctrlShift << "Downloaded From";
        QTest::newRow("duplicates") << int(Qt::Key_D) << ctrlShift << "Duplicates";
        QTest::newRow("minimal look") << int(Qt::Key_M) << ctrlShift << "minimal";
        QTest::newRow("copy text without a selection") << int(Qt::Key_C) << ctrlShift << "";
    }

    void keysWorkWithTheMenusClosed()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, expected);
        ShellFixture f;
        ScreenHarness screen({900, 600});
        QVERIFY(screen.loadQml(window));
        f.model->setSearchText("report");
        screen.key(key, Qt::KeyboardModifiers(modifiers));
        QStringList changes;
        if (f.model->showsInspector())
            changes << "inspector";
        if (f.model->layout() == AppModel::Layout::list)
            changes << "list";
        if (f.model->cardSize() != 150.0)
            changes << QStringLiteral("card %1").arg(f.model->cardSize());
        if (f.model->destination() && f.model->destination()->which() != Destination::Case::home) {
            changes << f.model->destination()->title();
            QVERIFY(f.model->searchText().empty());
        }
        if (f.shell->preferences()->minimalLook())
            changes << "minimal";
        QCOMPARE(changes.join(", "), expected);
        QVERIFY(f.environment.recorded->clipboard.empty());
        QVERIFY(f.environment.jobs->settle());
    }

    // Alt and a title's underlined letter open that menu, F10 the first one, as in every
    // desktop application; the open menu takes the arrows and Return.
    void menusOpenFromTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("firstCommand");
        const int alt = int(Qt::AltModifier);
        QTest::newRow("Alt+F") << int(Qt::Key_F) << alt << "File"
                               << "quickSearch";
        QTest::newRow("Alt+E") << int(Qt::Key_E) << alt << "Edit"
                               << "putBackLastTrashed";
        QTest::newRow("Alt+V") << int(Qt::Key_V) << alt << "View"
                               << "toggleInspector";
        QTest::newRow("Alt+G") << int(Qt::Key_G) << alt << "Go"
                               << "go.home";
        QTest::newRow("Alt+H") << int(Qt::Key_H) << alt << "Help"
                               << "keyboardShortcuts";
        QTest::newRow("F10") << int(Qt::Key_F10) << 0 << "File"
                             << "quickSearch";
    }

    void menusOpenFromTheKeyboard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, menu);
        QFETCH(QString, firstCommand);
        ShellFixture f;
        ScreenHarness screen({900, 600});
        QVERIFY(screen.loadQml(window));
        screen.key(key, Qt::KeyboardModifiers(modifiers));
        auto* opened = screen.find<QObject>("menu." + menu);
        QVERIFY(opened);
        QTRY_VERIFY_WITH_TIMEOUT(opened->property("opened").toBool(), 10000);
        for (const char* title : {"File", "Edit", "View", "Go", "Help"}) {
            if (menu != QLatin1String(title))
                QVERIFY2(!screen.find<QObject>(QStringLiteral("menu.") + title)
                              ->property("visible")
                              .toBool(),
                    title);
        }
        if (menu == "View")
            screen.screenshot("view-menu-from-keys");
        // The keyboard is in the menu: Down reaches its first command and Return runs it.
        screen.key(Qt::Key_Down);
        QTRY_COMPARE_WITH_TIMEOUT(opened->property("currentIndex").toInt(), 0, 10000);
        QQuickItem* current = nullptr;
        QVERIFY(QMetaObject::invokeMethod(
            opened, "itemAt", Q_RETURN_ARG(QQuickItem*, current), Q_ARG(int, 0)));
        QVERIFY(current);
        QCOMPARE(current->objectName(), "menu." + firstCommand);
        QVERIFY(current->property("highlighted").toBool());
        screen.key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!opened->property("visible").toBool(), 10000);
        QVERIFY(f.environment.jobs->settle());
    }

    // Once Escape has closed a menu, the first click on a title opens that title's menu: the
    // bar is not left half in its open state, where a click only highlights.
    void aClickAfterEscapeOpensTheMenu_data()
    {
        QTest::addColumn<QString>("openedBy");
        QTest::addColumn<QString>("clicked");
        QTest::newRow("a click, then another title") << "click"
                                                     << "View";
        QTest::newRow("a click, then the same title") << "click"
                                                      << "File";
        QTest::newRow("Alt+F, then another title") << "mnemonic"
                                                   << "Go";
        QTest::newRow("F10, then another title") << "F10"
                                                 << "Help";
    }

    void aClickAfterEscapeOpensTheMenu()
    {
        QFETCH(QString, openedBy);
        QFETCH(QString, clicked);
        // The fault lives in the titles' hover: a title the pointer rests on holds the bar
        // open, and a hovered title opens its menu. Controls follow hover only where the
        // platform asks for hover effects, which the offscreen one does not.
        QStyleHints* hints = QGuiApplication::styleHints();
        const bool usedHoverEffects = hints->useHoverEffects();
        hints->setUseHoverEffects(true);
        const auto restoreHover = qScopeGuard([&] { hints->setUseHoverEffects(usedHoverEffects); });
        ShellFixture f;
        ScreenHarness screen({900, 600});
        QVERIFY(screen.loadQml(window));
        auto* file = screen.find<QObject>("menu.File");
        if (openedBy == "click") {
            // The pointer comes to rest on the title it clicks.
            QQuickItem* fileTitle = menuButton(screen.root(), file);
            QTest::mouseMove(screen.window(), fileTitle->mapToScene(QPointF(4, 4)).toPoint());
            QTRY_VERIFY_WITH_TIMEOUT(fileTitle->property("hovered").toBool(), 10000);
            screen.settle();
            screen.click(fileTitle);
        } else if (openedBy == "mnemonic")
            screen.key(Qt::Key_F, Qt::AltModifier);
        else
            screen.key(Qt::Key_F10);
        QTRY_VERIFY_WITH_TIMEOUT(file->property("opened").toBool(), 10000);
        screen.key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!file->property("visible").toBool(), 10000);

        auto* target = screen.find<QObject>("menu." + clicked);
        QQuickItem* title = menuButton(screen.root(), target);
        // The pointer travels to the title before it clicks there.
        QTest::mouseMove(screen.window(), title->mapToScene(QPointF(4, 4)).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(title->property("hovered").toBool(), 10000);
        screen.settle();
        screen.click(title);
        QTRY_VERIFY_WITH_TIMEOUT(target->property("opened").toBool(), 10000);
        QVERIFY(screen.settle());
        QVERIFY(target->property("visible").toBool());
    }

    void rebuildFromTheMenuAsksFirst()
    {
        ShellFixture f;
        f.model->start();
        ScreenHarness screen({900, 600});
        QVERIFY(screen.loadQml(window));
        auto* menuItem = openedItem(screen, "File", "rebuildIndex");
        QVERIFY(menuItem);
        // The command only asks: it returns with the question open, no event loop of its own
        // waiting for the answer.
        f.shell->commands()->trigger("rebuildIndex");
        auto* question = screen.find<QObject>("rebuildQuestion");
        QVERIFY(question);
        QVERIFY(question->property("visible").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(question->property("opened").toBool(), 10000);
        QCOMPARE(f.environment.engine->rebuildCount, 0);
        screen.screenshot("rebuild-question");
        // Escape answers no.
        screen.key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!question->property("visible").toBool(), 10000);
        QCOMPARE(f.environment.engine->rebuildCount, 0);

        f.shell->commands()->trigger("rebuildIndex");
        QTRY_VERIFY_WITH_TIMEOUT(question->property("opened").toBool(), 10000);
        screen.click(screen.find("rebuildConfirm"));
        QCOMPARE(f.environment.engine->rebuildCount, 1);
        // While it runs the command is off: neither the menu nor a second answer starts more.
        QVERIFY(!menuItem->isEnabled());
        f.shell->commands()->trigger("rebuildIndex");
        QVERIFY(screen.settle());
        QVERIFY(!question->property("visible").toBool());
        QCOMPARE(f.environment.engine->rebuildCount, 1);
        f.environment.engine->rebuilds.at(0).set_value();
        QTRY_VERIFY_WITH_TIMEOUT(menuItem->isEnabled(), 30000);
        QVERIFY(f.environment.jobs->settle());
    }
};

QTEST_MAIN(AppMenuBarTest)
#include "AppMenuBarTest.moc"
