// The keyboard-shortcuts card: its rows, the keys the menus bind, and the hot key the user has.

#include "app/model/window/ShortcutsCard.h"
#include "app/model/text/CommandKeys.h"

#include <QtTest>

using namespace ambrel;

// Registering this type lets hotKey_data keep a present-but-empty recording apart from no
// recording at all.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Returns the keys of the first row with this title across all sections. When no row has the
// title, it returns "<missing>", so a renamed row fails the comparison with a readable value
// instead of matching an expected empty string.
QString keysOf(const std::vector<ShortcutSection>& sections, const QString& title)
{
    for (const auto& section : sections) {
        for (const auto& row : section.rows) {
            if (row.title == title)
                return row.keys;
        }
    }
    return QStringLiteral("<missing>");
}

} // namespace

class ShortcutsCardTest : public QObject {
    Q_OBJECT

private slots:
    void card()
    {
        // The recorded hot key passed here should appear unchanged as the keys of the first Find
        // row.
        const auto sections = shortcutSections(QStringLiteral("Alt+Shift+Space"));
        QCOMPARE(sections.size(), std::size_t(3));
        QCOMPARE(sections[0].title, QString("Find"));
        QCOMPARE(sections[1].title, QString("View"));
        QCOMPARE(sections[2].title, QString("Tidy Up"));
        // There are fifteen rows across the three sections, so adding or dropping a row must
        // change this count.
        QCOMPARE(sections[0].rows.size() + sections[1].rows.size() + sections[2].rows.size(),
            std::size_t(15));
        QCOMPARE(sections[0].rows.front().title, QString("Quick Search from any app"));
        QCOMPARE(sections[0].rows.front().keys, QString("Alt+Shift+Space"));
        QCOMPARE(keysOf(sections, "Search in Ambrel"), QString("Ctrl+F"));
        QCOMPARE(keysOf(sections, "Quick Look"), QString("Space"));
        // The four arrow keys are written as one string, separated by spaces.
        QCOMPARE(keysOf(sections, "Move around the grid"), QString("\u2190 \u2192 \u2191 \u2193"));
        QCOMPARE(sections[2].rows.back().title, QString("Settings"));
        // The footnote's wording is not pinned here; the test only requires that there is one.
        QVERIFY(!shortcutsFootnote().isEmpty());
    }

    // Every key the card names for a menu command is the key the menu binds: the menus take
    // their keys from the same table (MenuCommandsTest checks that side).
    void keysAgreeWithTheMenus_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("command");
        QTest::newRow("downloads") << "Downloaded From"
                                   << "go.downloads";
        QTest::newRow("copy text") << "Copy text from images"
                                   << "copyTextFromSelection";
        QTest::newRow("inspector") << "Inspector"
                                   << "toggleInspector";
        QTest::newRow("grid") << "Grid"
                              << "asGrid";
        QTest::newRow("list") << "List"
                              << "asList";
        QTest::newRow("bigger") << "Bigger cards"
                                << "biggerCards";
        QTest::newRow("smaller") << "Smaller cards"
                                 << "smallerCards";
        QTest::newRow("minimal") << "Minimal look"
                                 << "minimalLook";
        QTest::newRow("clean up") << "Clean Up"
                                  << "go.cleanup";
        QTest::newRow("duplicates") << "Duplicates"
                                    << "go.duplicates";
        QTest::newRow("settings") << "Settings"
                                  << "settings";
    }

    void keysAgreeWithTheMenus()
    {
        QFETCH(QString, title);
        QFETCH(QString, command);
        // This guard is needed because, if a command had no key, the card row and the table could
        // both be empty and would compare equal, hiding the missing binding.
        QVERIFY(!commandKeys(command).isEmpty());
        // The menu rows do not depend on the hot key, so building the card with no recording is
        // enough for them.
        QCOMPARE(keysOf(shortcutSections(std::nullopt), title), commandKeys(command));
    }

    // The card shows the shortcut the user recorded, and says so when there is none instead
    // of naming the default the user turned off.
    void hotKey_data()
    {
        QTest::addColumn<std::optional<QString>>("recorded");
        QTest::addColumn<QString>("keys");
        QTest::newRow("default") << std::optional<QString>("Alt+Shift+Space") << "Alt+Shift+Space";
        QTest::newRow("own choice") << std::optional<QString>("Ctrl+Alt+K") << "Ctrl+Alt+K";
        // A recording that was cleared to an empty string and a system with no hot-key facility
        // both read "Not set". Neither falls back to the default.
        QTest::newRow("cleared") << std::optional<QString>("") << "Not set";
        QTest::newRow("no facility") << std::optional<QString>() << "Not set";
    }

    void hotKey()
    {
        QFETCH(std::optional<QString>, recorded);
        QFETCH(QString, keys);
        QCOMPARE(keysOf(shortcutSections(recorded), "Quick Search from any app"), keys);
    }
};

QTEST_GUILESS_MAIN(ShortcutsCardTest)
#include "ShortcutsCardTest.moc"
