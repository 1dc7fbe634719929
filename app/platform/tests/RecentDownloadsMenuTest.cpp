// The tray's list of recent downloads offscreen, over a model on a real temporary index with
// file actions that record what would reach the desktop: the rows and their captions, the
// buttons that appear while the pointer is over a row, what a click, "Show in Ambrel" and
// "Show in File Manager" do, the footer, the empty list without a Downloads folder, and the
// preview window the launch key opens.

#include "app/platform/RecentDownloadsMenu.h"
#include "app/model/AppModel.h"
#include "app/platform/TrayIcon.h"
#include "app/platform/tests/DesktopScreenFixture.h"
#include "app/views/Theme.h"

#include <QQuickWindow>
#include <QScreen>
#include <QtTest>

#include <cstdlib>

using namespace ambrel;
using namespace ambrel::test;

namespace {

struct Fixture {
    DesktopScreenFixture screen;
    // Made before the harness, whose engine takes the model it finds.
    bool modelChosen;
    QStringList calls;
    std::unique_ptr<RecentDownloadsMenu> menu;
    // Last, so that its screen goes before the menu it shows.
    ScreenHarness harness {{360, 560}};

    // `roots`, relative to the library's home folder, replace the library's own roots.
    explicit Fixture(const QStringList& roots = {})
        : modelChosen(chooseModel(roots))
    {
        screen.model->reload();
        if (!screen.environment.jobs->settle())
            qWarning("the model's load did not finish");
        menu = std::make_unique<RecentDownloadsMenu>(*screen.model, screen.fileActions,
            RecentDownloadsMenu::Hooks {[this] { calls << "openMainWindow"; },
                [this] { calls << "quickSearch"; }, [this] { calls << "openSettings"; },
                [this] { calls << "quit"; }, [this] { calls << "done"; }});
    }

    bool chooseModel(const QStringList& roots)
    {
        if (roots.isEmpty())
            return false;
        std::vector<std::string> paths;
        for (const QString& root : roots)
            paths.push_back(screen.library.path(root.toStdString()));
        screen.model = std::make_unique<AppModel>(screen.library.store,
            IndexConfiguration(paths, {}, std::nullopt), false, screen.environment.make());
        Views::setServices({screen.model.get(), &screen.fileActions});
        return true;
    }

    bool load()
    {
        return harness.load(QStringLiteral("RecentDownloadsMenu"),
            {{QStringLiteral("menu"), QVariant::fromValue<QObject*>(menu.get())}});
    }

    QList<QQuickItem*> rows()
    {
        QList<QQuickItem*> found;
        std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
            if (item->objectName() == QLatin1String("downloadRow") && item->isVisible())
                found << item;
            for (QQuickItem* child : item->childItems())
                visit(child);
        };
        visit(harness.root());
        std::sort(found.begin(), found.end(),
            [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        return found;
    }

    void hover(QQuickItem* item)
    {
        QTest::mouseMove(harness.window(),
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        harness.settle();
    }

    QString path(const char* relative) const
    {
        return QString::fromStdString(screen.library.path(relative));
    }
};

QString textOf(QQuickItem* item, const char* name)
{
    auto* child = item->findChild<QQuickItem*>(QString::fromLatin1(name));
    return child ? child->property("text").toString() : QString();
}

} // namespace

class RecentDownloadsMenuTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void listsTheNewestDownloadsWithTheirActions()
    {
        Fixture f;
        QVERIFY(f.load());
        const auto rows = f.rows();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(textOf(rows[0], "downloadName"), "report.pdf");
        QCOMPARE(textOf(rows[1], "downloadCaption"), "2 days ago · 800 KB · example.com");
        QCOMPARE(rows[0]->property("ToolTip.text").toString(), QString());
        QVERIFY(!f.harness.find("recentDownloadsEmpty")->isVisible());
        QVERIFY(f.harness.find("openDownloadsFolderButton")->isVisible());
        QCOMPARE(f.harness.root()->width(), 360.0);
        f.harness.window()->resize(360, int(f.harness.root()->implicitHeight()));

        // The two buttons show only while the pointer is over their row.
        auto* showInAmbrel = rows[1]->findChild<QQuickItem*>("showInAmbrelButton");
        QVERIFY(!showInAmbrel->isVisible());
        f.hover(rows[1]);
        QTRY_VERIFY_WITH_TIMEOUT(showInAmbrel->isVisible(), 10000);
        QVERIFY(!rows[0]->findChild<QQuickItem*>("showInAmbrelButton")->isVisible());
        f.harness.screenshot("hovered");

