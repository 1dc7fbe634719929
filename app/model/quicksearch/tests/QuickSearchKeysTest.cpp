// The quick-search panel's key table: Return and keypad Enter on each kind of row with each
// modifier, Escape, the arrows, and keys that go on to the field.

#include "app/model/quicksearch/QuickSearchKeys.h"

#include <QTest>

using namespace ambrel;

// Registers QuickSearchCommand as a meta-type so it can be a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(ambrel::QuickSearchCommand)

namespace {

using Kind = QuickSearchModel::Row::Kind;
using Command = QuickSearchCommand;

// "file", "search" or "" for no selected row.
std::optional<Kind> kindOf(const QString& selected)
{
    // Any text other than "file" or "search", including "", maps to nullopt, which the table uses
    // for no selected row.
    if (selected == "file")
        return Kind::file;
    if (selected == "search")
        return Kind::search;
    return std::nullopt;
}

} // namespace

class QuickSearchKeysTest : public QObject {
    Q_OBJECT

private slots:
    // Each row holds a key code, modifier flags stored as an int, the selected-row kind as text,
    // and the expected command. command() turns the int back into flags with fromInt.
    void command_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<Command>("command");

        // The flags are plain ints so they fit an int column and can be OR-ed, as in (ctrl | alt).
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        const int alt = Qt::AltModifier;
        const int shift = Qt::ShiftModifier;
        const int super = Qt::MetaModifier;
        const int keypad = Qt::KeypadModifier;

        QTest::newRow("Return on a file opens")
            << int(Qt::Key_Return) << none << "file" << Command::open;
        QTest::newRow("Ctrl+Return shows in Ambrel")
            << int(Qt::Key_Return) << ctrl << "file" << Command::showInAmbrel;
        QTest::newRow("Alt+Return shows in the file manager")
            << int(Qt::Key_Return) << alt << "file" << Command::showInFileManager;
        // These combined-modifier rows fix the precedence. Ctrl beats Alt. Shift and Super (Meta)
        // have no effect, so Shift+Alt acts as Alt and Super+Ctrl as Ctrl.
        QTest::newRow("Ctrl wins over Alt")
            << int(Qt::Key_Return) << (ctrl | alt) << "file" << Command::showInAmbrel;
        QTest::newRow("Shift is ignored")
            << int(Qt::Key_Return) << shift << "file" << Command::open;
        QTest::newRow("Super is ignored")
            << int(Qt::Key_Return) << super << "file" << Command::open;
        QTest::newRow("Shift+Alt is Alt")
            << int(Qt::Key_Return) << (shift | alt) << "file" << Command::showInFileManager;
        QTest::newRow("Super+Ctrl is Ctrl")
            << int(Qt::Key_Return) << (super | ctrl) << "file" << Command::showInAmbrel;
        // Keypad Enter arrives as Key_Enter with KeypadModifier set and must act like Return, also
        // together with Ctrl.
        QTest::newRow("keypad Enter as Return")
            << int(Qt::Key_Enter) << keypad << "file" << Command::open;
        QTest::newRow("keypad Ctrl+Enter")
            << int(Qt::Key_Enter) << (keypad | ctrl) << "file" << Command::showInAmbrel;
        // On a search row, plain Return and Alt+Return both fill the field. Only Ctrl switches to
        // searching in the main window.
        QTest::newRow("Return on a search fills it")
            << int(Qt::Key_Return) << none << "search" << Command::fillSearch;
        QTest::newRow("Alt+Return on a search fills it")
            << int(Qt::Key_Return) << alt << "search" << Command::fillSearch;
        QTest::newRow("Ctrl+Return on a search searches in Ambrel")
            << int(Qt::Key_Return) << ctrl << "search" << Command::searchInMainWindow;
        // With no selected row, Return and Enter give `nothing` rather than passThrough, so the
        // key does not reach the field.
        QTest::newRow("Return without a row is swallowed")
            << int(Qt::Key_Return) << none << "" << Command::nothing;
        QTest::newRow("Ctrl+Enter without a row is swallowed")
            << int(Qt::Key_Enter) << ctrl << "" << Command::nothing;
        // Escape hides whatever is selected, even with no rows.
        QTest::newRow("Escape hides") << int(Qt::Key_Escape) << none << "file" << Command::hide;
        QTest::newRow("Escape hides without rows")
            << int(Qt::Key_Escape) << none << "" << Command::hide;
        // Arrow keys move the selection with or without a row and ignore Shift.
        QTest::newRow("Down") << int(Qt::Key_Down) << none << "" << Command::selectNext;
        QTest::newRow("Shift+Up") << int(Qt::Key_Up) << shift << "search"
                                  << Command::selectPrevious;
        // addRow formats the name with %x, so each key gets its own row name from its hex code,
        // for example Key_A (0x41) gives "key 41 reaches the field".
        for (int key : {int(Qt::Key_A), int(Qt::Key_Left), int(Qt::Key_Right), int(Qt::Key_Tab),
                 int(Qt::Key_Backspace), int(Qt::Key_Delete), int(Qt::Key_Space)}) {
            QTest::addRow("key %x reaches the field", key)
                << key << none << "file" << Command::passThrough;
        }
        // Ctrl only changes Return and Enter. Ctrl+A still goes to the field so it can act there.
        QTest::newRow("Ctrl+A reaches the field")
            << int(Qt::Key_A) << ctrl << "file" << Command::passThrough;
    }

    // Rebuilds the modifier flags from the stored int and compares the mapped command with the
    // expected one for every data row.
    void command()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, selected);
        QFETCH(Command, command);
        QCOMPARE(
            quickSearchCommand(key, Qt::KeyboardModifiers::fromInt(modifiers), kindOf(selected)),
            command);
    }
};

// Builds a main that runs the test class under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(QuickSearchKeysTest)
#include "QuickSearchKeysTest.moc"
