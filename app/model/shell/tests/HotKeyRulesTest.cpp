// Which chords may be the global hot key: a modifier that applications do not type with (Ctrl,
// Alt, Super), or a function key; never a bare key, Shift with a key, modifiers alone, or keys
// Ambrel's main window answers (its menu commands', its menus' Alt+letter, its own).

#include "app/model/shell/HotKeyRules.h"
#include "app/model/shell/MenuCommands.h"
#include "app/model/text/CommandKeys.h"
#include "app/model/text/WindowKeys.h"

#include <QTest>

#include <utility>
#include <vector>

using namespace ambrel;

// Registers HotKeyProblem with the meta-type system, so it can be a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(ambrel::HotKeyProblem)

namespace {

QKeyCombination chordOf(int modifiers, int key)
{
    // Rebuilds a chord from the plain ints that the data tables hold.
    return QKeyCombination(Qt::KeyboardModifiers::fromInt(modifiers), static_cast<Qt::Key>(key));
}

} // namespace

class HotKeyRulesTest : public QObject {
    Q_OBJECT

private slots:
    void problem_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::addColumn<HotKeyProblem>("problem");

        const int none = Qt::NoModifier;
        // The default hot key is itself allowed.
        QTest::newRow("default") << int(Qt::AltModifier | Qt::ShiftModifier) << int(Qt::Key_Space)
                                 << HotKeyProblem::none;
        QTest::newRow("Ctrl+K") << int(Qt::ControlModifier) << int(Qt::Key_K)
                                << HotKeyProblem::none;
        QTest::newRow("Super+Space")
            << int(Qt::MetaModifier) << int(Qt::Key_Space) << HotKeyProblem::none;
        // Function keys need no modifier, and Shift is accepted with them, up to F35.
        QTest::newRow("F5 alone") << none << int(Qt::Key_F5) << HotKeyProblem::none;
        QTest::newRow("Shift+F35")
            << int(Qt::ShiftModifier) << int(Qt::Key_F35) << HotKeyProblem::none;
        // Shift does not count as the required modifier with a letter, and in the rows below the
        // keypad flag does not count either.
        QTest::newRow("bare letter") << none << int(Qt::Key_K) << HotKeyProblem::needsModifier;
        QTest::newRow("bare Space") << none << int(Qt::Key_Space) << HotKeyProblem::needsModifier;
        QTest::newRow("Shift+letter")
            << int(Qt::ShiftModifier) << int(Qt::Key_K) << HotKeyProblem::needsModifier;
        QTest::newRow("keypad digit")
            << int(Qt::KeypadModifier) << int(Qt::Key_5) << HotKeyProblem::needsModifier;
        // Escape is not a function key, so it also needs a modifier.
        QTest::newRow("Escape") << none << int(Qt::Key_Escape) << HotKeyProblem::needsModifier;
        // A chord whose key is itself a modifier, or is unknown, reports noKey rather than
        // needsModifier.
        QTest::newRow("modifiers only") << int(Qt::ControlModifier | Qt::AltModifier)
                                        << int(Qt::Key_Alt) << HotKeyProblem::noKey;
        QTest::newRow("Super key")
            << int(Qt::MetaModifier) << int(Qt::Key_Super_L) << HotKeyProblem::noKey;
        QTest::newRow("unknown") << int(Qt::ControlModifier) << int(Qt::Key_unknown)
                                 << HotKeyProblem::noKey;
    }

    void problem()
    {
        QFETCH(int, modifiers);
        QFETCH(int, key);
        QFETCH(HotKeyProblem, problem);
        const QKeyCombination chord = chordOf(modifiers, key);
        QCOMPARE(hotKeyProblem(chord), problem);
        // The text exists exactly when there is a problem.
        QCOMPARE(hotKeyProblemText(chord).has_value(), problem != HotKeyProblem::none);
    }

    // Keys the main window answers are refused, the refusal naming in plain words what the
    // window does on them; chords near them stay free.
    void keysOfTheWindow_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("refusal"); // empty: allowed

        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        const int alt = Qt::AltModifier;
        // Builds the exact refusal sentence, with the action named in plain words.
        const auto refusal = [](const char* action) {
            return QStringLiteral("Ambrel uses this shortcut for %1. Choose another one.")
                .arg(QLatin1String(action));
        };
        // The window's own keys.
        QTest::newRow("F10") << 0 << int(Qt::Key_F10) << refusal("the menu bar");
        QTest::newRow("Ctrl+F") << ctrl << int(Qt::Key_F) << refusal("Search in Ambrel");
        QTest::newRow("Shift+F10") << shift << int(Qt::Key_F10) << refusal("the context menu");
        // Alt with a menu title's underlined letter.
        QTest::newRow("Alt+F") << alt << int(Qt::Key_F) << refusal("the File menu");
        QTest::newRow("Alt+H") << alt << int(Qt::Key_H) << refusal("the Help menu");
        // The menu commands, by the name a person would say.
        QTest::newRow("Ctrl+W") << ctrl << int(Qt::Key_W) << refusal("Close Window");
        QTest::newRow("Ctrl+Q") << ctrl << int(Qt::Key_Q) << refusal("Quit");
        QTest::newRow("Ctrl+,") << ctrl << int(Qt::Key_Comma) << refusal("Settings");
        QTest::newRow("Ctrl+1") << ctrl << int(Qt::Key_1) << refusal("View as Grid");
        QTest::newRow("Ctrl+2") << ctrl << int(Qt::Key_2) << refusal("View as List");
        // The keypad flag is ignored when matching, so the keypad's 1 hits the same command as the
        // main 1.
        QTest::newRow("Ctrl+1 from the keypad")
            << (ctrl | int(Qt::KeypadModifier)) << int(Qt::Key_1) << refusal("View as Grid");
        QTest::newRow("Ctrl+I") << ctrl << int(Qt::Key_I) << refusal("Show or Hide Inspector");
        QTest::newRow("Ctrl+Shift+C")
            << (ctrl | shift) << int(Qt::Key_C) << refusal("Copy Text from Selection");
        QTest::newRow("Ctrl+Shift+J")
            << (ctrl | shift) << int(Qt::Key_J) << refusal("Downloaded From");
        QTest::newRow("Ctrl+/") << ctrl << int(Qt::Key_Slash) << refusal("Keyboard Shortcuts");
        // Free.
        QTest::newRow("default") << (alt | shift) << int(Qt::Key_Space) << QString();
        QTest::newRow("Ctrl+Alt+K") << (ctrl | alt) << int(Qt::Key_K) << QString();
        QTest::newRow("Ctrl+Shift+F") << (ctrl | shift) << int(Qt::Key_F) << QString();
        QTest::newRow("Alt+Shift+F") << (alt | shift) << int(Qt::Key_F) << QString();
        QTest::newRow("Ctrl+F10") << ctrl << int(Qt::Key_F10) << QString();
        QTest::newRow("F11") << 0 << int(Qt::Key_F11) << QString();
        QTest::newRow("Ctrl+Shift+W") << (ctrl | shift) << int(Qt::Key_W) << QString();
        QTest::newRow("Alt+W") << alt << int(Qt::Key_W) << QString();
    }

    void keysOfTheWindow()
    {
        QFETCH(int, modifiers);
        QFETCH(int, key);
        QFETCH(QString, refusal);
        const QKeyCombination chord = chordOf(modifiers, key);
        QCOMPARE(hotKeyProblem(chord),
            refusal.isEmpty() ? HotKeyProblem::none : HotKeyProblem::windowShortcut);
        // A free chord has no text, so value_or gives the empty string the row expects.
        QCOMPARE(hotKeyProblemText(chord).value_or(QString()), refusal);
    }

    // Whatever the tables the window binds from hold, each of their keys is refused and the
    // refusal names its action in plain words: a key added to them needs nothing here.
    void everyKeyOfTheTablesIsRefused()
    {
        std::vector<std::pair<QKeyCombination, QString>> keys; // with the action's name
        // Each key text in the command table must parse, map back to its own command, and have a
        // name that starts upper case.
        for (const auto& [id, text] : commandKeyTable()) {
            const auto chord = chordOfKeyText(text);
            QVERIFY2(chord, qPrintable(text));
            QCOMPARE(menuCommandWithKeys(*chord), id);
            const QString name = menuCommandName(*menuEntry(id));
            // A command's name is a sentence's object: "as Grid" would read as a fragment.
            QVERIFY2(!name.isEmpty() && name.front().isUpper(), qPrintable(name));
            keys.emplace_back(*chord, name);
        }
        for (const Menu& menu : menuBar()) {
            const auto letter = menuMnemonic(menu);
            QVERIFY2(letter, qPrintable(menu.title));
            // Qt's letter key codes equal the uppercase ASCII codes, so the mnemonic's character
            // code serves as the key pressed with Alt.
            keys.emplace_back(QKeyCombination(Qt::AltModifier, Qt::Key(letter->unicode())),
                "the " + menuName(menu) + " menu");
        }
        // Without this check, an empty window table would let the loop below pass without testing
        // anything.
        QVERIFY(!windowKeyTable().empty());
        for (const WindowKey& key : windowKeyTable()) {
            const auto chord = chordOfKeyText(QString::fromLatin1(key.keys));
            QVERIFY2(chord, key.keys);
            keys.emplace_back(*chord, windowKeyName(key));
        }
        // Every collected chord is refused with a sentence naming its action. That name must carry
        // no mnemonic ampersand and no trailing ellipsis.
        for (const auto& [chord, name] : keys) {
            QCOMPARE(hotKeyProblem(chord), HotKeyProblem::windowShortcut);
            QCOMPARE(*hotKeyProblemText(chord),
                "Ambrel uses this shortcut for " + name + ". Choose another one.");
            QVERIFY2(!name.isEmpty() && !name.contains(u'&') && !name.endsWith(u'\u2026')
                    && !name.endsWith("..."),
                qPrintable(name));
        }
    }

    void keyTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers"); // -1: not a chord
        QTest::addColumn<int>("key");
        QTest::newRow("letter") << "Ctrl+W" << int(Qt::ControlModifier) << int(Qt::Key_W);
        QTest::newRow("two modifiers")
            << "Ctrl+Shift+J" << int(Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::Key_J);
        QTest::newRow("comma") << "Ctrl+," << int(Qt::ControlModifier) << int(Qt::Key_Comma);
        QTest::newRow("minus") << "Ctrl+-" << int(Qt::ControlModifier) << int(Qt::Key_Minus);
        // After the separating plus, a second plus is the key itself.
        QTest::newRow("plus after the plus")
            << "Ctrl++" << int(Qt::ControlModifier) << int(Qt::Key_Plus);
        QTest::newRow("digit") << "Ctrl+1" << int(Qt::ControlModifier) << int(Qt::Key_1);
        QTest::newRow("function key") << "Alt+F12" << int(Qt::AltModifier) << int(Qt::Key_F12);
        // Ctrl+Space is expected to yield no chord, and so is empty text.
        QTest::newRow("a named key") << "Ctrl+Space" << -1 << 0;
        QTest::newRow("empty") << "" << -1 << 0;
    }
    void keyTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(int, key);
        const auto chord = ambrel::chordOfKeyText(text);
        if (modifiers < 0) {
            QVERIFY(!chord);
            return;
        }
        QVERIFY(chord);
        // toCombined packs the modifiers and the key into one int, so it is compared with their
        // bitwise or.
        QCOMPARE(chord->toCombined(), modifiers | key);
    }

    void defaultIsAltShiftSpace()
    {
        // Alt+Shift+Space is the default, which the "default" rows above accept.
        QCOMPARE(defaultQuickSearchHotKey.key(), Qt::Key_Space);
        QCOMPARE(defaultQuickSearchHotKey.keyboardModifiers(),
            Qt::KeyboardModifiers(Qt::AltModifier | Qt::ShiftModifier));
    }
};

QTEST_GUILESS_MAIN(HotKeyRulesTest)
#include "HotKeyRulesTest.moc"