        f.harness.click(showInAmbrel);
        QCOMPARE(f.calls, (QStringList {"done", "openMainWindow"}));
        // photo.jpg came from a website: the main window goes to the downloads.
        QCOMPARE(f.screen.model->destination(),
            std::optional(Destination::source(SourceFilter::anyDownload())));

        f.hover(rows[2]);
        auto* reveal = rows[2]->findChild<QQuickItem*>("showInFileManagerButton");
        QTRY_VERIFY_WITH_TIMEOUT(reveal->isVisible(), 10000);
        f.harness.click(reveal);
        QCOMPARE(f.screen.shown.size(), 1);
        QCOMPARE(
            f.screen.shown[0], (QList<QUrl> {QUrl::fromLocalFile(f.path("Downloads/song.mp3"))}));

        // A click on the row opens the file.
        f.harness.click(rows[0]->findChild<QQuickItem*>("downloadName"));
        QCOMPARE(f.screen.opened.back(), QUrl::fromLocalFile(f.path("Downloads/report.pdf")));

        f.calls.clear();
        for (const char* row : {"openAmbrelRow", "quickSearchRow", "settingsRow", "quitRow"})
            f.harness.click(f.harness.find(row));
        QCOMPARE(f.calls,
            (QStringList {"done", "openMainWindow", "done", "quickSearch", "done", "openSettings",
                "done", "quit"}));

        f.hover(f.harness.find("openAmbrelRow"));
        f.harness.screenshot("light");
        Theme::instance()->setAppearance("dark");
        f.harness.screenshot("dark");
        Theme::instance()->setAppearance("light");
    }

    void withoutDownloadsTheListSaysSoAndHasNoFolderButton()
    {
        // The same index seen through roots without any Downloads folder.
        Fixture f({"Documents", "Pictures"});
        QVERIFY(f.load());
        QVERIFY(f.harness.find("recentDownloadsEmpty")->isVisible());
        QCOMPARE(f.harness.find("recentDownloadsEmpty")->property("text").toString(),
            "Nothing in Downloads yet");
        QVERIFY(!f.harness.find("openDownloadsFolderButton")->isVisible());
        QVERIFY(f.rows().isEmpty());
        f.harness.window()->resize(360, int(f.harness.root()->implicitHeight()));
        f.harness.screenshot("empty");
    }

    void thePreviewIsAnOrdinaryWindow()
    {
        Fixture f;
        f.harness.allowWarning(QRegularExpression("does not support raise"));
        TrayIcon tray(*f.harness.engine(), *f.menu);
        QQuickWindow* preview = tray.showPreview();
        QVERIFY(preview);
        QTRY_VERIFY_WITH_TIMEOUT(preview->isVisible(), 10000);
        QCOMPARE(preview->title(), QString("Menu bar preview"));
        // Titled and closable only: no frameless popup, nothing to minimise, maximise or resize.
        const Qt::WindowFlags flags = preview->flags();
        QVERIFY(!flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(preview->size(), QSize(360, 520));
        QCOMPARE(preview->minimumSize(), QSize(360, 520));
        QCOMPARE(preview->maximumSize(), QSize(360, 520));
        // In the middle of the screen.
        const QRect available = preview->screen()->availableGeometry();
        QVERIFY2(std::abs(preview->geometry().center().x() - available.center().x()) <= 1
                && std::abs(preview->geometry().center().y() - available.center().y()) <= 1,
            qPrintable(QString("%1,%2 in %3x%4")
                           .arg(preview->x())
                           .arg(preview->y())
                           .arg(available.width())
                           .arg(available.height())));
        for (const char* appearance : {"light", "dark"}) {
            Theme::instance()->setAppearance(QString::fromLatin1(appearance));
            f.harness.settle();
            QVERIFY(preview->grabWindow().save(
                QStringLiteral(AMBREL_SCREENSHOT_DIR "/RecentDownloadsMenuTest-preview-%1.png")
                    .arg(QString::fromLatin1(appearance))));
        }
        Theme::instance()->setAppearance(QStringLiteral("light"));
        QCOMPARE(tray.showPreview(), preview);
        // No tray offscreen: the icon stays hidden, whatever the setting says.
        tray.setWanted(true);
        QVERIFY(!tray.isShown());
    }
};

QTEST_MAIN(RecentDownloadsMenuTest)
#include "RecentDownloadsMenuTest.moc"
