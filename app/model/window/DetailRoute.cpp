/*
 * Turns the search state and the current destination into the screen shown in the detail area,
 * decides whether a route change keeps that screen, and builds the window and toolbar texts.
 * detailRoute gives each route a screen kind, a title, the chip flag and an identity, and
 * keepsScreen compares these to tell a reload of the same list from a move to another one. The
 * title functions treat a missing destination as home, as detailRoute does.
 */
#include "app/model/window/DetailRoute.h"

#include "app/model/text/CommandKeys.h"
#include "app/model/text/DisplayText.h"

namespace ambrel {

DetailRoute detailRoute(bool searching, const std::optional<Destination>& destination)
{
    // Searching overrides any destination. Results have no identity, so one search followed by
    // another keeps the same screen.
    if (searching)
        return {DetailScreen::fileBrowser, localized("Results"), true, std::nullopt, std::nullopt};
    // No destination reads as home.
    const Destination shown = destination.value_or(Destination::home());
    switch (shown.which()) {
    case Destination::Case::home:
        return {DetailScreen::home, {}, false, std::nullopt, std::nullopt};
    case Destination::Case::downloads:
        return {DetailScreen::downloads, {}, false, std::nullopt, std::nullopt};
    case Destination::Case::cleanup:
        return {DetailScreen::cleanup, {}, false, std::nullopt, std::nullopt};
    case Destination::Case::cleanupCard:
        // The card route carries the card's kind for QML and the whole destination as its
        // identity, so moving to another card rebuilds the review screen.
        return {DetailScreen::cleanupReview, {}, false, shown.cleanupCardKind(), shown};
    case Destination::Case::duplicates:
        return {DetailScreen::duplicates, {}, false, std::nullopt, std::nullopt};
    case Destination::Case::recents:
    case Destination::Case::category:
    case Destination::Case::screenshots:
    case Destination::Case::largeFiles:
    case Destination::Case::source:
    case Destination::Case::saved:
    case Destination::Case::collection:
        // These destinations all list files. They leave the switch and get the file browser titled
        // after them, with the destination as identity: another list starts a fresh screen, while
        // a reload of the same list keeps it.
        break;
    }
    return {DetailScreen::fileBrowser, shown.title(), false, std::nullopt, shown};
}

bool keepsScreen(const DetailRoute& from, const DetailRoute& to)
{
    // The title is left out, so a change of title alone does not rebuild the screen. cleanupKind
    // is taken from the identity, so comparing identities already covers it.
    return from.screen == to.screen && from.showsChips == to.showsChips
        && from.identity == to.identity;
}

QString screenName(DetailScreen screen)
{
    switch (screen) {
    case DetailScreen::fileBrowser:
        return QStringLiteral("FileBrowserView");
    case DetailScreen::home:
        return QStringLiteral("HomeView");
    case DetailScreen::downloads:
        return QStringLiteral("DownloadsView");
    case DetailScreen::cleanup:
        return QStringLiteral("CleanupView");
    case DetailScreen::cleanupReview:
        return QStringLiteral("CleanupReviewView");
    case DetailScreen::duplicates:
        return QStringLiteral("DuplicatesView");
    }
    // Reached only for a value outside the enumeration, and gives an empty name.
    return {};
}

QString DetailRoute::screenName() const
{
    return ambrel::screenName(screen);
}

QString DetailRoute::cleanupKindName() const
{
    // With no card kind the name is empty, which QML reads as no card.
    if (!cleanupKind)
        return {};
    const auto raw = CleanupCard::rawValue(*cleanupKind);
    // The text is copied from the raw value's data and explicit size, so it doesn't need to be
    // null-terminated.
    return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

QString mainWindowTitle(bool searching, const std::optional<Destination>& destination,
    std::size_t resultCount, const std::vector<ChipLabel>& chips)
{
    // Outside a search the title is the destination's own, or home's when there is none.
    if (!searching)
        return destination.value_or(Destination::home()).title();
    const QString separator = QStringLiteral(" \u00B7 ");
    QString title
        = localized("Results") + separator + fileCountText(static_cast<std::int64_t>(resultCount));
    QStringList labels;
    for (const ChipLabel& chip : chips)
        labels << chip.label;
    // With no chips, e.g. 3 results, the title stays "Results · 3 files" with no trailing
    // separator.
    if (!labels.isEmpty())
        title += separator + labels.join(QStringLiteral(", "));
    return title;
}

QString applicationWindowTitle(bool searching, const std::optional<Destination>& destination,
    std::size_t resultCount, const std::vector<ChipLabel>& chips)
{
    const QString application = QStringLiteral("Ambrel");
    // Only home, given or implied by no destination, shows the bare application name. Every other
    // case, searches included, appends the name after an em dash.
    if (!searching && destination.value_or(Destination::home()) == Destination::home())
        return application;
    return mainWindowTitle(searching, destination, resultCount, chips) + QStringLiteral(" \u2014 ")
        + application;
}

QString searchPrompt()
{
    return localized("Search, or try \u201Cpdfs from last week\u201D");
}

QString layoutPickerHelp()
{
    // The two %@ slots are filled in order with the keys of the grid and list commands.
    return localizedWithTexts("Show as grid (%@) or list (%@)",
        {commandKeys(QStringLiteral("asGrid")), commandKeys(QStringLiteral("asList"))});
}

QString inspectorButtonHelp()
{
    return localizedWithText(
        "Show details of the selected file (%@)", commandKeys(QStringLiteral("toggleInspector")));
}

} // namespace ambrel
