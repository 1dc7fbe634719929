// The main window end to end: the real program on an X display with a window manager, driven
// with xdotool and read back through the window's title and screenshots.
//
//   - Ctrl+F and typing "pdfs from last week" into the search field shows the results: the
//     window's title gives their count and the chips the search was understood as;
//   - a file shown from the quick-search panel ("Show in Ambrel", Ctrl+Return) is selected in
//     the main window, and Ctrl+I shows the inspector beside it (seen in the window's picture);
//   - with a file so selected, the Menu key opens its context menu and "Copy Path", chosen with
//     the arrows and Return, puts its exact path (a space and an accented letter in it) on the
//     X clipboard, read back with xclip while the program still owns it.

#include "app/tests/AppSession.h"

#include <QRegularExpression>
#include <QtTest>

using namespace ambrel::test;

namespace {

constexpr int treeFileCount = 4;
// A name a path has to survive whole on the clipboard.
const QString menuFile = QStringLiteral("tree/Documents/Caf\u00E9 menu.txt");

QStringList launchArguments(AppSession& session)
{
    session.writeFile("tree/Documents/budget-2024.pdf", "%PDF-1.4\n% the budget\n");
    session.writeFile("tree/Documents/invoice-march.pdf", "%PDF-1.4\n% an invoice\n");
    session.writeFile("tree/Documents/holiday-plan.txt", "the plan for the holiday\n");
    session.writeFile(menuFile, "soup of the day\n");
    return {"-AmbrelRoots", session.path("tree"), "-AmbrelDatabase", session.path("index.sqlite"),
        "-AmbrelSkipOnboarding", "YES"};
}

// Types text into the focused window, one key at a time.
bool type(const QString& text)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), {"type", "--delay", "60", text});
    return tool.waitForFinished(60000) && tool.exitCode() == 0;
}

// Waits until the window's title matches; the last title read.
QString waitForTitle(const QString& window, const QRegularExpression& pattern)
{
    QString title;
    (void)QTest::qWaitFor(
        [&] {
            title = AppSession::windowName(window);
            return pattern.match(title).hasMatch();
        },
        60000);
    return title;
}

// A picture of one window, saved as <build>/screenshots/<test>-<name>.png; its path, or empty.
QString capture(const QString& window, const QString& name)
{
    QDir().mkpath(QStringLiteral(AMBREL_SCREENSHOT_DIR));
    const QString file = QStringLiteral(AMBREL_SCREENSHOT_DIR "/%1-%2.png")
                             .arg(QCoreApplication::applicationName(), name);
    QProcess tool;
    tool.start(QStringLiteral("import"), {"-window", window, file});
    return tool.waitForFinished(60000) && tool.exitCode() == 0 ? file : QString();
}

// The text on the X clipboard, as xclip reads it from its owner; empty when there is none.
QString clipboardText()
{
    QProcess tool;
    tool.start(QStringLiteral("xclip"), {"-o", "-selection", "clipboard"});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// How many pixels differ between two pictures of one size (ImageMagick's count); -1 when they
// cannot be compared.
long changedPixels(const QString& before, const QString& after)
{
    QProcess compare;
    compare.start(
        QStringLiteral("compare"), {"-metric", "AE", "-fuzz", "3%", before, after, "null:"});
    if (!compare.waitForFinished(60000))
        return -1;
    // The count goes to the error stream; exit code 1 means "they differ".
    bool number = false;
    const long count = QString::fromUtf8(compare.readAllStandardError()).trimmed().toLong(&number);
    return number ? count : -1;
}

// How many pixels differ between the right-hand `width` columns of two pictures of one size;
// -1 when they cannot be compared.
long changedOnTheRight(const QString& before, const QString& after, int width)
{
    const QString crop = QStringLiteral("%1x100%+0+0").arg(width);
    QStringList cropped;
    for (const QString& file : {before, after}) {
        const QString part = file + ".right.png";
        QProcess convert;
        convert.start(
            QStringLiteral("convert"), {file, "-gravity", "East", "-crop", crop, "+repage", part});
        if (!convert.waitForFinished(60000) || convert.exitCode() != 0)
            return -1;
        cropped << part;
    }
    return changedPixels(cropped[0], cropped[1]);
}

// A picture of the window once it has settled (a search finished and its files laid out): two
// pictures a second apart are the same. Its path, or empty when the window kept changing for a
// minute.
QString captureSettled(const QString& window, const QString& name)
{
    const QString names[2] = {name, name + "-previous"};
    QString previous = capture(window, names[1]);
    for (int i = 0; i < 60 && !previous.isEmpty(); ++i) {
        QTest::qWait(1000);
        const QString current = capture(window, names[i % 2]);
        if (current.isEmpty() || changedPixels(previous, current) == 0)
            return current;
        previous = current;
    }
    return {};
}

} // namespace

