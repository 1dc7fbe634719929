// Routing of the main window's detail area: which screen each destination shows, when a screen
// is built anew, the window title and the toolbar's texts.

#include "app/model/window/DetailRoute.h"
#include "app/model/tests/ViewValue.h"
#include "search/QueryParser.h"

#include <QtTest>

using namespace ambrel;

// The data-driven tests pass these types through QTest columns, and addColumn and QFETCH need each
// one registered as a metatype.
Q_DECLARE_METATYPE(std::optional<ambrel::Destination>)
Q_DECLARE_METATYPE(ambrel::DetailScreen)
Q_DECLARE_METATYPE(ambrel::DetailRoute)

class DetailRouteTest : public QObject {
    Q_OBJECT

private slots:
    // Sets the locale to US English so titles, counts and texts match the English strings expected
    // below.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void routes_data()
    {
        // Columns: whether search results show, the destination, the expected screen, the expected
        // title, and whether the route carries an identity.
        QTest::addColumn<bool>("searching");
        QTest::addColumn<std::optional<Destination>>("destination");
        QTest::addColumn<DetailScreen>("screen");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("identified");

        using D = Destination;
        // While searching, every destination routes to the file browser titled Results with no
        // identity; the destination itself is ignored.
        QTest::newRow("results over home")
            << true << std::optional(D::home()) << DetailScreen::fileBrowser << "Results" << false;
        QTest::newRow("results over a tidy screen")
            << true << std::optional(D::duplicates()) << DetailScreen::fileBrowser << "Results"
            << false;
        // An absent destination routes like home: the home screen, an empty title and no identity.
        QTest::newRow("no destination is home")
            << false << std::optional<D>() << DetailScreen::home << "" << false;
        QTest::newRow("home") << false << std::optional(D::home()) << DetailScreen::home << ""
                              << false;
        QTest::newRow("downloads")
            << false << std::optional(D::downloads()) << DetailScreen::downloads << "" << false;
        QTest::newRow("cleanup") << false << std::optional(D::cleanup()) << DetailScreen::cleanup
                                 << "" << false;
        // The cleanup card is the only identified case that is not the file browser, and routes()
        // checks that only cleanupReview carries a cleanupKind.
        QTest::newRow("cleanup card")
            << false << std::optional(D::cleanupCard(CleanupCard::Kind::installers))
            << DetailScreen::cleanupReview << "" << true;
        QTest::newRow("duplicates")
            << false << std::optional(D::duplicates()) << DetailScreen::duplicates << "" << false;
        // Every file-browser destination is identified and titled by its destination's title, e.g.
        // a website source by its host.
        QTest::newRow("recents") << false << std::optional(D::recents())
                                 << DetailScreen::fileBrowser << "Recents" << true;
        QTest::newRow("category") << false << std::optional(D::category(FileCategory::images))
                                  << DetailScreen::fileBrowser << "Images" << true;
        QTest::newRow("large files") << false << std::optional(D::largeFiles())
                                     << DetailScreen::fileBrowser << "Large Files" << true;
        QTest::newRow("screenshots") << false << std::optional(D::screenshots())
                                     << DetailScreen::fileBrowser << "Screenshots" << true;
        QTest::newRow("source") << false
                                << std::optional(D::source(SourceFilter::website("example.com")))
                                << DetailScreen::fileBrowser << "example.com" << true;
        QTest::newRow("saved search")
            << false << std::optional(D::saved({"A1", "Taxes", "tax pdfs"}))
            << DetailScreen::fileBrowser << "Taxes" << true;
        // Takes whichever collection comes first and the expected title from the destination
        // itself, so the row does not depend on collection names.
        const D collection = D::collection(ShelfCollection::allCases().front());
        QTest::newRow("collection") << false << std::optional(collection)
                                    << DetailScreen::fileBrowser << collection.title() << true;
    }

    void routes()
    {
        QFETCH(bool, searching);
        QFETCH(std::optional<Destination>, destination);
        QFETCH(DetailScreen, screen);
        QFETCH(QString, title);
        QFETCH(bool, identified);
        // First checks the route's fields directly, then reads the same values through a QVariant
        // the way QML does.
        const DetailRoute route = detailRoute(searching, destination);
        QCOMPARE(route.screen, screen);
        QCOMPARE(route.title, title);
        // Chips show exactly when searching.
        QCOMPARE(route.showsChips, searching);
        QCOMPARE(route.identity.has_value(), identified);
        // The identity equals the destination the route was built from.
        if (identified)
            QCOMPARE(*route.identity, *destination);
        QCOMPARE(route.cleanupKind.has_value(), screen == DetailScreen::cleanupReview);

        // As the detail area reads it: the view type to host and the review list's card.
        const QVariant shown = QVariant::fromValue(route);
        // screenName gives the view type the detail area hosts; the cleanupKind string is empty
        // for every screen except cleanupReview.
        QCOMPARE(test::viewValue(shown, "screen").toString(), screenName(screen));
        QCOMPARE(test::viewValue(shown, "title").toString(), title);
        QCOMPARE(test::viewValue(shown, "showsChips").toBool(), searching);
        QCOMPARE(test::viewValue(shown, "cleanupKind").toString(),
            screen == DetailScreen::cleanupReview ? QString("installers") : QString());
    }

