/*
 * Qt Test cases for the menu bar table: menuBar() returns the menus, and each menu holds MenuEntry
 * values, some of them separators. Free functions turn an entry plus a MenuState into its title,
 * enabled state and check mark, and also give its shortcut and the name a sentence uses for it.
 * menuEntry looks an entry up by its id, and commandKeyTable pairs ids with key chords. The cases
 * check the full listing of each menu, the id lookups, how state changes each entry, that every
 * chord is unique and not taken by the desktop, and that the key table and the menus agree.
 */
#include <QtTest>

#include "app/model/shell/MenuCommands.h"
#include "app/model/text/CommandKeys.h"

#include <set>

using namespace ambrel;

// Registering MenuState lets it serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(ambrel::MenuState)

namespace {

// One line per entry: "id | title | shortcut", "-" for a separator.
QStringList listing(const Menu& menu, const MenuState& state)
{
    // Each menu is flattened into text so that one QCOMPARE checks order, titles, separators and
    // keys together.
    QStringList lines;
    for (const MenuEntry& entry : menu.entries) {
        if (entry.isSeparator()) {
            lines << QStringLiteral("-");
            continue;
        }
        // Every line is built with the state the caller passes in, so a state-dependent title such
        // as the inspector toggle shows its default-state wording.
        QString line = entry.id() + " | " + menuTitle(entry, state);
        // An entry with no shortcut gives a two-field line, for example "quickSearch | Quick
        // Search…".
        if (const QString keys = menuShortcut(entry); !keys.isEmpty())
            line += " | " + keys;
        lines << line;
    }
    return lines;
}

MenuEntry entry(const char* id)
{
    // value() throws std::bad_optional_access for an unknown id, so a misspelt id in a test stops
    // that test instead of going unnoticed.
    return menuEntry(QString::fromLatin1(id)).value();
}

} // namespace

