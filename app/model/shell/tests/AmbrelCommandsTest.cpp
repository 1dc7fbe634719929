/*
 * Drives the shell's menu commands by id and checks both how the model reacts and the per-entry
 * states the menus read. The fixture wires a temporary library's model, its preferences, an index
 * rebuild and the commands object together. Each test calls trigger(), watches signals with
 * QSignalSpy, and reads titles and enabled or checked flags back through states().of(id). Hooks
 * for window actions append their names to a list, so a test can see which ones ran and in what
 * order. The last test reads everything by Qt property name and through the meta-object, the way
 * views reach these gadgets.
 */
#include <QtTest>

#include "app/model/shell/AmbrelCommands.h"
#include "app/model/shell/IndexRebuild.h"
#include "app/model/shell/ShellPreferences.h"
#include "app/model/tests/ModelFixture.h"
#include "app/model/tests/ViewValue.h"

using namespace ambrel;
using namespace ambrel::test;

namespace {

// A model over a small real index with a fake engine, and the shell's objects over it.
struct Fixture {
    // Members are built in declaration order. The model needs the library and the environment, the
    // preferences read the model's settings, and the commands take the model, the preferences and
    // the rebuild. Moving a field above what it uses would hand it an unbuilt object.
    TemporaryLibrary library;
    ModelEnvironment environment;
    std::unique_ptr<AppModel> model = library.model(environment);
    ShellPreferences preferences {model->environment().settings};
    IndexRebuild rebuild {*model};
    AmbrelCommands commands {*model, preferences, rebuild};
    // Names of the hooks that ran, in call order; windowCommandsReachTheHooks compares the whole
    // list.
    QStringList called;

    Fixture()
    {
        // Makes one hook per name that appends that name to called. The two empty slots at the end
        // leave the report and update hooks unset, which is why those two entries start disabled.
        auto record = [this](const char* name) { return [this, name] { called << name; }; };
        commands.setHooks({record("quickSearch"), record("settings"), record("shortcuts"),
            record("close"), record("quit"), {}, {}});
    }

    // Looks up an entry's current state by id, the same way the views do, through states().of.
    MenuEntryState state(const char* id) const
    {
        return commands.states().of(QString::fromLatin1(id));
    }
};

} // namespace

