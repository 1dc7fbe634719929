#pragma once
// DetailRoute: which screen the detail area of the main window shows. While the search field
// holds more than blanks it shows the results in the file browser, with the chips of the parsed
// search; otherwise the screen of the current destination (none reads as home). A screen is
// built anew when its identity changes, so moving from one clean-up card or one file list to
// another starts a fresh screen (selection and confirmation start over), while a reload of the
// same list keeps it.
//
// Also the texts of the toolbar beside the search field.

#include "app/model/Destination.h"
#include "app/model/text/ChipLabel.h"
#include "index/tidy/CleanupCard.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace ambrel {

enum class DetailScreen {
    fileBrowser,
    home,
    downloads,
    cleanup,
    cleanupReview,
    duplicates,
};

// QML reads `screen` (the view type, screenName), `title`, `showsChips` and `cleanupKind` (the
// card's raw value, empty for none).
struct DetailRoute {
    Q_GADGET
    Q_PROPERTY(QString screen READ screenName CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(bool showsChips MEMBER showsChips CONSTANT)
    Q_PROPERTY(QString cleanupKind READ cleanupKindName CONSTANT)

public:
    DetailScreen screen = DetailScreen::home;
    // The browser's title ("Results", or the destination's); empty for the other screens.
    QString title;
    // The results browser shows the chips of the search.
    bool showsChips = false;
    // The card of the review list.
    std::optional<CleanupCard::Kind> cleanupKind;
    // What the shown screen stands for beyond its kind: the destination of a file list or a
    // card's review list; none for the results and the screens without arguments.
    std::optional<Destination> identity;

    QString screenName() const;
    QString cleanupKindName() const;
    bool operator==(const DetailRoute&) const = default;
};

// The first rule that applies: searching gives the results; home, downloads, clean-up, a
// clean-up card and duplicates their screens; every other destination a file browser titled
// after it.
DetailRoute detailRoute(bool searching, const std::optional<Destination>& destination);

// Whether going from one route to the other keeps the shown screen (same kind, same identity).
bool keepsScreen(const DetailRoute& from, const DetailRoute& to);

// The view type of a screen ("FileBrowserView", "CleanupReviewView").
QString screenName(DetailScreen screen);

// What the main window shows, as its toolbar names it: the shown destination's title; while
// searching "Results" with the number of files found and the chips of the search ("Results · 3
// files · PDF files, Past week").
QString mainWindowTitle(bool searching, const std::optional<Destination>& destination,
    std::size_t resultCount, const std::vector<ChipLabel>& chips);

// The title of the application's main window: "Ambrel" at home; otherwise what it shows
// followed by " — Ambrel" ("Documents — Ambrel", "Results · 3 files · PDF files — Ambrel").
QString applicationWindowTitle(bool searching, const std::optional<Destination>& destination,
    std::size_t resultCount, const std::vector<ChipLabel>& chips);

// The prompt of the toolbar's search field.
QString searchPrompt();
// Tool tips of the toolbar's view picker and inspector button, with the menu commands' keys.
QString layoutPickerHelp();
QString inspectorButtonHelp();

} // namespace ambrel
