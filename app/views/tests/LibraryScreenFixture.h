#pragma once
// For the library screens' tests: a model over the temporary index showing one destination's
// list, and helpers that find the shown items by objectName and read a context menu.

#include "app/model/tests/ListModelCheck.h"
#include "app/views/tests/ScreenHarness.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

#include <functional>

namespace ambrel::test {

struct LibraryScreenFixture {
    ScreenFixture fixture;

    LibraryScreenFixture()
        : LibraryScreenFixture(named(Destination::Case::recents))
    {
    }
    // A destination of the sidebar by its case (out of line, so no copy of an inline factory's
    // variant is inlined into the test).
    static Destination named(Destination::Case which)
    {
        for (const Destination& destination : Destination::all()) {
            if (destination.which() == which)
                return destination;
        }
        throw std::logic_error("no such destination in the sidebar");
    }
    explicit LibraryScreenFixture(const Destination& destination)
    {
        checkFileLists(*fixture.model);
        fixture.model->setDestination(destination);
        fixture.model->reload();
        settle();
    }

    AppModel& model() { return *fixture.model; }
    // Takes the loaded category's collections out of the model, for a test that hands them over
    // later, as a load that lands in two steps would.
    std::vector<CollectionSummary> holdBackCollections()
    {
        auto collections = fixture.model->collections();
        fixture.model->setCollections({});
        return collections;
    }
    void settle() { QVERIFY(fixture.environment.jobs->settle()); }
    const std::string& path(std::size_t row) const { return fixture.model->files().at(row).path; }
    std::set<std::string> paths(std::initializer_list<std::size_t> rows) const
    {
        std::set<std::string> set;
        for (std::size_t row : rows)
            set.insert(path(row));
        return set;
    }
    std::optional<std::string> urlOf(std::size_t row) const
    {
        return fixture.model->files().at(row).url();
    }
};

// Visible items with this objectName, in tree order.
inline QList<QQuickItem*> shownItems(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> found;
    if (!root || !root->isVisible())
        return found;
    if (root->objectName() == name)
        found << root;
    for (QQuickItem* child : root->childItems())
        found << shownItems(child, name);
    return found;
}

// The shown item with this objectName whose `path` property is `path`.
inline QQuickItem* itemForPath(QQuickItem* root, const QString& name, const std::string& path)
{
    for (QQuickItem* item : shownItems(root, name)) {
        if (item->property("path").toString() == QString::fromStdString(path))
            return item;
    }
    return nullptr;
}

// The item at `index` of a menu, separators included.
inline QQuickItem* menuItemAt(QObject* menu, int index)
{
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
    return item;
}

// The entries of an open menu, top to bottom: their texts, "|" for a separator.
inline QStringList menuEntries(QObject* menu)
{
    QStringList entries;
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem* item = menuItemAt(menu, i);
        if (!item || !item->isVisible())
            continue;
        const QString text = item->property("text").toString();
        entries << (text.isEmpty() ? QStringLiteral("|") : text);
    }
    return entries;
}

// The objectName of the entry the keyboard is on in an open menu; empty on none.
inline QString menuKeyboardEntry(QObject* menu)
{
    QQuickItem* item = menuItemAt(menu, menu->property("currentIndex").toInt());
    return item ? item->objectName() : QString();
}

// Chooses the entry with this objectName the way a keyboard user does: Down until the keyboard
// is on it, then Return. False when Down never reached it.
inline bool chooseWithKeys(ScreenHarness& screen, QObject* menu, const QString& entry)
{
    const int count = menu->property("count").toInt();
    for (int i = 0; i <= count && menuKeyboardEntry(menu) != entry; ++i)
        screen.key(Qt::Key_Down);
    if (menuKeyboardEntry(menu) != entry)
        return false;
    screen.key(Qt::Key_Return);
    return true;
}

// What a right click on `item` opens `menu` with: its entries and the paths it acts on. The
// menu is closed again and the screen's root given back the focus (the harness's plain window
// hands it to its root when a menu closes, where the main window's content keeps its view).
struct MenuShown {
    QStringList entries;
    QStringList paths;
};
inline MenuShown rightClickMenu(ScreenHarness& screen, QObject* menu, QQuickItem* item)
{
    screen.click(item, Qt::RightButton);
    MenuShown shown {menuEntries(menu), menu->property("paths").toStringList()};
    screen.key(Qt::Key_Escape);
    screen.root()->forceActiveFocus();
    screen.settle();
    return shown;
}

// After a key opened `menu`: checks that it stands at `at` and shows what a right click there
// shows, with the keyboard on its first entry, then chooses "Copy Path(s)" with Down and Return
// and waits for it to close. A failure is the test's (QTest::currentTestFailed()).
inline void copyPathsWithKeys(
    ScreenHarness& screen, QObject* menu, QQuickItem* at, const MenuShown& rightClicked)
{
    QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), 10000);
    QVERIFY(at);
    QCOMPARE(menu->property("parent").value<QQuickItem*>(), at);
    QCOMPARE(menuEntries(menu), rightClicked.entries);
    QCOMPARE(menu->property("paths").toStringList(), rightClicked.paths);
    QCOMPARE(menuKeyboardEntry(menu), QStringLiteral("menu.open"));
    QVERIFY(chooseWithKeys(screen, menu, QStringLiteral("menu.copyPaths")));
    QTRY_VERIFY_WITH_TIMEOUT(!menu->property("visible").toBool(), 10000);
}

// Switches the look and paints the window as the detail area would be behind the screen.
inline void setAppearance(ScreenHarness& screen, const QString& appearance)
{
    Theme::instance()->setAppearance(appearance);
    screen.window()->setColor(Theme::instance()->contentBackground());
    screen.settle();
}

inline QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

} // namespace ambrel::test
