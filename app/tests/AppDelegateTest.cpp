#include <QtTest>

#include "app/AppDelegate.h"
#include "app/model/AppModel.h"
#include "app/model/shell/ShellModel.h"
#include "app/platform/QuickSearchController.h"
#include "app/views/Theme.h"
#include "app/views/ThumbnailLoader.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <optional>

using namespace ambrel;

namespace {

// A user's folders for one test: settings, data and a small tree to index, all temporary.
struct Session {
    QTemporaryDir directory;

    Session()
    {
        qputenv("XDG_CONFIG_HOME", directory.filePath("config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", directory.filePath("data").toLocal8Bit());
        QDir().mkpath(directory.filePath("tree/Documents"));
        QFile file(directory.filePath("tree/Documents/report.txt"));
        if (file.open(QIODevice::WriteOnly))
            file.write("quarterly report");
    }

    QStringList arguments(const QStringList& more = {}) const
    {
        return QStringList {"-AmbrelRoots", directory.filePath("tree"), "-AmbrelDatabase",
                   directory.filePath("index.sqlite"), "-AmbrelSkipOnboarding", "YES"}
        + more;
    }
};

// The items under `item` (itself included) named `name`.
QList<QQuickItem*> itemsNamed(QQuickItem* item, const QString& name)
{
    QList<QQuickItem*> found;
    if (item->objectName() == name)
        found << item;
    for (QQuickItem* child : item->childItems())
        found << itemsNamed(child, name);
    return found;
}

} // namespace

// The application delegate offscreen over a real small index: the launch keys, its windows one
// instance each, what a later launch asks of it, when closing the window quits, and an index
// that cannot be opened.
class AppDelegateTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void startsWithTheLaunchKeysAndOneWindowEach()
    {
        Session session;
        AppDelegate delegate(session.arguments({"-AmbrelAppearance", "dark"}));
        QVERIFY2(!delegate.failed(), delegate.failure().c_str());
        QCOMPARE(Theme::instance()->appearance(), "dark");

        delegate.start();
        QVERIFY(delegate.mainWindow());
        QTRY_VERIFY_WITH_TIMEOUT(delegate.mainWindow()->isVisible(), 30000);
        // The default size, unless the screen has no room for it with the window's frame.
        QWindow* window = delegate.mainWindow();
        const QSize room = window->screen()->availableSize() - QSize(16, 48);
        QCOMPARE(
            window->size(), QSize(1180, 760).boundedTo(room).expandedTo(window->minimumSize()));
        QTRY_VERIFY_WITH_TIMEOUT(delegate.model()->indexingStarted(), 30000);
        // The launch sequence runs once the event loop does: the hot key is registered.
        QTRY_VERIFY_WITH_TIMEOUT(delegate.shell()->hotKey(), 30000);

        // The look the settings store is the Theme's, now and after a change.
        QVERIFY(!Theme::instance()->minimal());
        delegate.shell()->commands()->trigger("minimalLook");
        QVERIFY(Theme::instance()->minimal());
        delegate.shell()->commands()->trigger("minimalLook");

        const auto windows = QGuiApplication::topLevelWindows().size();
        delegate.openSettings();
        delegate.openSettings();
        delegate.openShortcuts();
        delegate.openShortcuts();
        QCOMPARE(QGuiApplication::topLevelWindows().size(), windows + 2);
        Theme::instance()->setAppearance("system");
    }

