// The file list offscreen over the recents of a real temporary index: the five columns and
// their cells, headers that do not re-sort, click selection, Space for the preview, the context
// menu of a row inside and outside the selection and none below the rows, and the same menu
// opened and chosen from with the keyboard. Screenshots in light and dark.

#include "app/views/Theme.h"
#include "app/views/tests/LibraryScreenFixture.h"

#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

namespace {

struct List {
    LibraryScreenFixture library;
    ScreenHarness screen {QSize(900, 460)};

    bool load()
    {
        if (!screen.load(QStringLiteral("FileListView")))
            return false;
        screen.root()->forceActiveFocus();
        return screen.settle();
    }
    QQuickItem* row(std::size_t index)
    {
        return itemForPath(screen.root(), QStringLiteral("fileRow"), library.path(index));
    }
    // The rows' names from top to bottom.
    QStringList names()
    {
        QList<QQuickItem*> rows = shownItems(screen.root(), QStringLiteral("fileRow"));
        std::sort(
            rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        QStringList shown;
        for (QQuickItem* row : rows)
            shown << row->property("name").toString();
        return shown;
    }
    QString cell(std::size_t index, const char* column)
    {
        const auto cells = shownItems(row(index), QStringLiteral("cell.") + column);
        return cells.size() == 1 ? cells.first()->property("text").toString() : QString("<none>");
    }
    QObject* menu() { return screen.find<QObject>(QStringLiteral("fileContextMenu")); }
};

} // namespace

class FileListViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() { resetLook(); }

