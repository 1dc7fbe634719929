// Which chords may be the global hot key: a modifier that applications do not type with (Ctrl,
// Alt, Super), or a function key; never a bare key, Shift with a key, or modifiers alone.

#include "app/model/shell/HotKeyRules.h"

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
    }

    void problem()
    {
        QFETCH(int, modifiers);
        QFETCH(int, key);
        QFETCH(HotKeyProblem, problem);
        const QKeyCombination chord(
            Qt::KeyboardModifiers::fromInt(modifiers), static_cast<Qt::Key>(key));
        QCOMPARE(hotKeyProblem(chord), problem);
        QCOMPARE(hotKeyProblemText(problem).has_value(), problem != HotKeyProblem::none);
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
