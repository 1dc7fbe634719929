// The collections of a category offscreen over a model on a real temporary index: one folder
// per collection with its texts and samples, a click inside the outline opens the collection
// and a click beside the tab does nothing, hovering strengthens the fill, and the section takes
// no room without collections. Screenshots in light and dark.

#include "app/views/Theme.h"
#include "app/views/tests/ScreenHarness.h"

#include <QAccessible>
#include <QtTest>

using namespace ambrel;
using namespace ambrel::test;

namespace {

// Makes the fixture's file a real picture: a gradient, so that its thumbnail shows.
void paintPicture(const std::string& path)
{
    QImage image(240, 160, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor::fromHsv((x + y) % 360, 160, 230));
    }
    QVERIFY(image.save(QString::fromStdString(path), "PNG"));
}

struct Section {
    ScreenFixture fixture;
    ScreenHarness screen {QSize(900, 420)};

    explicit Section(FileCategory category)
    {
        fixture.model->setDestination(Destination::category(category));
        settle();
    }
    bool load()
    {
        // Placed as the file browser places it: under a header, with margins.
        return screen.loadQml(
            "import QtQuick\nimport Ambrel\n"
            "Rectangle { color: Theme.contentBackground\n"
            "  CollectionsSection { x: 28; y: 28; width: parent.width - 56 } }\n");
    }
    AppModel& model() { return *fixture.model; }
    void settle()
    {
        QVERIFY(fixture.environment.jobs->settle());
        screen.settle();
    }
    QList<QQuickItem*> folders() { return screen.shown(QStringLiteral("collectionFolder")); }
    QPoint at(QQuickItem* item, double x, double y)
    {
        return item->mapToScene(QPointF(x, y)).toPoint();
    }
};

} // namespace

class CollectionsSectionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() { resetLook(); }

    // One folder per collection of the category in the model's order, with its count, size,
    // samples and accessible name; the header counts them.
    void foldersOfTheCategory()
    {
        Section section(FileCategory::images);
        paintPicture(section.fixture.library.path("Pictures/panorama.png"));
        paintPicture(section.fixture.library.path("Pictures/Screenshot from 2023-11-01.png"));
        QVERIFY(section.load());
        const auto& collections = section.model().collections();
        QVERIFY(!collections.empty());
        const auto folders = section.folders();
        QCOMPARE(folders.size(), static_cast<qsizetype>(collections.size()));
        QCOMPARE(
            ScreenHarness::textOf(section.screen.find("collectionsTitle")), QString("Collections"));
        QCOMPARE(ScreenHarness::textOf(section.screen.find("countPillText")),
            QString::number(collections.size()));
        for (qsizetype i = 0; i < folders.size(); ++i) {
            const auto& summary = collections.at(static_cast<std::size_t>(i)).summary;
            QQuickItem* folder = folders.at(i);
            QCOMPARE(ScreenHarness::textOf(folder->findChild<QQuickItem*>("folderCount")),
                summary.count == 1 ? QString("1 file") : QString("%1 files").arg(summary.count));
            QCOMPARE(section.screen.shown("stackThumbnail", folder).size(),
                static_cast<qsizetype>(summary.samples.size()));
            QVERIFY(!folder->findChild<QQuickItem*>("stackMore")->isVisible());
            // One accessible button: "Screenshots, 1 file, 600 KB".
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(folder);
            QVERIFY(accessible);
            QCOMPARE(accessible->role(), QAccessible::Button);
            const QStringList parts {
                ScreenHarness::textOf(folder->findChild<QQuickItem*>("folderTitle")),
                ScreenHarness::textOf(folder->findChild<QQuickItem*>("folderCount")),
                ScreenHarness::textOf(folder->findChild<QQuickItem*>("folderSize"))};
            QCOMPARE(accessible->text(QAccessible::Name), parts.join(", "));
        }
        QVERIFY(!section.screen.screenshot("light").isEmpty());
    }

    // A click inside the outline opens the collection; beside the tab, above the body, it
    // does nothing.
    void clicksInsideTheOutline()
    {
        Section section(FileCategory::documents);
        QVERIFY(section.load());
        QQuickItem* folder = section.folders().at(0);
        const ShelfCollection first = section.model().collections().front().collection;

        QTest::mouseClick(section.screen.window(), Qt::LeftButton, {},
            section.at(folder, folder->width() - 20, 6));
        section.screen.settle();
        QCOMPARE(*section.model().destination(), Destination::category(FileCategory::documents));

        QTest::mouseClick(section.screen.window(), Qt::LeftButton, {},
            section.at(folder, folder->width() / 2, folder->height() / 2));
        section.screen.settle();
        QCOMPARE(*section.model().destination(), Destination::collection(first));
        section.settle();
    }

    // Hovering inside the outline raises the fill; leaving it lowers it again.
    void hover()
    {
        Section section(FileCategory::documents);
        QVERIFY(section.load());
        QQuickItem* folder = section.folders().at(0);
        auto* shape = folder->findChild<QQuickItem*>("folderShape");
        QVERIFY(shape);
        auto opacity = [&] { return shape->property("fill").value<QColor>().alphaF(); };
        QVERIFY(qAbs(opacity() - 0.28) < 0.01);
        // Moves within the window, the second inside the folder.
        QTest::mouseMove(section.screen.window(), section.at(folder, folder->width() / 2, -10));
        QTest::mouseMove(
            section.screen.window(), section.at(folder, folder->width() / 2, folder->height() / 2));
        QTRY_VERIFY_WITH_TIMEOUT(folder->property("hovered").toBool(), 10000);
        QVERIFY(qAbs(opacity() - 0.36) < 0.01);
        section.screen.screenshot("hovered");
        QTest::mouseMove(section.screen.window(), section.at(folder, folder->width() - 20, 6));
        QTRY_VERIFY_WITH_TIMEOUT(!folder->property("hovered").toBool(), 10000);
        QVERIFY(qAbs(opacity() - 0.28) < 0.01);
    }

    // In the main window the section sits in the browser of a category, and goes while the
    // browser shows search results.
    void inTheBrowserExceptOverResults()
    {
        ScreenFixture fixture;
        ScreenHarness screen({1180, 820});
        fixture.model->setDestination(Destination::category(FileCategory::documents));
        QVERIFY(fixture.environment.jobs->settle());
        QVERIFY(screen.load(QStringLiteral("ContentView")));
        QCOMPARE(screen.shown("CollectionsSection").size(), 1);
        QCOMPARE(screen.shown("collectionFolder").size(),
            static_cast<qsizetype>(fixture.model->collections().size()));
        screen.screenshot("browser");

        fixture.model->setSearchText("budget");
        QVERIFY(screen.settle());
        QVERIFY(screen.shown("CollectionsSection").isEmpty());
        fixture.environment.scheduler->advance(AppModel::searchDebounce);
        QVERIFY(fixture.environment.jobs->settle());
        QVERIFY(screen.settle());
        QVERIFY(screen.shown("CollectionsSection").isEmpty());
    }

    // A folder's samples come anew with every load of its category: while their number stays,
    // the thumbnails stay, each showing the file at its place; the places follow the number.
    void samplesKeepTheirThumbnails()
    {
        Section section(FileCategory::images);
        const auto sample = [&](const char* name) {
            return QVariantMap {{"url",
                                    QUrl::fromLocalFile(QString::fromStdString(
                                        section.fixture.library.path(name)))},
                {"modifiedAt", 0.0}, {"contentType", QString("public.png")},
                {"category", QString("images")}, {"isScreenshot", false}};
        };
        QVERIFY(section.screen.loadQml(
            "import QtQuick\nimport Ambrel\nThumbnailStack { side: 26; moreText: \"+3\" }\n"));
        QQuickItem* stack = section.screen.root();
        const auto places = [&] {
            QList<QPointer<QQuickItem>> found;
            for (QQuickItem* each : section.screen.shown("stackThumbnail"))
                found << each;
            return found;
        };
        const auto urlAt = [&](int index) {
            return places()
                .at(index)
                ->findChild<QQuickItem*>("stackPicture")
                ->property("url")
                .toUrl();
        };
        const char* panorama = "Pictures/panorama.png";
        const char* screenshot = "Pictures/Screenshot from 2023-11-01.png";
        stack->setProperty("files", QVariantList {sample(panorama), sample(screenshot)});
        QVERIFY(section.screen.settle());
        const auto before = places();
        QCOMPARE(before.size(), 2);

        // The same files again, as a new list.
        stack->setProperty("files", QVariantList {sample(panorama), sample(screenshot)});
        QVERIFY(section.screen.settle());
        QCOMPARE(places(), before);

        // Another file in the second place.
        stack->setProperty("files", QVariantList {sample(panorama), sample(panorama)});
        QVERIFY(section.screen.settle());
        QCOMPARE(places(), before);
        QCOMPARE(urlAt(1), sample(panorama).value("url").toUrl());

        // One more, then one.
        stack->setProperty(
            "files", QVariantList {sample(panorama), sample(screenshot), sample(panorama)});
        QVERIFY(section.screen.settle());
        QCOMPARE(places().size(), 3);
        QCOMPARE(urlAt(1), sample(screenshot).value("url").toUrl());
        stack->setProperty("files", QVariantList {sample(screenshot)});
        QVERIFY(section.screen.settle());
        QCOMPARE(places().size(), 1);
        QCOMPARE(urlAt(0), sample(screenshot).value("url").toUrl());
    }

    // A category without collections shows nothing at all.
    void noCollections()
    {
        Section section(FileCategory::apps);
        QVERIFY(section.load());
        QVERIFY(section.model().collections().empty());
        QVERIFY(!section.screen.find("CollectionsSection")->isVisible());
    }

    void minimalAndDark()
    {
        Theme::instance()->setAppearance(QStringLiteral("dark"));
        Section section(FileCategory::images);
        paintPicture(section.fixture.library.path("Pictures/panorama.png"));
        section.screen.window()->setColor(Theme::instance()->contentBackground());
        QVERIFY(section.load());
        QVERIFY(!section.screen.screenshot("dark").isEmpty());
        auto* background = section.folders().at(0)->findChild<QQuickItem*>("folderShape");
        QVERIFY(qAbs(background->property("fill").value<QColor>().alphaF() - 0.34) < 0.01);
        Theme::instance()->setStyle(QStringLiteral("minimal"));
        section.screen.settle();
        QColor fill = background->property("fill").value<QColor>();
        fill.setAlphaF(1);
        QCOMPARE(fill, Theme::instance()->tint("gray"));
        section.screen.screenshot("minimal-dark");
    }
};

QTEST_MAIN(CollectionsSectionTest)
#include "CollectionsSectionTest.moc"
