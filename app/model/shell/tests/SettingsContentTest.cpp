/*
 * Qt Test cases for SettingsContent::make, which builds the settings window's text and its list of
 * indexed folders from the configured roots. Each section string is read by the property name the
 * window uses, through viewValue, and is checked both for its exact wording and for the absence of
 * another platform's key symbols and names. The folder list must keep the roots as full paths, in
 * the order given.
 */
#include <QtTest>

#include "app/model/shell/SettingsContent.h"
#include "app/model/tests/ViewValue.h"

using namespace ambrel;
using namespace ambrel::test;

// The settings window's words: every section's header and caption in Linux words, and the
// indexed folders as full paths in configuration order.
class SettingsContentTest : public QObject {
    Q_OBJECT

private slots:
    void sectionsInLinuxWords_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("folders") << "foldersHeader"
                                 << "Indexed folders";
        QTest::newRow("look") << "lookHeader"
                              << "Look";
        QTest::newRow("style") << "styleLabel"
                               << "Style";
        QTest::newRow("look caption")
            << "lookCaption"
            << "Colorful tints the shelves and cards. Minimal keeps everything black, white and "
               "grey. Both follow light and dark mode.";
        QTest::newRow("menu bar") << "menuBarHeader"
                                  << "Menu bar";
        QTest::newRow("toggle") << "menuBarToggle"
                                << "Show recent downloads in the menu bar";
        QTest::newRow("menu bar caption")
            << "menuBarCaption"
            << "The last ten files that arrived in Downloads, ready to drag into another app.";
        QTest::newRow("quick search") << "quickSearchHeader"
                                      << "Quick Search";
        QTest::newRow("recorder") << "shortcutLabel"
                                  << "Shortcut:";
        QTest::newRow("panel keys")
            << "quickSearchCaption"
            << "Opens a search panel from any app. Press Return to open a file, Ctrl+Return to "
               "show it in Ambrel, Alt+Return to show it in File Manager.";
        QTest::newRow("index") << "indexLabel"
                               << "Index";
        QTest::newRow("rebuild") << "rebuildTitle"
                                 << "Rebuild Index";
        QTest::newRow("rebuild caption")
            << "rebuildCaption"
            << "Rebuilding reads every folder again. Your files are not changed.";
    }

    void sectionsInLinuxWords()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        // By the name the settings window reads it by.
        const QVariant content = QVariant::fromValue(SettingsContent::make({}));
        QCOMPARE(viewValue(content, field.toLatin1().constData()).toString(), text);
        // Every text is rejected if it holds a key symbol or one of the two names; the failure
        // message is the word that was found.
        for (const char* word : {"⌘", "⌥", "↩", "Finder", "Mac"})
            QVERIFY2(!text.contains(QString::fromUtf8(word)), word);
    }

    void listsTheRootsAsPaths()
    {
        const auto content
            = SettingsContent::make({"/home/ann/Documents", "/home/ann/Pobrane", "/srv/100% done"});
        QCOMPARE(content.folders,
            (QStringList {"/home/ann/Documents", "/home/ann/Pobrane", "/srv/100% done"}));
        // The folders property must give the same list as the field.
        QCOMPARE(
            viewValue(QVariant::fromValue(content), "folders").toStringList(), content.folders);
        // An empty root list gives an empty folder list.
        QVERIFY(SettingsContent::make({}).folders.isEmpty());
        // The unavailable-shortcut text must name the command-line toggle.
        QVERIFY(content.shortcutUnavailable.contains("ambrel --toggle-quick-search"));
    }
};

QTEST_GUILESS_MAIN(SettingsContentTest)
#include "SettingsContentTest.moc"