// The menu commands carried out on the model, the settings and the application's hooks, and
// the states the menus show as the model changes.
class AmbrelCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void viewCommandsChangeTheModel()
    {
        Fixture f;
        f.commands.trigger("toggleInspector");
        QVERIFY(f.model->showsInspector());
        // The title follows the model: once the inspector shows, the entry offers to hide it.
        QCOMPARE(f.state("toggleInspector").title, "Hide Inspector");
        f.commands.trigger("toggleInspector");
        QVERIFY(!f.model->showsInspector());
        QCOMPARE(f.state("toggleInspector").title, "Show Inspector");

        // Counts layoutChanged, so a switch to the layout already in use can be seen to emit
        // nothing.
        QSignalSpy layout(f.model.get(), &AppModel::layoutChanged);
        f.commands.trigger("asGrid"); // already the grid: nobody is told
        QCOMPARE(layout.count(), 0);
        f.commands.trigger("asList");
        QCOMPARE(f.model->layout(), AppModel::Layout::list);
        QCOMPARE(layout.count(), 1);

        // Ten steps each way are expected to reach the card size's bounds, 280 on top and 96
        // below, so the size stops there instead of overshooting.
        for (int step = 0; step < 10; ++step)
            f.commands.trigger("biggerCards");
        QCOMPARE(f.model->cardSize(), 280.0);
        for (int step = 0; step < 10; ++step)
            f.commands.trigger("smallerCards");
        QCOMPARE(f.model->cardSize(), 96.0);
    }

    void minimalLookWritesTheSharedSetting()
    {
        Fixture f;
        const auto& settings = *f.model->environment().settings;
        QVERIFY(!f.state("minimalLook").checked);
        // The toggle writes the raw value into the settings store itself, not only the model, so
        // other readers of appearanceStyle see it.
        f.commands.trigger("minimalLook");
        QCOMPARE(settings.value("appearanceStyle").toString(), "minimal");
        QVERIFY(f.state("minimalLook").checked);
        // The settings window's picker writes the same setting, and the check mark follows.
        f.preferences.setAppearanceStyleRaw("colorful");
        QVERIFY(!f.state("minimalLook").checked);
        // Two triggers from the colorful state go to minimal and back, showing that the command
        // toggles on the stored value.
        f.commands.trigger("minimalLook");
        f.commands.trigger("minimalLook");
        QCOMPARE(settings.value("appearanceStyle").toString(), "colorful");
    }

    void goNavigatesAndClearsTheSearch()
    {
        Fixture f;
        // A search text set before navigating must be gone afterwards.
        f.model->setSearchText("report");
        f.commands.trigger("go.cleanup");
        QCOMPARE(f.model->destination().value().title(), "Clean Up");
        QCOMPARE(f.model->searchText(), std::string());
        f.commands.trigger("go.images");
        QCOMPARE(f.model->destination().value().title(), "Images");
        // An id the commands do not know leaves the destination where it was instead of clearing
        // it.
        f.commands.trigger("go.nowhere");
        QCOMPARE(f.model->destination().value().title(), "Images");
    }

    void copyTextWaitsForASelection()
    {
        Fixture f;
        // Counts statesChanged, to check that the menus are told only when some entry's state
        // really changes.
        QSignalSpy states(&f.commands, &AmbrelCommands::statesChanged);
        QVERIFY(!f.state("copyTextFromSelection").enabled);
        // The entry is disabled with no selection. Triggering it anyway must neither leave a job
        // behind nor beep once the jobs settle.
        f.commands.trigger("copyTextFromSelection");
        QVERIFY(f.environment.jobs->settle());
        QCOMPARE(f.environment.jobs->count(), 0);
        QCOMPARE(f.environment.recorded->beeps, 0);

        // Going from no selection to one file flips the entry to enabled, which is exactly one
        // statesChanged.
        f.model->setSelection({f.library.path("Documents/notes.txt")});
        QCOMPARE(states.count(), 1);
        QVERIFY(f.state("copyTextFromSelection").enabled);
        // A second selected file changes no state: the menus are not told.
        f.model->setSelection(
            {f.library.path("Documents/notes.txt"), f.library.path("Documents/plan.docx")});
        QCOMPARE(states.count(), 1);
    }

    void putBackWithAnEmptyLogDoesNothing()
    {
        QTemporaryDir data;
        // XDG_DATA_HOME points at an empty temporary folder before the fixture is built, so there
        // is nothing logged to put back. It is unset at the end so later tests see the usual
        // environment.
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        Fixture f;
        f.commands.trigger("putBackLastTrashed");
        QVERIFY(f.environment.jobs->settle());
        // With nothing to put back, no toast appears.
        QVERIFY(!f.model->toast());
        qunsetenv("XDG_DATA_HOME");
    }

    void windowCommandsReachTheHooks()
    {
        Fixture f;
        // Seven ids, of which only the five given hooks in the fixture reach one, in the order
        // they are triggered.
        for (const char* id : {"quickSearch", "settings", "keyboardShortcuts", "closeWindow",
                 "quit", "reportProblem", "checkForUpdates"})
            f.commands.trigger(id);
        // Without a way to report or a feed to check, those two are off and do nothing.
        QCOMPARE(f.called, (QStringList {"quickSearch", "settings", "shortcuts", "close", "quit"}));
        QVERIFY(!f.state("reportProblem").enabled);
        QVERIFY(!f.state("checkForUpdates").enabled);

        // setHooks replaces the whole set. The five window hooks become empty and only report and
        // updates are given, which also enables those two entries.
        f.commands.setHooks(
            {{}, {}, {}, {}, {}, [&] { f.called << "report"; }, [&] { f.called << "updates"; }});
        QVERIFY(f.state("checkForUpdates").enabled);
        f.commands.trigger("reportProblem");
        f.commands.trigger("checkForUpdates");
        f.commands.trigger("quit"); // no hook left: nothing
        // The first five names come from the earlier loop; mid(5) keeps only what ran after the
        // hooks were replaced.
        QCOMPARE(f.called.mid(5), (QStringList {"report", "updates"}));
    }

    void rebuildAsksFirst()
    {
        Fixture f;
        // The command only asks for confirmation through this signal; the rebuild waits for the
        // answer.
        QSignalSpy asked(&f.commands, &AmbrelCommands::rebuildConfirmationRequested);
        // Before indexing started (the welcome sheet is up) it is off.
        f.commands.trigger("rebuildIndex");
        QCOMPARE(asked.count(), 0);
        QVERIFY(!f.state("rebuildIndex").enabled);

        // Starting indexing is what enables the rebuild entry.
        f.model->start();
        QVERIFY(f.model->indexingStarted());
        QVERIFY(f.state("rebuildIndex").enabled);
        f.commands.trigger("rebuildIndex");
        QCOMPARE(asked.count(), 1);
        // Only the answer starts it.
        QCOMPARE(f.environment.engine->rebuildCount, 0);
    }

    // Read as the views read them: by property name, and a state through `states.of(id)`.
    void menusAndShortcutsFollowTheTables()
    {
        Fixture f;
        // Five menus. Go is the fourth and Help the fifth, and the indexes below rely on that
        // order.
        const QList<Menu> menus = f.commands.menus();
        QCOMPARE(menus.size(), 5);
        const QVariant go = QVariant::fromValue(menus.at(3));
        QCOMPARE(viewValue(go, "title").toString(), "&Go");
        QCOMPARE(viewValue(go, "entries").value<QList<MenuEntry>>().size(), 13);
        const auto help
            = viewValue(QVariant::fromValue(menus.at(4)), "entries").value<QList<MenuEntry>>();
        // In Help, the second entry is a separator and the third is reportProblem.
        QVERIFY(viewValue(QVariant::fromValue(help.at(1)), "separator").toBool());
        QCOMPARE(viewValue(QVariant::fromValue(help.at(2)), "id").toString(), "reportProblem");
        // The third menu ends with the minimal-look entry, which must be checkable so its check
        // mark can show.
        const QVariant minimal = QVariant::fromValue(menus.at(2).entries.last());
        QVERIFY(viewValue(minimal, "checkable").toBool());

        QStringList keys;
        // Builds one "id shortcut" string per entry that shortcuts() returns; 14 are expected.
        for (const MenuEntry& entry : f.commands.shortcuts()) {
            const QVariant shown = QVariant::fromValue(entry);
            keys << viewValue(shown, "id").toString() + " "
                    + viewValue(shown, "shortcut").toString();
        }
        QVERIFY(keys.contains("go.cleanup Ctrl+Shift+K"));
        QVERIFY(keys.contains("minimalLook Ctrl+Shift+M"));
        QCOMPARE(keys.size(), 14);

        MenuStates states = f.commands.states();
        const QMetaObject& meta = MenuStates::staticMetaObject;
        // Finds of(QString) through the meta-object and calls it on the gadget, as a view would.
        // The result must match the direct C++ call.
        const QMetaMethod of = meta.method(meta.indexOfMethod("of(QString)"));
        // A known id and an unknown one. The unknown id still yields a state, disabled and
        // unchecked.
        for (const char* id : {"toggleInspector", "go.nowhere"}) {
            MenuEntryState state;
            QVERIFY(of.invokeOnGadget(&states, Q_RETURN_ARG(ambrel::MenuEntryState, state),
                Q_ARG(QString, QString::fromLatin1(id))));
            const QVariant shown = QVariant::fromValue(state);
            QCOMPARE(viewValue(shown, "title").toString(), f.state(id).title);
            QCOMPARE(viewValue(shown, "enabled").toBool(), f.state(id).enabled);
            QCOMPARE(viewValue(shown, "checked").toBool(), false);
        }
        QCOMPARE(f.state("toggleInspector").title, "Show Inspector");
        QVERIFY(f.state("toggleInspector").enabled);
        QVERIFY(!f.state("go.nowhere").enabled);
    }
};

// Runs the test object without a GUI application. The moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(AmbrelCommandsTest)
#include "AmbrelCommandsTest.moc"