    // The home screen of the index as it stands comes first: the thumbnails start once the main
    // window has shown its first frame, and the scan once the first screen is filled, with its
    // load landed and the thumbnails asked for made.
    void indexingStartsOnceTheFirstScreenIsFilled()
    {
        Session session;
        const QString picture = session.directory.filePath("picture.png");
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(picture));
        AppDelegate delegate(session.arguments());
        QVERIFY(!delegate.failed());
        auto swapped = std::make_shared<std::atomic<bool>>(false);
        bool swappedBeforeIndexing = false;
        bool loadedBeforeIndexing = false;
        bool thumbnailBeforeIndexing = false;
        bool swappedBeforeThumbnail = false;
        bool thumbnailArrived = false;
        QObject handlers; // goes before the locals its handlers read, with their queued calls
        connect(delegate.model(), &AppModel::indexingStartedChanged, &handlers, [&] {
            swappedBeforeIndexing = swapped->load();
            loadedBeforeIndexing = delegate.model()->hasLoaded();
            thumbnailBeforeIndexing = thumbnailArrived;
        });
        delegate.start();
        QVERIFY(delegate.model()->started());
        QVERIFY(!delegate.model()->indexingStarted());
        connect(
            delegate.mainWindow(), &QQuickWindow::frameSwapped, this,
            [swapped] { swapped->store(true); }, Qt::DirectConnection);
        ThumbnailLoader::shared().request(
            {picture.toStdString(), 1, std::nullopt}, 64, 1, &handlers, [&](const QImage&) {
                thumbnailArrived = true;
                swappedBeforeThumbnail = swapped->load();
            });
        QTRY_VERIFY_WITH_TIMEOUT(delegate.model()->indexingStarted(), 30000);
        QVERIFY(swappedBeforeIndexing);
        QVERIFY(loadedBeforeIndexing);
        QVERIFY(thumbnailBeforeIndexing);
        QVERIFY(swappedBeforeThumbnail);
        // The scan it started finds the tree's file.
        QTRY_VERIFY_WITH_TIMEOUT(delegate.model()->stats().total().count == 1, 30000);
    }

    // The main window's first frame shows it without a screen: the home screen is made after that
    // frame, shows in the detail area, which has the keyboard, and the scan waits until it is made.
    void theFirstScreenIsMadeAfterTheFirstFrame()
    {
        Session session;
        AppDelegate delegate(session.arguments());
        QVERIFY(!delegate.failed());
        std::optional<bool> madeAtFirstFrame;
        bool madeBeforeIndexing = false;
        delegate.start();
        QQuickWindow* window = delegate.mainWindow();
        QVERIFY(window);
        // The handlers read this function's locals: they go with it, and so do the calls still
        // queued for them when it returns (a frame swapped as the window closed came to run in
        // the next test and read a flag no longer there).
        QObject handlers;
        connect(delegate.model(), &AppModel::indexingStartedChanged, &handlers,
            [&] { madeBeforeIndexing = window->property("screenMade").toBool(); });
        // Queued as the delegate's own: it runs after the delegate has let the screen be made.
        connect(
            window, &QQuickWindow::frameSwapped, &handlers,
            [&] {
                if (!madeAtFirstFrame)
                    madeAtFirstFrame = window->property("screenMade").toBool();
            },
            Qt::QueuedConnection);
        QVERIFY(!window->property("screenMade").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(window->property("screenMade").toBool(), 30000);
        QVERIFY(madeAtFirstFrame.has_value());
        QVERIFY(!*madeAtFirstFrame);
        const auto detailScreens = itemsNamed(window->contentItem(), "detailScreen");
        QCOMPARE(detailScreens.size(), 1);
        QQuickItem* detail = detailScreens.front();
        auto* screen = detail->property("item").value<QQuickItem*>();
        QVERIFY(screen);
        QCOMPARE(screen->objectName(), QStringLiteral("HomeView"));
        QCOMPARE(screen->opacity() * detail->opacity(), 1.0);
        QTRY_VERIFY_WITH_TIMEOUT(window->isActive(), 30000);
        QVERIFY(detail->hasActiveFocus());
        QTRY_VERIFY_WITH_TIMEOUT(delegate.model()->indexingStarted(), 30000);
        QVERIFY(madeBeforeIndexing);
    }

    // The helper that draws PDFs and videos starts beside the main window, before any such
    // file is asked for (this home has none), and ends after its idle time when none comes.
    void thumbnailHelperStartsBesideTheWindow()
    {
        Session session;
        auto* generator
            = dynamic_cast<StandardThumbnailGenerator*>(&ThumbnailLoader::shared().generator());
        QVERIFY(generator);
        QTRY_COMPARE_WITH_TIMEOUT(generator->runningHelpers(), 0, 30000);
        const int started = generator->helperStarts();
        AppDelegate delegate(session.arguments());
        QVERIFY(!delegate.failed());
        delegate.start();
        // The home's only file is plain text: no card asks the helper for anything.
        QTRY_COMPARE_WITH_TIMEOUT(generator->helperStarts(), started + 1, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(generator->runningHelpers(), 0, 30000);
        QCOMPARE(generator->helperStarts(), started + 1);
    }

    void laterLaunchesRaiseTheWindowOrToggleThePanel()
    {
        Session session;
        AppDelegate delegate(session.arguments());
        QVERIFY(!delegate.failed());
        delegate.start();
        QTRY_VERIFY_WITH_TIMEOUT(delegate.mainWindow()->isVisible(), 30000);

        delegate.mainWindow()->close();
        QTRY_VERIFY_WITH_TIMEOUT(!delegate.mainWindow()->isVisible(), 30000);
        delegate.activate({"-AmbrelRoots", "/elsewhere"});
        QTRY_VERIFY_WITH_TIMEOUT(delegate.mainWindow()->isVisible(), 30000);
        // The model brings it forward the same way (the panel's "show in Ambrel").
        delegate.mainWindow()->close();
        QTRY_VERIFY_WITH_TIMEOUT(!delegate.mainWindow()->isVisible(), 30000);
        delegate.model()->openMainWindow();
        QTRY_VERIFY_WITH_TIMEOUT(delegate.mainWindow()->isVisible(), 30000);

        delegate.activate({"--toggle-quick-search"});
        QTRY_VERIFY_WITH_TIMEOUT(delegate.quickSearch().isPanelVisible(), 30000);
        delegate.activate({"--toggle-quick-search"});
        QTRY_VERIFY_WITH_TIMEOUT(!delegate.quickSearch().isPanelVisible(), 30000);
    }

    // A later launch's launch keys are handed over with it: the quick-search text opens the
    // panel with that text at once (the running window is not raised instead), and the
    // menu-bar preview opens.
    void aLaterLaunchHandsOverItsLaunchKeys_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("panelText"); // null: no panel
        QTest::addColumn<bool>("preview");
        QTest::newRow("quick search") << QStringList {"-AmbrelQuickSearch", "pdfs from last week"}
                                      << "pdfs from last week" << false;
        QTest::newRow("empty quick search")
            << QStringList {"-AmbrelQuickSearch", ""} << "" << false;
        QTest::newRow("menu-bar preview")
            << QStringList {"-AmbrelPreviewMenuBar", "YES"} << QString() << true;
        QTest::newRow("both") << QStringList {"-AmbrelPreviewMenuBar", "YES", "-AmbrelQuickSearch",
            "budget"} << "budget"
                              << true;
    }
    void aLaterLaunchHandsOverItsLaunchKeys()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, panelText);
        QFETCH(bool, preview);
        Session session;
        AppDelegate delegate(session.arguments());
        QVERIFY(!delegate.failed());
        delegate.start();
        QTRY_VERIFY_WITH_TIMEOUT(delegate.mainWindow()->isVisible(), 30000);
        // Launched: the tray's list, which the preview shows, is made then.
        QTRY_VERIFY_WITH_TIMEOUT(delegate.shell()->hotKey(), 30000);

        delegate.activate(arguments);
        if (!panelText.isNull()) {
            QTRY_VERIFY_WITH_TIMEOUT(delegate.quickSearch().isPanelVisible(), 30000);
            QCOMPARE(QString::fromStdString(delegate.quickSearch().model().text()), panelText);
        } else {
            QVERIFY(!delegate.quickSearch().isPanelVisible());
        }
        const auto previewShown = [] {
            for (QWindow* window : QGuiApplication::topLevelWindows()) {
                if (window->objectName() == "recentDownloadsWindow" && window->isVisible()
                    && window->title() == "Menu bar preview")
                    return true;
            }
            return false;
        };
        if (preview)
            QTRY_VERIFY_WITH_TIMEOUT(previewShown(), 30000);
        else
            QVERIFY(!previewShown());
    }

    void closingQuitsOnlyWithoutAWayBack()
    {
        Session session;
        AppDelegate delegate(session.arguments());
        QVERIFY(!delegate.failed());
        delegate.start();
        QTRY_VERIFY_WITH_TIMEOUT(delegate.shell()->hotKey(), 30000);
        // Offscreen no hot key can be taken: only a tray icon would keep the program.
        QVERIFY(delegate.closingMainWindowQuits());
        delegate.setTrayIconShown(true);
        QVERIFY(!delegate.closingMainWindowQuits());
        delegate.setTrayIconShown(false);
    }

    void anIndexThatCannotBeOpenedIsReported()
    {
        Session session;
        QFile document(session.directory.filePath("letter.txt"));
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.write("Dear reader, this is no database at all, and it must stay as it is.");
        document.close();
        AppDelegate delegate(
            {"-AmbrelDatabase", document.fileName(), "-AmbrelSkipOnboarding", "YES"});
        QVERIFY(delegate.failed());
        QVERIFY(QString::fromStdString(delegate.failure()).contains(document.fileName()));
        delegate.start(); // shows nothing
        QVERIFY(!delegate.mainWindow());
        QVERIFY(document.open(QIODevice::ReadOnly));
        QVERIFY(document.readAll().startsWith("Dear reader"));
    }
};

QTEST_MAIN(AppDelegateTest)
#include "AppDelegateTest.moc"
