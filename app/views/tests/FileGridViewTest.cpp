// The file grid offscreen over the recents of a real temporary index (13 files, five columns
// at 1000 points): clicks with Ctrl and Shift, the arrow keys with and without Shift, Space for
// the preview and Return to open through the recording opener, the background click, the
// context menu's entries and its copies on the clipboard, the same menu opened and chosen from
// with the keyboard, and what a card drags out.
// Screenshots in light and dark.

#include "app/views/Theme.h"
#include "app/views/tests/LibraryScreenFixture.h"

#include <QQmlProperty>
#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

namespace {

struct Grid {
    LibraryScreenFixture library;
    ScreenHarness screen {QSize(1000, 700)};

    bool load()
    {
        if (!screen.load(QStringLiteral("FileGridView")))
            return false;
        screen.root()->forceActiveFocus();
        return screen.settle();
    }
    QQuickItem* card(std::size_t row)
    {
        return itemForPath(screen.root(), QStringLiteral("fileCard"), library.path(row));
    }
    QObject* menu() { return screen.find<QObject>(QStringLiteral("fileContextMenu")); }
    QQuickItem* menuItem(const char* id)
    {
        return screen.find(QStringLiteral("menu.") + QLatin1String(id));
    }
    std::set<std::string> selection() { return library.model().selection(); }
};

} // namespace

class FileGridViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() { resetLook(); }

    void layout()
    {
        Grid grid;
        QVERIFY(grid.load());
        QVERIFY(grid.library.model().files().size() >= 12);
        QCOMPARE(grid.screen.root()->property("columns").toInt(), 5);
        QCOMPARE(grid.screen.root()->property("side").toDouble(), 177.0);
        // The first row's cards stand side by side, 16 apart, from 24 in.
        const QPointF first = grid.card(0)->mapToScene({0, 0});
        const QPointF second = grid.card(1)->mapToScene({0, 0});
        QCOMPARE(first.x(), 24.0);
        QCOMPARE(second.x() - first.x(), 177.0 + 16.0);
        QCOMPARE(grid.card(5)->mapToScene({0, 0}).x(), 24.0);
        QCOMPARE(textOf(grid.card(0)->findChild<QQuickItem*>("cardName")),
            QString::fromStdString(grid.library.model().files()[0].name));
        QVERIFY(!grid.screen.screenshot(QStringLiteral("light")).isEmpty());
        setAppearance(grid.screen, QStringLiteral("dark"));
        grid.screen.click(grid.card(2));
        QVERIFY(!grid.screen.screenshot(QStringLiteral("dark")).isEmpty());
    }

    // Plain, Shift and Ctrl clicks; an open preview follows each click; a click between the
    // cards clears the selection.
    void clicks()
    {
        Grid grid;
        QVERIFY(grid.load());
        grid.screen.click(grid.card(2));
        QCOMPARE(grid.selection(), grid.library.paths({2}));
        grid.screen.click(grid.card(6), Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(grid.selection(), grid.library.paths({2, 3, 4, 5, 6}));
        // Shift again anchors at the file last clicked, not at the set's first path.
        grid.screen.click(grid.card(8), Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(grid.selection(), grid.library.paths({6, 7, 8}));
        grid.screen.click(grid.card(7), Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(grid.selection(), grid.library.paths({6, 8}));
        grid.screen.click(grid.card(1), Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(grid.selection(), grid.library.paths({1, 6, 8}));
        QVERIFY(!grid.library.model().previewURL());

        grid.library.model().setPreviewURL(grid.library.urlOf(1));
        grid.screen.click(grid.card(4));
        QCOMPARE(grid.selection(), grid.library.paths({4}));
        QCOMPARE(grid.library.model().previewURL(), grid.library.urlOf(4));
        grid.library.model().setPreviewURL(std::nullopt);

        // Between the first and the second card of the first row.
        const QPointF gap = grid.card(0)->mapToScene({177.0 + 8.0, 40.0});
        QTest::mouseClick(grid.screen.window(), Qt::LeftButton, {}, gap.toPoint());
        QVERIFY(grid.screen.settle());
        QVERIFY(grid.selection().empty());
    }

    // The arrows move a cursor by a file or a row; Shift adds the files passed over; Up on the
    // first row goes to the first file; Space toggles the preview of the cursor's file; Return
    // opens the selection.
    void keys()
    {
        Grid grid;
        QVERIFY(grid.load());
        // No cursor yet: the first arrow selects the first file, whatever the arrow.
        grid.screen.key(Qt::Key_Down);
        QCOMPARE(grid.selection(), grid.library.paths({0}));
        grid.screen.key(Qt::Key_Right);
        QCOMPARE(grid.selection(), grid.library.paths({1}));
        grid.screen.key(Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(grid.selection(), grid.library.paths({1, 2, 3, 4, 5, 6}));

        // The preview shows the cursor's file, the last one moved to.
        grid.screen.key(Qt::Key_Space);
        QCOMPARE(grid.library.model().previewURL(), grid.library.urlOf(6));
        grid.screen.key(Qt::Key_Space);
        QVERIFY(!grid.library.model().previewURL());

        grid.screen.key(Qt::Key_Return);
        QSet<QString> opened;
        for (const QUrl& url : grid.library.fixture.opened)
            opened << url.toLocalFile();
        QSet<QString> expected;
        for (const auto& path : grid.library.paths({1, 2, 3, 4, 5, 6}))
            expected << QString::fromStdString(path);
        QCOMPARE(opened, expected);

        grid.screen.key(Qt::Key_Up);
        QCOMPARE(grid.selection(), grid.library.paths({1}));
        grid.screen.key(Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(grid.selection(), grid.library.paths({0, 1}));
        grid.screen.key(Qt::Key_Left);
        QCOMPARE(grid.selection(), grid.library.paths({0}));
        // An open preview follows the cursor.
        grid.library.model().setPreviewURL(grid.library.urlOf(0));
        grid.screen.key(Qt::Key_Right);
        QCOMPARE(grid.library.model().previewURL(), grid.library.urlOf(1));
    }

    // The card under the keyboard's cursor wears the focus ring once a key moved it, in light
    // and dark; a click hides the ring, and only one card ever wears it.
    void focusRingFollowsTheKeys()
    {
        Grid grid;
        QVERIFY(grid.load());
        const auto ringed = [&] {
            QList<QQuickItem*> cards;
            for (QQuickItem* ring : shownItems(grid.screen.root(), "cardFocusRing"))
                cards << ring->parentItem()->parentItem();
            return cards;
        };
        QVERIFY(ringed().isEmpty());
        grid.screen.key(Qt::Key_Down);
        QCOMPARE(ringed(), QList<QQuickItem*> {grid.card(0)});
        grid.screen.key(Qt::Key_Right);
        QCOMPARE(ringed(), QList<QQuickItem*> {grid.card(1)});
        grid.screen.key(Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(ringed(), QList<QQuickItem*> {grid.card(6)});
        QVERIFY(!grid.screen.screenshot("focus-ring-light").isEmpty());
        Theme::instance()->setAppearance(QStringLiteral("dark"));
        QVERIFY(!grid.screen.screenshot("focus-ring-dark").isEmpty());
        grid.screen.click(grid.card(3));
        QVERIFY(ringed().isEmpty());
        grid.screen.key(Qt::Key_Left);
        QCOMPARE(ringed(), QList<QQuickItem*> {grid.card(2)});
    }

    // A name shows on one line: its line breaks drawn as a symbol, cut in the middle so that
    // its end stays, and aligned to the left like every other name, right-to-left ones too.
    void namesOnOneLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("cut");
        QTest::newRow("plain") << "report.pdf"
                               << "report.pdf" << false;
        QTest::newRow("line break")
            << "Quarterly\nreport.pdf" << QStringLiteral("Quarterly\u23CEreport.pdf") << false;
        QTest::newRow("long with line breaks")
            << "The quarterly report\r\nof the whole team\nfinal version.pdf"
            << QStringLiteral("The quarterly report\u23CEof the whole team\u23CEfinal version.pdf")
            << true;
        QTest::newRow("right to left")
            << QStringLiteral("\u05D3\u05D5\u05D7 \u05E9\u05E0\u05EA\u05D9.pdf")
            << QStringLiteral("\u05D3\u05D5\u05D7 \u05E9\u05E0\u05EA\u05D9.pdf") << false;
    }

    void namesOnOneLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(bool, cut);
        ScreenFixture fixture;
        ScreenHarness screen({400, 400});
        QVERIFY(
            screen.load("FileCard", {{"name", name}, {"side", 177.0}, {"category", "documents"}}));
        auto* text = screen.find("cardName");
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), shown);
        QCOMPARE(text->property("lineCount").toInt(), 1);
        QCOMPARE(text->property("truncated").toBool(), cut);
        QCOMPARE(text->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignLeft));
        // Its accessible name keeps the name as it is.
        QVERIFY(QQmlProperty(screen.root(), "Accessible.name", qmlContext(screen.root()))
                    .read()
                    .toString()
                    .startsWith(name));
        if (QString(QTest::currentDataTag()) == "long with line breaks")
            QVERIFY(!screen.screenshot("name-with-line-breaks").isEmpty());
    }

    // The last row's Down goes to the last file and scrolls it into view.
    void scrollsToTheCursor()
    {
        Grid grid;
        grid.screen.window()->resize(1000, 300);
        QVERIFY(grid.load());
        for (int i = 0; i < 4; ++i)
            grid.screen.key(Qt::Key_Down);
        const std::size_t last = grid.library.model().files().size() - 1;
        QCOMPARE(grid.selection(), grid.library.paths({last}));
        auto* view = grid.screen.find(QStringLiteral("fileGrid"));
        QVERIFY(view->property("contentY").toDouble() > 0);
        QQuickItem* card = grid.card(last);
        QVERIFY(card);
        const QPointF bottom = card->mapToItem(view, QPointF(0, card->height()));
        QVERIFY(bottom.y() <= view->height() + 0.5);
    }

    // A card outside the selection: the menu acts on it alone ("Copy Path") and leaves the
    // selection; a card inside a selection of three: on all three ("Copy Paths").
    void contextMenu()
    {
        Grid grid;
        QVERIFY(grid.load());
        grid.screen.click(grid.card(0));
        grid.screen.click(grid.card(2), Qt::LeftButton, Qt::ShiftModifier);
        const auto three = grid.library.paths({0, 1, 2});
        QCOMPARE(grid.selection(), three);

        grid.screen.click(grid.card(7), Qt::RightButton);
        QCOMPARE(grid.selection(), three);
        QCOMPARE(menuEntries(grid.menu()),
            (QStringList {"Open", "Quick Look", "Show in File Manager", "|", "Copy", "Copy Path",
                "Copy Text", "|", "Move to Trash"}));
        QVERIFY(!grid.screen.screenshot(QStringLiteral("menu")).isEmpty());
        grid.screen.click(grid.menuItem("copyPaths"));
        QCOMPARE(clipboardText(), QString::fromStdString(grid.library.path(7)));
        QCOMPARE(grid.selection(), three);

        grid.screen.click(grid.card(1), Qt::RightButton);
        QCOMPARE(menuEntries(grid.menu()),
            (QStringList {"Open", "Quick Look", "Show in File Manager", "|", "Copy", "Copy Paths",
                "Copy Text", "|", "Move to Trash"}));
        grid.screen.click(grid.menuItem("copyPaths"));
        QStringList sorted;
        for (const auto& path : three)
            sorted << QString::fromStdString(path);
        sorted.sort();
        QCOMPARE(clipboardText(), sorted.join('\n'));

        // Quick Look shows the cursor's file (the last clicked), not the set's first path.
        grid.screen.click(grid.card(1), Qt::RightButton);
        grid.screen.click(grid.menuItem("quickLook"));
        QCOMPARE(grid.library.model().previewURL(), grid.library.urlOf(2));

        grid.screen.click(grid.card(1), Qt::RightButton);
        grid.screen.click(grid.menuItem("showInFileManager"));
        QCOMPARE(grid.library.fixture.shown.size(), 1);
        QCOMPARE(grid.library.fixture.shown.first().size(), 3);
    }

    // The Menu key and Shift+F10 open the selection's menu at its cursor card, the card a
    // right click would open it on, with the same entries; the keyboard starts on the first
    // entry and chooses "Copy Path(s)" with Down and Return. F10 alone, or nothing selected,
    // opens nothing.
    void keyboardMenu_data()
    {
        QTest::addColumn<QList<int>>("clicked"); // in order, the first plain, the rest with Shift
        QTest::addColumn<int>("selectedElsewhere"); // a card selected through the model, or -1
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("at"); // the cursor card the menu opens at; -1: no menu
        QTest::addColumn<QList<int>>("copied");
        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        QTest::newRow("Menu key, one file")
            << QList<int> {7} << -1 << int(Qt::Key_Menu) << none << 7 << QList<int> {7};
        QTest::newRow("Shift+F10, one file")
            << QList<int> {7} << -1 << int(Qt::Key_F10) << shift << 7 << QList<int> {7};
        QTest::newRow("Menu key, a range: at its cursor")
            << QList<int> {4, 2} << -1 << int(Qt::Key_Menu) << none << 2 << QList<int> {2, 3, 4};
        QTest::newRow("selected from elsewhere, no cursor")
            << QList<int> {} << 9 << int(Qt::Key_Menu) << none << 9 << QList<int> {9};
        QTest::newRow("F10 alone")
            << QList<int> {7} << -1 << int(Qt::Key_F10) << none << -1 << QList<int> {};
        QTest::newRow("nothing selected")
            << QList<int> {} << -1 << int(Qt::Key_Menu) << none << -1 << QList<int> {};
    }
    void keyboardMenu()
    {
        QFETCH(QList<int>, clicked);
        QFETCH(int, selectedElsewhere);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, at);
        QFETCH(QList<int>, copied);
        Grid grid;
        QVERIFY(grid.load());
        for (int i = 0; i < clicked.size(); ++i)
            grid.screen.click(grid.card(std::size_t(clicked[i])), Qt::LeftButton,
                i == 0 ? Qt::NoModifier : Qt::ShiftModifier);
        if (selectedElsewhere >= 0)
            grid.library.model().setSelection(grid.library.paths({std::size_t(selectedElsewhere)}));
        QVERIFY(grid.screen.settle());
        const auto selected = grid.selection();
        QObject* menu = grid.menu();
        MenuShown rightClicked;
        if (at >= 0) {
            rightClicked = rightClickMenu(grid.screen, menu, grid.card(std::size_t(at)));
            // A low window scrolled to its end: the first row's cards are out of view, and
            // opening the menu on one has to bring it back.
            grid.screen.window()->resize(1000, 300);
            grid.screen.root()->setHeight(300);
            QVERIFY(grid.screen.settle());
            QMetaObject::invokeMethod(
                grid.screen.find(QStringLiteral("fileGrid")), "positionViewAtEnd");
            QVERIFY(grid.screen.settle());
        }

        grid.screen.key(key, Qt::KeyboardModifiers(modifiers));
        if (at < 0) {
            QVERIFY(!menu->property("visible").toBool());
            QCOMPARE(grid.selection(), selected);
            return;
        }
        // The card the menu stands at is in view.
        QQuickItem* card = grid.card(std::size_t(at));
        QVERIFY(card);
        auto* view = grid.screen.find(QStringLiteral("fileGrid"));
        const double top = card->mapToItem(view, QPointF(0, 0)).y();
        QVERIFY2(top >= -0.5 && top + card->height() <= view->height() + 0.5,
            qPrintable(
                QStringLiteral("card at %1 in a view %2 high").arg(top).arg(view->height())));
        if (QTest::currentDataTag() == QByteArray("Menu key, one file")) {
            QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), 10000);
            QVERIFY(!grid.screen.screenshot(QStringLiteral("keyboard-menu")).isEmpty());
        }
        copyPathsWithKeys(grid.screen, menu, grid.card(std::size_t(at)), rightClicked);
        if (QTest::currentTestFailed())
            return;
        QStringList expected;
        for (int row : copied)
            expected << QString::fromStdString(grid.library.path(std::size_t(row)));
        expected.sort();
        QCOMPARE(clipboardText(), expected.join('\n'));
        QCOMPARE(grid.selection(), selected);
    }

    // A double click opens that file alone; a card drags out its own file whatever else is
    // selected.
    void openAndDrag()
    {
        Grid grid;
        QVERIFY(grid.load());
        grid.screen.click(grid.card(0));
        grid.screen.click(grid.card(3), Qt::LeftButton, Qt::ShiftModifier);
        const QVariantMap data = grid.card(2)->property("dragData").toMap();
        QCOMPARE(data.value("text/uri-list").toString(),
            QString::fromStdString(grid.library.model().files()[2].url()) + "\r\n");
        grid.screen.doubleClick(grid.card(5));
        QCOMPARE(grid.library.fixture.opened.size(), 1);
        QCOMPARE(grid.library.fixture.opened.first().toLocalFile(),
            QString::fromStdString(grid.library.path(5)));
    }

    // Under the pointer, a card of a file with text offers to copy it; the button copies that
    // file's text alone.
    void copyTextButton()
    {
        Grid grid;
        const std::string path = grid.library.path(3);
        {
            auto record = grid.library.fixture.library.store->record(path).value();
            ExtractedContent content;
            content.text = "Invoice 2023 total";
            grid.library.fixture.library.store->updateText({{path, record.modifiedAt, content}});
        }
        grid.library.model().reload();
        grid.library.settle();
        QVERIFY(grid.load());
        QVERIFY(!grid.screen.find(QStringLiteral("copyTextButton")));
        QTest::mouseMove(grid.screen.window(),
            grid.card(3)->mapToScene({grid.card(3)->width() / 2, 40}).toPoint());
        QVERIFY(grid.screen.settle());
        auto* button = grid.screen.find(QStringLiteral("copyTextButton"));
        QVERIFY(button && button->isVisible());
        QVERIFY(!grid.screen.screenshot(QStringLiteral("copy-text")).isEmpty());
        grid.screen.click(button);
        grid.library.settle();
        QCOMPARE(grid.library.fixture.environment.recorded->clipboard,
            std::vector<std::string> {"Invoice 2023 total"});
        // Hovering a card without text shows no button.
        QTest::mouseMove(grid.screen.window(),
            grid.card(4)->mapToScene({grid.card(4)->width() / 2, 40}).toPoint());
        QVERIFY(grid.screen.settle());
        QVERIFY(!grid.screen.find(QStringLiteral("copyTextButton")));
    }

private:
    static QString textOf(QQuickItem* item)
    {
        return item ? item->property("text").toString() : QString();
    }
};

QTEST_MAIN(FileGridViewTest)
#include "FileGridViewTest.moc"
