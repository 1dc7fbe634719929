#include <QtTest>

#include "app/model/shell/AmbrelCommands.h"
#include "app/model/shell/IndexRebuild.h"
#include "app/model/shell/ShellPreferences.h"
#include "app/model/tests/ModelFixture.h"

using namespace ambrel;
using namespace ambrel::test;

namespace {

// A model over a small real index with a fake engine, and the shell's objects over it.
struct Fixture {
    TemporaryLibrary library;
    ModelEnvironment environment;
    std::unique_ptr<AppModel> model = library.model(environment);
    ShellPreferences preferences {model->environment().settings};
    IndexRebuild rebuild {*model};
    AmbrelCommands commands {*model, preferences, rebuild};
    QStringList called;

    Fixture()
    {
        auto record = [this](const char* name) { return [this, name] { called << name; }; };
        commands.setHooks({record("quickSearch"), record("settings"), record("shortcuts"),
            record("close"), record("quit"), {}, {}});
    }

    QVariantMap state(const char* id) const
    {
        return commands.states().value(QString::fromLatin1(id)).toMap();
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
        QCOMPARE(f.state("toggleInspector").value("title").toString(), "Hide Inspector");
        f.commands.trigger("toggleInspector");
        QVERIFY(!f.model->showsInspector());
        QCOMPARE(f.state("toggleInspector").value("title").toString(), "Show Inspector");

        QSignalSpy layout(f.model.get(), &AppModel::layoutChanged);
        f.commands.trigger("asGrid"); // already the grid: nobody is told
        QCOMPARE(layout.count(), 0);
        f.commands.trigger("asList");
        QCOMPARE(f.model->layout(), AppModel::Layout::list);
        QCOMPARE(layout.count(), 1);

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
        QVERIFY(!f.state("minimalLook").value("checked").toBool());
        f.commands.trigger("minimalLook");
        QCOMPARE(settings.value("appearanceStyle").toString(), "minimal");
        QVERIFY(f.state("minimalLook").value("checked").toBool());
        // The settings window's picker writes the same setting, and the check mark follows.
        f.preferences.setAppearanceStyleRaw("colorful");
        QVERIFY(!f.state("minimalLook").value("checked").toBool());
        f.commands.trigger("minimalLook");
        f.commands.trigger("minimalLook");
        QCOMPARE(settings.value("appearanceStyle").toString(), "colorful");
    }

    void goNavigatesAndClearsTheSearch()
    {
        Fixture f;
        f.model->setSearchText("report");
        f.commands.trigger("go.cleanup");
        QCOMPARE(f.model->destination().value().title(), "Clean Up");
        QCOMPARE(f.model->searchText(), std::string());
        f.commands.trigger("go.images");
        QCOMPARE(f.model->destination().value().title(), "Images");
        f.commands.trigger("go.nowhere");
        QCOMPARE(f.model->destination().value().title(), "Images");
    }

    void copyTextWaitsForASelection()
    {
        Fixture f;
        QSignalSpy states(&f.commands, &AmbrelCommands::statesChanged);
        QVERIFY(!f.state("copyTextFromSelection").value("enabled").toBool());
        f.commands.trigger("copyTextFromSelection");
        QVERIFY(f.environment.jobs->settle());
        QCOMPARE(f.environment.jobs->count(), 0);
        QCOMPARE(f.environment.recorded->beeps, 0);

        f.model->setSelection({f.library.path("Documents/notes.txt")});
        QCOMPARE(states.count(), 1);
        QVERIFY(f.state("copyTextFromSelection").value("enabled").toBool());
        // A second selected file changes no state: the menus are not told.
        f.model->setSelection(
            {f.library.path("Documents/notes.txt"), f.library.path("Documents/plan.docx")});
        QCOMPARE(states.count(), 1);
    }

    void putBackWithAnEmptyLogDoesNothing()
    {
        QTemporaryDir data;
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        Fixture f;
        f.commands.trigger("putBackLastTrashed");
        QVERIFY(f.environment.jobs->settle());
        QVERIFY(!f.model->toast());
        qunsetenv("XDG_DATA_HOME");
    }

    void windowCommandsReachTheHooks()
    {
        Fixture f;
        for (const char* id : {"quickSearch", "settings", "keyboardShortcuts", "closeWindow",
                 "quit", "reportProblem", "checkForUpdates"})
            f.commands.trigger(id);
        // Without a way to report or a feed to check, those two are off and do nothing.
        QCOMPARE(f.called, (QStringList {"quickSearch", "settings", "shortcuts", "close", "quit"}));
        QVERIFY(!f.state("reportProblem").value("enabled").toBool());
        QVERIFY(!f.state("checkForUpdates").value("enabled").toBool());

        f.commands.setHooks(
            {{}, {}, {}, {}, {}, [&] { f.called << "report"; }, [&] { f.called << "updates"; }});
        QVERIFY(f.state("checkForUpdates").value("enabled").toBool());
        f.commands.trigger("reportProblem");
        f.commands.trigger("checkForUpdates");
        f.commands.trigger("quit"); // no hook left: nothing
        QCOMPARE(f.called.mid(5), (QStringList {"report", "updates"}));
    }

    void rebuildAsksFirst()
    {
        Fixture f;
        QSignalSpy asked(&f.commands, &AmbrelCommands::rebuildConfirmationRequested);
        // Before indexing started (the welcome sheet is up) it is off.
        f.commands.trigger("rebuildIndex");
        QCOMPARE(asked.count(), 0);
        QVERIFY(!f.state("rebuildIndex").value("enabled").toBool());

        f.model->start();
        QVERIFY(f.model->indexingStarted());
        QVERIFY(f.state("rebuildIndex").value("enabled").toBool());
        f.commands.trigger("rebuildIndex");
        QCOMPARE(asked.count(), 1);
        // Only the answer starts it.
        QCOMPARE(f.environment.engine->rebuildCount, 0);
    }

    void menusAndShortcutsFollowTheTables()
    {
        Fixture f;
        const QVariantList menus = f.commands.menus();
        QCOMPARE(menus.size(), 5);
        const QVariantMap go = menus.at(3).toMap();
        QCOMPARE(go.value("title").toString(), "&Go");
        QCOMPARE(go.value("entries").toList().size(), 13);
        const QVariantMap help = menus.at(4).toMap();
        QVERIFY(help.value("entries").toList().at(1).toMap().value("separator").toBool());

        QStringList keys;
        for (const QVariant& shortcut : f.commands.shortcuts())
            keys << shortcut.toMap().value("id").toString() + " "
                    + shortcut.toMap().value("shortcut").toString();
        QVERIFY(keys.contains("go.cleanup Ctrl+Shift+K"));
        QVERIFY(keys.contains("minimalLook Ctrl+Shift+M"));
        QCOMPARE(keys.size(), 14);
    }
};

QTEST_GUILESS_MAIN(AmbrelCommandsTest)
#include "AmbrelCommandsTest.moc"