// The menu bar: its menus, their entries in order with titles and keys, the state-dependent
// titles, enabled states and check marks, and keys that are unique and left to the desktop.
class MenuCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void menusListEveryCommandInOrder_data()
    {
        // menu is the index into menuBar(), title is the marked menu title, and lines is the
        // expected listing under a default MenuState.
        QTest::addColumn<int>("menu");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("File") << 0 << "&File"
                              << QStringList {"quickSearch | Quick Search…", "-",
                                     "settings | Settings… | Ctrl+,",
                                     "rebuildIndex | Rebuild Index", "-",
                                     "closeWindow | Close Window | Ctrl+W", "quit | Quit | Ctrl+Q"};
        QTest::newRow("Edit") << 1 << "&Edit"
                              << QStringList {"putBackLastTrashed | Put Back Last Trashed", "-",
                                     "copyTextFromSelection | Copy Text from Selection | "
                                     "Ctrl+Shift+C"};
        QTest::newRow("View") << 2 << "&View"
                              << QStringList {"toggleInspector | Show Inspector | Ctrl+I", "-",
                                     "asGrid | as Grid | Ctrl+1", "asList | as List | Ctrl+2", "-",
                                     "biggerCards | Bigger Cards | Ctrl+=",
                                     "smallerCards | Smaller Cards | Ctrl+-", "-",
                                     "minimalLook | Minimal Look | Ctrl+Shift+M"};
        QTest::newRow("Go") << 3 << "&Go"
                            << QStringList {"go.home | Home", "go.recents | Recents",
                                   "go.images | Images", "go.videos | Videos", "go.music | Music",
                                   "go.documents | Documents", "go.archives | Archives",
                                   "go.apps | Apps", "go.screenshots | Screenshots",
                                   "go.largeFiles | Large Files",
                                   "go.downloads | Downloaded From | Ctrl+Shift+J",
                                   "go.cleanup | Clean Up | Ctrl+Shift+K",
                                   "go.duplicates | Duplicates | Ctrl+Shift+D"};
        QTest::newRow("Help") << 4 << "&Help"
                              << QStringList {"keyboardShortcuts | Keyboard Shortcuts | Ctrl+/",
                                     "-", "reportProblem | Report a Problem…", "-",
                                     "checkForUpdates | Check for Updates…"};
    }

    void menusListEveryCommandInOrder()
    {
        QFETCH(int, menu);
        QFETCH(QString, title);
        QFETCH(QStringList, lines);
        // The bar must hold exactly five menus; the index is cast to std::size_t for at().
        QCOMPARE(menuBar().size(), std::size_t(5));
        const Menu& shown = menuBar().at(std::size_t(menu));
        QCOMPARE(shown.title, title);
        QCOMPARE(listing(shown, MenuState {}), lines);
    }

    void everyIdFindsItsEntry()
    {
        for (const Menu& menu : menuBar()) {
            for (const MenuEntry& shown : menu.entries) {
                if (!shown.isSeparator())
                    QCOMPARE(menuEntry(shown.id()), std::optional(shown));
            }
        }
        // An empty id, an unknown destination and a bare "go." prefix all look up nothing.
        QCOMPARE(menuEntry(QString()), std::nullopt);
        QCOMPARE(menuEntry("go.nowhere"), std::nullopt);
        QCOMPARE(menuEntry("go."), std::nullopt);
    }

    void stateDecidesTitlesEnabledAndChecks_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<MenuState>("state");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("checked");
        // none keeps every MenuState field at its default, while all turns on the six flags listed
        // below.
        const MenuState none;
        MenuState all;
        all.showsInspector = all.hasSelection = all.minimalLook = all.canRebuild
            = all.canCheckForUpdates = all.canReportProblem = true;
        QTest::newRow("inspector hidden")
            << "toggleInspector" << none << "Show Inspector" << true << false;
        // For the inspector the state changes the title, from Show to Hide, and never the check
        // mark, which stays false in both rows.
        QTest::newRow("inspector shown")
            << "toggleInspector" << all << "Hide Inspector" << true << false;
        QTest::newRow("copy text, no selection")
            << "copyTextFromSelection" << none << "Copy Text from Selection" << false << false;
        QTest::newRow("copy text, a selection")
            << "copyTextFromSelection" << all << "Copy Text from Selection" << true << false;
        // The rebuild, update and report entries are enabled only when their flag in the state is
        // true.
        QTest::newRow("rebuild may not start")
            << "rebuildIndex" << none << "Rebuild Index" << false << false;
        QTest::newRow("rebuild may start")
            << "rebuildIndex" << all << "Rebuild Index" << true << false;
        QTest::newRow("updates without a feed")
            << "checkForUpdates" << none << "Check for Updates…" << false << false;
        QTest::newRow("updates with a feed")
            << "checkForUpdates" << all << "Check for Updates…" << true << false;
        QTest::newRow("no way to report")
            << "reportProblem" << none << "Report a Problem…" << false << false;
        QTest::newRow("report") << "reportProblem" << all << "Report a Problem…" << true << false;
        QTest::newRow("colourful look") << "minimalLook" << none << "Minimal Look" << true << false;
        // minimalLook is the only row where checked is true, and it depends on the minimalLook
        // flag.
        QTest::newRow("minimal look") << "minimalLook" << all << "Minimal Look" << true << true;
        // These entries have no condition, so they stay enabled even with no flags set.
        QTest::newRow("put back, nothing set")
            << "putBackLastTrashed" << none << "Put Back Last Trashed" << true << false;
        QTest::newRow("go, nothing set")
            << "go.duplicates" << none << "Duplicates" << true << false;
        QTest::newRow("quick search, nothing set")
            << "quickSearch" << none << "Quick Search…" << true << false;
        QTest::newRow("quit, nothing set") << "quit" << none << "Quit" << true << false;
    }

    void stateDecidesTitlesEnabledAndChecks()
    {
        QFETCH(QString, id);
        QFETCH(MenuState, state);
        QFETCH(QString, title);
        QFETCH(bool, enabled);
        QFETCH(bool, checked);
        // value() makes an id missing from the bar fail here rather than produce a default entry.
        const MenuEntry shown = menuEntry(id).value();
        QCOMPARE(menuTitle(shown, state), title);
        QCOMPARE(menuEnabled(shown, state), enabled);
        QCOMPARE(menuChecked(shown, state), checked);
    }

    // The name a sentence gives a command: no ellipsis, no title that only goes on from its
    // menu's, one name whatever the state.
    void commandNames_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        // Both "…" endings are dropped, the "as" titles gain their menu's word, and the
        // state-dependent title becomes one combined name.
        QTest::newRow("ellipsis") << "settings"
                                  << "Settings";
        QTest::newRow("ellipsis after two words") << "checkForUpdates"
                                                  << "Check for Updates";
        QTest::newRow("as Grid") << "asGrid"
                                 << "View as Grid";
        QTest::newRow("as List") << "asList"
                                 << "View as List";
        QTest::newRow("by state") << "toggleInspector"
                                  << "Show or Hide Inspector";
        QTest::newRow("plain") << "closeWindow"
                               << "Close Window";
        QTest::newRow("destination") << "go.downloads"
                                     << "Downloaded From";
    }

    void commandNames()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        // qPrintable's temporary buffer lives until the end of this full expression, which covers
        // the entry() call.
        QCOMPARE(menuCommandName(entry(qPrintable(id))), name);
    }

    // A menu's name and the letter Alt opens it with, from its marked title.
    void menuNamesAndMnemonics_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mnemonic"); // empty: none
        // The letter after a single "&" becomes the mnemonic in upper case: "E&xtras" gives "X".
        QTest::newRow("first letter") << "&File"
                                      << "File"
                                      << "F";
        QTest::newRow("inner letter") << "E&xtras"
                                      << "Extras"
                                      << "X";
        // "&&" stands for a literal ampersand and marks no letter, so the following "&L" still
        // supplies the mnemonic.
        QTest::newRow("a doubled mark is an ampersand") << "Tags && &Labels"
                                                        << "Tags & Labels"
                                                        << "L";
        QTest::newRow("only an ampersand") << "A && B"
                                           << "A & B" << QString();
        QTest::newRow("no mark") << "Window"
                                 << "Window" << QString();
        // A trailing "&" has no letter to mark, so it is dropped from the name and gives no
        // mnemonic.
        QTest::newRow("a mark at the end") << "Help&"
                                           << "Help" << QString();
    }

    void menuNamesAndMnemonics()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QFETCH(QString, mnemonic);
        // Only the title matters here, so the menu is given no entries.
        const Menu menu {title, {}};
        QCOMPARE(menuName(menu), name);
        const auto letter = menuMnemonic(menu);
        // When there is no mnemonic the result is compared as an empty QString, which matches the
        // empty data column.
        QCOMPARE(letter ? QString(*letter) : QString(), mnemonic);
    }

    void onlyMinimalLookIsCheckable()
    {
        for (const Menu& menu : menuBar()) {
            for (const MenuEntry& shown : menu.entries)
                QCOMPARE(menuCheckable(shown), shown.id() == "minimalLook");
        }
        // A separator is neither enabled nor titled.
        QVERIFY(!menuEnabled(MenuEntry::separator(), MenuState {}));
        QCOMPARE(menuTitle(MenuEntry::separator(), MenuState {}), QString());
    }

    void keysAreUniqueAndLeftToTheDesktop()
    {
        // Chords a Linux desktop takes before any application sees them.
        const std::set<QString> desktop {"Ctrl+Alt+T", "Ctrl+Alt+Del", "Ctrl+Alt+L", "Ctrl+Alt+D",
            "Alt+Tab", "Alt+F4", "Alt+F2", "Alt+Shift+Space"};
        // insert().second is false when a chord has been seen before, which names the duplicate in
        // the failure message.
        std::set<QString> seen;
        for (const Menu& menu : menuBar()) {
            for (const MenuEntry& shown : menu.entries) {
                const QString keys = menuShortcut(shown);
                if (keys.isEmpty())
                    continue;
                QVERIFY2(seen.insert(keys).second, qPrintable(keys + " is used twice"));
                // std::set::contains needs C++20.
                QVERIFY2(!desktop.contains(keys), qPrintable(keys + " belongs to the desktop"));
            }
        }
        // Pinning one known chord keeps the loop above from passing when every shortcut is empty.
        QCOMPARE(menuShortcut(entry("minimalLook")), QStringLiteral("Ctrl+Shift+M"));
    }

    // The key table names only commands the menu bar holds: a key under a misspelt id would be
    // bound by no menu while the shortcuts card still showed it.
    void everyKeyIsBoundByAMenuEntry()
    {
        // A non-empty table keeps the loop below from passing when there is nothing to check.
        QVERIFY(!commandKeyTable().empty());
        for (const auto& [id, keys] : commandKeyTable()) {
            // Each table id must resolve to a menu entry, and that entry's shortcut must equal the
            // table's chord exactly.
            const auto shown = menuEntry(id);
            QVERIFY2(shown, qPrintable(id + " is in no menu"));
            QCOMPARE(menuShortcut(*shown), keys);
        }
        // An id missing from the table gives an empty string.
        QCOMPARE(commandKeys(QStringLiteral("go.nowhere")), QString());
    }
};

QTEST_GUILESS_MAIN(MenuCommandsTest)
#include "MenuCommandsTest.moc"