class MainWindowE2eTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        if (!AppSession::displayAvailable())
            QSKIP("needs an X display with a window manager: scripts/test runs this in xvfb-run");
    }

    void searchShowsCountAndChips()
    {
        AppSession session;
        QVERIFY(session.ready());
        QProcess& app = session.launch(launchArguments(session));
        const QString window = session.waitForWindow(app, "Ambrel");
        QVERIFY2(!window.isEmpty(), "the main window did not show");
        QVERIFY(AppSession::waitForIndexed(session.path("index.sqlite"), treeFileCount));
        // The window takes keys as it first came up, with indexing running from launch.
        AppSession::xdotool({"windowactivate", "--sync", window});
        QTRY_COMPARE_WITH_TIMEOUT(AppSession::activeWindow(), window, 30000);

        QVERIFY(AppSession::key("ctrl+f"));
        QVERIFY(type("pdfs from last week"));
        const QString title = waitForTitle(
            window, QRegularExpression("^Results \u00B7 2 files \u00B7 .* \u2014 Ambrel$"));
        QVERIFY2(title.startsWith("Results \u00B7 2 files \u00B7 PDF files, "), qPrintable(title));
        QVERIFY2(title.contains("week"), qPrintable(title));
        AppSession::screenshot("search");

        // Escape clears the field and the home screen comes back.
        QVERIFY(AppSession::key("Escape"));
        QCOMPARE(waitForTitle(window, QRegularExpression("^Ambrel$")), QString("Ambrel"));
    }

    void inspectorOfAFileShownFromQuickSearch()
    {
        AppSession session;
        Shown shown;
        showFromQuickSearch(session, "budget", shown);
        if (QTest::currentTestFailed())
            return;
        const QString& window = shown.window;

        const QString before = capture(window, "before-inspector");
        QVERIFY(!before.isEmpty());
        QVERIFY(AppSession::key("ctrl+i"));
        QTest::qWait(1500);
        const QString after = capture(window, "inspector");
        QVERIFY(!after.isEmpty());
        // The inspector column (at least 260 wide) now fills the right of the window: its
        // thumbnail frame, the file's name and its sections.
        QVERIFY2(changedOnTheRight(before, after, 240) > 2000, "no inspector appeared");
    }

    void copyPathFromTheKeyboardMenu()
    {
        AppSession session;
        Shown shown;
        showFromQuickSearch(session, "menu", shown);
        if (QTest::currentTestFailed())
            return;
        const QString& window = shown.window;

        const QString before = captureSettled(window, "before-menu");
        QVERIFY2(!before.isEmpty(), "the window did not settle");
        // The menu is drawn inside the window, over the file: its picture changes. The key again
        // when a busy display lost it.
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            QVERIFY(AppSession::key("Menu"));
            opened = QTest::qWaitFor(
                [&] {
                    const QString picture = capture(window, "keyboard-menu");
                    return !picture.isEmpty() && changedPixels(before, picture) > 2000;
                },
                20000);
        }
        QVERIFY2(opened, "no context menu appeared");

        // The keyboard starts on "Open": "Quick Look", "Show in File Manager", "Copy", then
        // "Copy Path".
        for (int i = 0; i < 4; ++i)
            QVERIFY(AppSession::key("Down"));
        QVERIFY(AppSession::key("Return"));
        const QString expected = session.path(menuFile);
        QString copied;
        (void)QTest::qWaitFor(
            [&] {
                copied = clipboardText();
                return copied == expected;
            },
            60000);
        QCOMPARE(copied, expected);
        QCOMPARE(shown.app->state(), QProcess::Running);
    }

private:
    struct Shown {
        QProcess* app = nullptr;
        QString window; // the main window's id
    };

    // Starts the program on the tree and waits for its index, then finds `typed` in the
    // quick-search panel and shows the file in the main window ("Show in Ambrel", Ctrl+Return):
    // it is selected there, alone in the results, and the main window is active.
    static void showFromQuickSearch(AppSession& session, const QString& typed, Shown& shown)
    {
        QVERIFY(session.ready());
        const QStringList arguments = launchArguments(session);
        QProcess& app = session.launch(arguments);
        const QString window = session.waitForWindow(app, "Ambrel");
        QVERIFY2(!window.isEmpty(), "the main window did not show");
        QVERIFY(AppSession::waitForIndexed(session.path("index.sqlite"), treeFileCount));

        QCOMPARE(session.run(arguments + QStringList {"--toggle-quick-search"}), 0);
        const QString panel = session.waitForWindow(app, "Quick Search");
        QVERIFY2(!panel.isEmpty(), "the quick-search panel did not show");
        QTRY_COMPARE_WITH_TIMEOUT(AppSession::activeWindow(), panel, 30000);
        QVERIFY(type(typed));
        QTest::qWait(1000);
        QVERIFY(AppSession::key("ctrl+Return"));
        const QString title
            = waitForTitle(window, QRegularExpression("^Results \u00B7 1 file \u00B7 .*Ambrel$"));
        QVERIFY2(title.startsWith("Results \u00B7 1 file"), qPrintable(title));
        QTRY_COMPARE_WITH_TIMEOUT(AppSession::activeWindow(), window, 30000);
        shown = {&app, window};
    }
};

QTEST_MAIN(MainWindowE2eTest)
#include "MainWindowE2eTest.moc"