    void columnsAndCells()
    {
        List list;
        QVERIFY(list.load());
        QStringList headers;
        for (const char* id : {"name", "kind", "size", "date", "from"}) {
            auto* header = list.screen.find(QStringLiteral("columnHeader.") + id);
            QVERIFY2(header, id);
            headers << header->childItems().first()->property("text").toString();
        }
        QCOMPARE(headers, (QStringList {"Name", "Kind", "Size", "Date", "From"}));
        const auto& files = list.library.model().files();
        std::size_t gmail = files.size();
        std::size_t local = files.size();
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (files[i].source == std::optional<std::string>("gmail"))
                gmail = i;
            if (!files[i].source && local == files.size())
                local = i;
        }
        QVERIFY(gmail < files.size() && local < files.size());
        QCOMPARE(list.cell(gmail, "name"), QString("report.pdf"));
        QCOMPARE(list.cell(gmail, "size"), QString("120 KB"));
        QCOMPARE(list.cell(gmail, "from"), QString("Gmail"));
        // No source: an empty cell, not a dash.
        QCOMPARE(list.cell(local, "from"), QString());
        QVERIFY(!list.screen.screenshot(QStringLiteral("light")).isEmpty());
        setAppearance(list.screen, QStringLiteral("dark"));
        list.screen.click(list.row(1));
        QVERIFY(!list.screen.screenshot(QStringLiteral("dark")).isEmpty());
    }

    // Clicking a column's title changes neither the order nor the sort.
    void headersDoNotSort()
    {
        List list;
        QVERIFY(list.load());
        const QStringList before = list.names();
        const FileSort sort = list.library.model().sort();
        for (const char* id : {"name", "kind", "size", "date", "from"}) {
            list.screen.click(list.screen.find(QStringLiteral("columnHeader.") + id));
            list.library.settle();
            QVERIFY(list.screen.settle());
            QCOMPARE(list.names(), before);
            QCOMPARE(list.library.model().sort(), sort);
        }
    }

    void selectionAndKeys()
    {
        List list;
        QVERIFY(list.load());
        // Space with nothing selected previews the first file; again, closes it.
        list.screen.key(Qt::Key_Space);
        QCOMPARE(list.library.model().previewURL(), list.library.urlOf(0));
        list.screen.key(Qt::Key_Space);
        QVERIFY(!list.library.model().previewURL());

        list.screen.click(list.row(1));
        QCOMPARE(list.library.model().selection(), list.library.paths({1}));
        list.screen.click(list.row(4), Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(list.library.model().selection(), list.library.paths({1, 2, 3, 4}));
        list.screen.click(list.row(2), Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(list.library.model().selection(), list.library.paths({1, 3, 4}));
        list.screen.key(Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(list.library.model().selection(), list.library.paths({1, 2, 3, 4}));
        list.screen.key(Qt::Key_Return);
        QCOMPARE(list.library.fixture.opened.size(), 4);
    }

    void contextMenu()
    {
        List list;
        QVERIFY(list.load());
        list.screen.click(list.row(0));
        list.screen.click(list.row(1), Qt::LeftButton, Qt::ControlModifier);
        auto* menu = list.screen.find<QObject>(QStringLiteral("fileContextMenu"));
        // Outside the selection: that row alone.
        list.screen.click(list.row(3), Qt::RightButton);
        QVERIFY(menu->property("visible").toBool());
        QCOMPARE(menu->property("paths").toStringList(),
            QStringList {QString::fromStdString(list.library.path(3))});
        QVERIFY(menuEntries(menu).contains("Copy Path"));
        list.screen.key(Qt::Key_Escape);
        // Inside the selection: all selected rows.
        list.screen.click(list.row(1), Qt::RightButton);
        QCOMPARE(menu->property("paths").toStringList().size(), 2);
        QVERIFY(menuEntries(menu).contains("Copy Paths"));
        list.screen.key(Qt::Key_Escape);
        QVERIFY(!menu->property("visible").toBool());
        // Below the last row: no menu, and the selection stays.
        const QPointF below(400, list.screen.window()->height() - 10);
        QTest::mouseClick(list.screen.window(), Qt::RightButton, {}, below.toPoint());
        QVERIFY(list.screen.settle());
        QVERIFY(!menu->property("visible").toBool());
        QCOMPARE(list.library.model().selection(), list.library.paths({0, 1}));
    }

    // The Menu key and Shift+F10 open the selection's menu under its cursor row, with the
    // entries a right click on that row gives; Down and Return choose "Copy Path(s)". F10
    // alone opens nothing.
    void keyboardMenu_data()
    {
        QTest::addColumn<QList<int>>("clicked"); // in order, the first plain, the rest with Ctrl
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("at"); // the cursor row the menu opens under; -1: no menu
        QTest::addColumn<QList<int>>("copied");
        const int none = Qt::NoModifier;
        QTest::newRow("Menu key, one file")
            << QList<int> {3} << int(Qt::Key_Menu) << none << 3 << QList<int> {3};
        QTest::newRow("Shift+F10, two files") << QList<int> {5, 1} << int(Qt::Key_F10)
                                              << int(Qt::ShiftModifier) << 1 << QList<int> {1, 5};
        QTest::newRow("F10 alone")
            << QList<int> {3} << int(Qt::Key_F10) << none << -1 << QList<int> {};
    }
    void keyboardMenu()
    {
        QFETCH(QList<int>, clicked);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, at);
        QFETCH(QList<int>, copied);
        List list;
        QVERIFY(list.load());
        for (int i = 0; i < clicked.size(); ++i)
            list.screen.click(list.row(std::size_t(clicked[i])), Qt::LeftButton,
                i == 0 ? Qt::NoModifier : Qt::ControlModifier);
        const auto selected = list.library.model().selection();
        QObject* menu = list.menu();
        MenuShown rightClicked;
        if (at >= 0)
            rightClicked = rightClickMenu(list.screen, menu, list.row(std::size_t(at)));

        list.screen.key(key, Qt::KeyboardModifiers(modifiers));
        if (at < 0) {
            QVERIFY(!menu->property("visible").toBool());
            return;
        }
        copyPathsWithKeys(list.screen, menu, list.row(std::size_t(at)), rightClicked);
        if (QTest::currentTestFailed())
            return;
        QStringList expected;
        for (int row : copied)
            expected << QString::fromStdString(list.library.path(std::size_t(row)));
        expected.sort();
        QCOMPARE(clipboardText(), expected.join('\n'));
        QCOMPARE(list.library.model().selection(), selected);
    }
};

QTEST_MAIN(FileListViewTest)
#include "FileListViewTest.moc"
