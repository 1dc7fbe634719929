/*
 * Qt Test cases for OnboardingContent::make, which builds the welcome sheet from the index roots,
 * the index database path and the home folder. The first of its three facts lists the roots'
 * folder names, the second names the directory that holds the index, shortened with "~" when it
 * lies inside the home folder, and the third speaks of the Trash. The cases also read the content
 * through viewValue, the way the sheet reads it, so the property names are tested as well as the
 * fields.
 */
#include <QtTest>

#include "app/model/shell/OnboardingContent.h"
#include "app/model/tests/ViewValue.h"

using namespace ambrel;
using namespace ambrel::test;

using Roots = std::vector<std::string>;
// Registering the vector alias lets a list of roots be a QTest data column.
Q_DECLARE_METATYPE(Roots)

// What the welcome sheet says: the roots' folder names, where the index lives on this computer,
// and the Trash; never a word about another platform's prompts or folders.
class OnboardingContentTest : public QObject {
    Q_OBJECT

private slots:
    void namesTheRootsFolders_data()
    {
        QTest::addColumn<Roots>("roots");
        QTest::addColumn<QString>("names");
        // A fixed home folder makes the expected paths and names the same on every machine.
        const std::string home = "/home/ann";
        // Names are the last path component of each root, kept in order and joined with ", "; the
        // two Applications roots both appear, so duplicates are kept.
        QTest::newRow("the default roots")
            << Roots {home + "/Desktop", home + "/Documents", home + "/Downloads",
                   home + "/Pictures", home + "/Videos", home + "/Music", "/Applications",
                   home + "/Applications"}
            << "Desktop, Documents, Downloads, Pictures, Videos, Music, Applications, "
               "Applications";
        QTest::newRow("localized folders")
            << Roots {home + "/Pulpit", home + "/Pobrane"} << "Pulpit, Pobrane";
        QTest::newRow("launch override") << Roots {"/srv/fixture/tree"} << "tree";
        // A trailing slash is ignored, "/" keeps its own name, and no roots give an empty string.
        QTest::newRow("trailing slash") << Roots {"/data/photos/"} << "photos";
        QTest::newRow("the root folder") << Roots {"/"} << "/";
        QTest::newRow("no roots") << Roots {} << "";
    }

    void namesTheRootsFolders()
    {
        QFETCH(Roots, roots);
        QFETCH(QString, names);
        QCOMPARE(OnboardingContent::folderNames(roots), names);
        // The same names must appear as the first fact's detail, whatever database path is given.
        const auto content = OnboardingContent::make(
            roots, "/home/ann/.local/share/Ambrel/index.sqlite", "/home/ann");
        QCOMPARE(content.facts.at(0).detail, names);
    }

    void saysWhatIsTrueHere_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("where");
        // The shown place is the database file's directory, with the home prefix replaced by "~";
        // a path outside home is shown in full.
        QTest::newRow("default place") << "/home/ann/.local/share/Ambrel/index.sqlite"
                                       << "~/.local/share/Ambrel";
        QTest::newRow("another data home") << "/home/ann/data/Ambrel/index.sqlite"
                                           << "~/data/Ambrel";
        QTest::newRow("outside the home folder") << "/tmp/test/index.sqlite"
                                                 << "/tmp/test";
    }

    void saysWhatIsTrueHere()
    {
        QFETCH(QString, database);
        QFETCH(QString, where);
        const auto content
            = OnboardingContent::make({"/home/ann/Documents"}, database.toStdString(), "/home/ann");
        QCOMPARE(content.title, "Welcome to Ambrel");
        QCOMPARE(content.startTitle, "Start Indexing");
        QStringList rows;
        for (const OnboardingFact& fact : content.facts)
            rows << fact.symbol + " | " + fact.title + " | " + fact.detail;
        QCOMPARE(rows,
            (QStringList {"folder | It looks in these folders | Documents",
                "lock | Nothing leaves this computer | No account, no cloud, no uploads. The "
                "index lives in "
                    + where + " on this computer.",
                "trash | Nothing is deleted outright | Files you remove go to the Trash, so you "
                "can always put them back."}));
        // As the sheet reads them: each fact by its property names.
        const QVariant shown = QVariant::fromValue(content);
        // The sheet's symbol and button title are read through their property names.
        QCOMPARE(viewValue(shown, "symbol").toString(), "sparkle.magnifyingglass");
        QCOMPARE(viewValue(shown, "startTitle").toString(), "Start Indexing");
        const auto facts = viewValue(shown, "facts").value<QList<OnboardingFact>>();
        // Facts come back as a QList of OnboardingFact values, and each fact's fields can be read
        // by property name in the same way.
        QCOMPARE(facts.size(), 3);
        QCOMPARE(viewValue(QVariant::fromValue(facts.at(1)), "symbol").toString(), "lock");
        QCOMPARE(viewValue(QVariant::fromValue(facts.at(2)), "detail").toString(),
            content.facts.at(2).detail);
    }
};

QTEST_GUILESS_MAIN(OnboardingContentTest)
#include "OnboardingContentTest.moc"
