// Which chords may be the global hot key: a modifier that applications do not type with (Ctrl,
// Alt, Super), or a function key; never a bare key, Shift with a key, modifiers alone, or the
// keys of one of Ambrel's menu commands.

#include "app/model/shell/HotKeyRules.h"
#include "app/model/shell/MenuCommands.h"
#include "app/model/text/CommandKeys.h"

#include <QTest>

using namespace ambrel;

Q_DECLARE_METATYPE(ambrel::HotKeyProblem)

class HotKeyRulesTest : public QObject {
    Q_OBJECT

private slots:
    void problem_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::addColumn<HotKeyProblem>("problem");

        const int none = Qt::NoModifier;
        QTest::newRow("default") << int(Qt::AltModifier | Qt::ShiftModifier) << int(Qt::Key_Space)
                                 << HotKeyProblem::none;
        QTest::newRow("Ctrl+K") << int(Qt::ControlModifier) << int(Qt::Key_K)
                                << HotKeyProblem::none;
        QTest::newRow("Super+Space")
            << int(Qt::MetaModifier) << int(Qt::Key_Space) << HotKeyProblem::none;
        QTest::newRow("F5 alone") << none << int(Qt::Key_F5) << HotKeyProblem::none;
        QTest::newRow("Shift+F35")
            << int(Qt::ShiftModifier) << int(Qt::Key_F35) << HotKeyProblem::none;
        QTest::newRow("bare letter") << none << int(Qt::Key_K) << HotKeyProblem::needsModifier;
        QTest::newRow("bare Space") << none << int(Qt::Key_Space) << HotKeyProblem::needsModifier;
        QTest::newRow("Shift+letter")
            << int(Qt::ShiftModifier) << int(Qt::Key_K) << HotKeyProblem::needsModifier;
        QTest::newRow("keypad digit")
            << int(Qt::KeypadModifier) << int(Qt::Key_5) << HotKeyProblem::needsModifier;
        QTest::newRow("Escape") << none << int(Qt::Key_Escape) << HotKeyProblem::needsModifier;
        QTest::newRow("modifiers only") << int(Qt::ControlModifier | Qt::AltModifier)
                                        << int(Qt::Key_Alt) << HotKeyProblem::noKey;
        QTest::newRow("Super key")
            << int(Qt::MetaModifier) << int(Qt::Key_Super_L) << HotKeyProblem::noKey;
        QTest::newRow("unknown") << int(Qt::ControlModifier) << int(Qt::Key_unknown)
                                 << HotKeyProblem::noKey;
        QTest::newRow("Close Window")
            << int(Qt::ControlModifier) << int(Qt::Key_W) << HotKeyProblem::menuShortcut;
        QTest::newRow("Quit") << int(Qt::ControlModifier) << int(Qt::Key_Q)
                              << HotKeyProblem::menuShortcut;
        QTest::newRow("Copy Text, with Shift") << int(Qt::ControlModifier | Qt::ShiftModifier)
                                               << int(Qt::Key_C) << HotKeyProblem::menuShortcut;
        QTest::newRow("as Grid from the keypad") << int(Qt::ControlModifier | Qt::KeypadModifier)
                                                 << int(Qt::Key_1) << HotKeyProblem::menuShortcut;
        QTest::newRow("Keyboard Shortcuts")
            << int(Qt::ControlModifier) << int(Qt::Key_Slash) << HotKeyProblem::menuShortcut;
        QTest::newRow("Ctrl+Shift+W is no menu's") << int(Qt::ControlModifier | Qt::ShiftModifier)
                                                   << int(Qt::Key_W) << HotKeyProblem::none;
        QTest::newRow("Alt+W is no menu's")
            << int(Qt::AltModifier) << int(Qt::Key_W) << HotKeyProblem::none;
    }

    void problem()
    {
        QFETCH(int, modifiers);
        QFETCH(int, key);
        QFETCH(HotKeyProblem, problem);
        const QKeyCombination chord(
            Qt::KeyboardModifiers::fromInt(modifiers), static_cast<Qt::Key>(key));
        QCOMPARE(hotKeyProblem(chord), problem);
        QCOMPARE(hotKeyProblemText(chord).has_value(), problem != HotKeyProblem::none);
    }

    // Every key of the menus is refused, read from the table the menus bind, and the refusal
    // names the command.
    void everyMenuShortcutIsRefused()
    {
        for (const auto& [id, keys] : commandKeyTable()) {
            const auto chord = ambrel::chordOfKeyText(keys);
            QVERIFY2(chord, qPrintable(keys));
            QCOMPARE(hotKeyProblem(*chord), HotKeyProblem::menuShortcut);
            QCOMPARE(menuCommandWithKeys(*chord), id);
            const QString title = menuTitle(*menuEntry(id), MenuState {});
            QVERIFY2(hotKeyProblemText(*chord)->contains(" for " + title + ". "),
                qPrintable(*hotKeyProblemText(*chord)));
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
        QTest::newRow("plus after the plus")
            << "Ctrl++" << int(Qt::ControlModifier) << int(Qt::Key_Plus);
        QTest::newRow("digit") << "Ctrl+1" << int(Qt::ControlModifier) << int(Qt::Key_1);
        QTest::newRow("function key") << "Alt+F12" << int(Qt::AltModifier) << int(Qt::Key_F12);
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
        QCOMPARE(chord->toCombined(), modifiers | key);
    }

    void defaultIsAltShiftSpace()
    {
        QCOMPARE(defaultQuickSearchHotKey.key(), Qt::Key_Space);
        QCOMPARE(defaultQuickSearchHotKey.keyboardModifiers(),
            Qt::KeyboardModifiers(Qt::AltModifier | Qt::ShiftModifier));
    }
};

QTEST_GUILESS_MAIN(HotKeyRulesTest)
#include "HotKeyRulesTest.moc"