    // A fresh screen for another card or another list; the same screen for a reload of the
    // same destination; always a fresh one between the results and a destination.
    void keepsScreen_data()
    {
        QTest::addColumn<DetailRoute>("from");
        QTest::addColumn<DetailRoute>("to");
        QTest::addColumn<bool>("keeps");
        using D = Destination;
        // Routes built outside search, so only the destination differs between from and to.
        const auto route = [](const D& destination) { return detailRoute(false, destination); };
        // Reloading the same list keeps its screen; two categories are different lists and two
        // cards different cards, so each gets a fresh screen.
        QTest::newRow("same list") << route(D::recents()) << route(D::recents()) << true;
        QTest::newRow("another list") << route(D::category(FileCategory::images))
                                      << route(D::category(FileCategory::videos)) << false;
        QTest::newRow("another card")
            << route(D::cleanupCard(CleanupCard::Kind::installers))
            << route(D::cleanupCard(CleanupCard::Kind::screenshots)) << false;
        // Leaving results for a list rebuilds even with the same destination, while results stay
        // on one screen although the destination behind them changes.
        QTest::newRow("results to list")
            << detailRoute(true, D::recents()) << route(D::recents()) << false;
        QTest::newRow("results stay results")
            << detailRoute(true, D::recents())
            << detailRoute(true, D::category(FileCategory::images)) << true;
        // Home and no destination route alike, so the screen is kept.
        QTest::newRow("home to home")
            << route(D::home()) << detailRoute(false, std::nullopt) << true;
    }

    void keepsScreen()
    {
        QFETCH(DetailRoute, from);
        QFETCH(DetailRoute, to);
        QFETCH(bool, keeps);
        // Qualified because this slot has the same name as the function it tests.
        QCOMPARE(ambrel::keepsScreen(from, to), keeps);
    }

    void windowTitle()
    {
        // A fixed calendar and a clock returning a constant make "last week" parse the same on
        // every run.
        const QueryParser parser(
            Calendar::fixed("UTC", Weekday::monday).value(), [] { return 1'700'000'000.0; });
        const auto chips = chipLabels(parser.parse("pdfs from last week"));
        // The label checks below read chips 0 and 1.
        QVERIFY(chips.size() >= 2);
        const QString title = mainWindowTitle(true, Destination::home(), 3, chips);
        // The search title is "Results", the file count, then the chips' labels, joined by middle
        // dots; the test checks only the prefix and that each label appears, not their order or
        // format.
        QVERIFY2(title.startsWith("Results \u00B7 3 files \u00B7 "), qPrintable(title));
        QVERIFY(title.contains(chips[0].label));
        QVERIFY(title.contains(chips[1].label));
        // One file takes the singular, and no chips add nothing after the count.
        QCOMPARE(mainWindowTitle(true, std::nullopt, 1, {}), QString("Results \u00B7 1 file"));
        // Outside search the count and chips are ignored and the destination's title shows; no
        // destination gives "Home".
        QCOMPARE(
            mainWindowTitle(false, Destination::duplicates(), 3, chips), QString("Duplicates"));
        QCOMPARE(mainWindowTitle(false, std::nullopt, 0, {}), QString("Home"));

        // The application's window: its name alone at home, else after what it shows.
        QCOMPARE(applicationWindowTitle(false, std::nullopt, 0, {}), QString("Ambrel"));
        // Home shows the application's name alone even with a count and chips; elsewhere the main
        // title comes first, joined to the name by an em dash.
        QCOMPARE(applicationWindowTitle(false, Destination::home(), 4, chips), QString("Ambrel"));
        QCOMPARE(applicationWindowTitle(false, Destination::duplicates(), 0, {}),
            QString("Duplicates \u2014 Ambrel"));
        QCOMPARE(applicationWindowTitle(true, Destination::home(), 1, {}),
            QString("Results \u00B7 1 file \u2014 Ambrel"));
    }

    // The help texts name the menu commands' keys.
    void toolbarTexts()
    {
        // Exact strings, so a change to a menu command's keys or to these texts' wording fails
        // here.
        QCOMPARE(layoutPickerHelp(), QString("Show as grid (Ctrl+1) or list (Ctrl+2)"));
        QCOMPARE(inspectorButtonHelp(), QString("Show details of the selected file (Ctrl+I)"));
        QCOMPARE(searchPrompt(), QString("Search, or try \u201Cpdfs from last week\u201D"));
        QCOMPARE(screenName(DetailScreen::cleanupReview), QString("CleanupReviewView"));
    }
};

// Runs with a core application only; the moc include below provides the Q_OBJECT code for the
// class defined in this file.
QTEST_GUILESS_MAIN(DetailRouteTest)
#include "DetailRouteTest.moc"
