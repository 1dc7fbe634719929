/*
 * Builds the main window's menu bar once as a table and answers each question the views ask of an
 * entry from it: its id, title, spoken name, shortcut, enabled state and check mark. makeMenuBar
 * lays out File, Edit, View, Go and Help, with one Go entry per Destination::all(), and menuBar
 * keeps that list in a function-local static so every later call returns the same vector. The id
 * ties the parts together: commandName gives its fixed part, destinationName the part after "go.",
 * menuEntry finds an entry by comparing ids, and menuShortcut looks up keys by the same id. Menu
 * titles are translated when the table is built, while entry titles are translated on each
 * menuTitle call.
 */
#include "app/model/shell/MenuCommands.h"

#include "app/model/text/CommandKeys.h"
#include "app/model/text/DisplayText.h"

namespace ambrel {

namespace {

// A plain command entry with no destination; Go entries are built in makeMenuBar with theirs.
MenuEntry command(MenuCommand which)
{
    return MenuEntry {which, std::nullopt};
}

// The fixed part of an id; since every enumerator has a case, the empty string after the switch is
// reached only by a value outside the enum.
const char* commandName(MenuCommand which)
{
    switch (which) {
    case MenuCommand::quickSearch:
        return "quickSearch";
    case MenuCommand::settings:
        return "settings";
    case MenuCommand::rebuildIndex:
        return "rebuildIndex";
    case MenuCommand::closeWindow:
        return "closeWindow";
    case MenuCommand::quit:
        return "quit";
    case MenuCommand::putBackLastTrashed:
        return "putBackLastTrashed";
    case MenuCommand::copyTextFromSelection:
        return "copyTextFromSelection";
    case MenuCommand::toggleInspector:
        return "toggleInspector";
    case MenuCommand::asGrid:
        return "asGrid";
    case MenuCommand::asList:
        return "asList";
    case MenuCommand::biggerCards:
        return "biggerCards";
    case MenuCommand::smallerCards:
        return "smallerCards";
    case MenuCommand::minimalLook:
        return "minimalLook";
    case MenuCommand::go:
        return "go";
    case MenuCommand::keyboardShortcuts:
        return "keyboardShortcuts";
    case MenuCommand::reportProblem:
        return "reportProblem";
    case MenuCommand::checkForUpdates:
        return "checkForUpdates";
    }
    return "";
}

// The name of a Go destination: its case, a category by its raw value.
QString destinationName(const Destination& destination)
{
    // A category's raw value becomes its name, read with an explicit length so it need not end in
    // a null. The four cases that break leave an empty name, which gives an id of just "go.".
    switch (destination.which()) {
    case Destination::Case::home:
        return QStringLiteral("home");
    case Destination::Case::recents:
        return QStringLiteral("recents");
    case Destination::Case::category: {
        const auto raw = destination.categoryValue()->rawValue();
        return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
    }
    case Destination::Case::screenshots:
        return QStringLiteral("screenshots");
    case Destination::Case::largeFiles:
        return QStringLiteral("largeFiles");
    case Destination::Case::downloads:
        return QStringLiteral("downloads");
    case Destination::Case::cleanup:
        return QStringLiteral("cleanup");
    case Destination::Case::duplicates:
        return QStringLiteral("duplicates");
    case Destination::Case::source:
    case Destination::Case::saved:
    case Destination::Case::collection:
    case Destination::Case::cleanupCard:
        break; // never in the Go menu
    }
    return {};
}

// A title as read aloud: "&File" is "File", and "&&" a "&" of the title itself.
QString withoutMnemonicMark(const QString& title)
{
    QString plain;
    // Each "&" is skipped and the character after it is kept as it is, so "&&" leaves one "&" and
    // a lone trailing "&" is dropped: "Save && &Quit" becomes "Save & Quit".
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title[i] == u'&' && ++i == title.size())
            break;
        plain += title[i];
    }
    return plain;
}

std::vector<Menu> makeMenuBar()
{
    // Go holds every destination, in the order Destination::all gives them.
    QList<MenuEntry> go;
    for (const Destination& destination : Destination::all())
        go.push_back(MenuEntry {MenuCommand::go, destination});
    const MenuEntry separator = MenuEntry::separator();
    // Separators are equal, command-less values copied into each place they appear.
    return {
        {localized("&File"),
            {command(MenuCommand::quickSearch), separator, command(MenuCommand::settings),
                command(MenuCommand::rebuildIndex), separator, command(MenuCommand::closeWindow),
                command(MenuCommand::quit)}},
        {localized("&Edit"),
            {command(MenuCommand::putBackLastTrashed), separator,
                command(MenuCommand::copyTextFromSelection)}},
        {localized("&View"),
            {command(MenuCommand::toggleInspector), separator, command(MenuCommand::asGrid),
                command(MenuCommand::asList), separator, command(MenuCommand::biggerCards),
                command(MenuCommand::smallerCards), separator, command(MenuCommand::minimalLook)}},
        {localized("&Go"), std::move(go)},
        {localized("&Help"),
            {command(MenuCommand::keyboardShortcuts), separator,
                command(MenuCommand::reportProblem), separator,
                command(MenuCommand::checkForUpdates)}},
    };
}

} // namespace

QString MenuEntry::id() const
{
    if (!command)
        return {};
    // For example, a Go entry to downloads gets "go.downloads"; a Go entry without a destination
    // gets "go.".
    if (*command == MenuCommand::go)
        return QStringLiteral("go.") + (destination ? destinationName(*destination) : QString());
    return QString::fromLatin1(commandName(*command));
}

QString MenuEntry::shortcut() const
{
    return menuShortcut(*this);
}

bool MenuEntry::checkable() const
{
    return menuCheckable(*this);
}

const std::vector<Menu>& menuBar()
{
    // Built on first use, after the application's translations are installed.
    static const std::vector<Menu> menus = makeMenuBar();
    return menus;
}

std::optional<MenuEntry> menuEntry(const QString& id)
{
    // A separator's id is empty, so an empty id would match the first separator; it is refused
    // before the scan.
    if (id.isEmpty())
        return std::nullopt;
    // A linear scan over every menu; the first entry whose id matches is returned as a copy.
    for (const Menu& menu : menuBar()) {
        for (const MenuEntry& entry : menu.entries) {
            if (entry.id() == id)
                return entry;
        }
    }
    return std::nullopt;
}

QString menuTitle(const MenuEntry& entry, const MenuState& state)
{
    if (!entry.command)
        return {};
    // Only the Inspector's title depends on the state; Go entries take their destination's own
    // title.
    switch (*entry.command) {
    case MenuCommand::quickSearch:
        return localized("Quick Search…");
    case MenuCommand::settings:
        return localized("Settings…");
    case MenuCommand::rebuildIndex:
        return localized("Rebuild Index");
    case MenuCommand::closeWindow:
        return localized("Close Window");
    case MenuCommand::quit:
        return localized("Quit");
    case MenuCommand::putBackLastTrashed:
        return localized("Put Back Last Trashed");
    case MenuCommand::copyTextFromSelection:
        return localized("Copy Text from Selection");
    case MenuCommand::toggleInspector:
        return state.showsInspector ? localized("Hide Inspector") : localized("Show Inspector");
    case MenuCommand::asGrid:
        return localized("as Grid");
    case MenuCommand::asList:
        return localized("as List");
    case MenuCommand::biggerCards:
        return localized("Bigger Cards");
    case MenuCommand::smallerCards:
        return localized("Smaller Cards");
    case MenuCommand::minimalLook:
        return localized("Minimal Look");
    case MenuCommand::go:
        return entry.destination ? entry.destination->title() : QString();
    case MenuCommand::keyboardShortcuts:
        return localized("Keyboard Shortcuts");
    case MenuCommand::reportProblem:
        return localized("Report a Problem…");
    case MenuCommand::checkForUpdates:
        return localized("Check for Updates…");
    }
    return {};
}

QString menuCommandName(const MenuEntry& entry)
{
    if (!entry.command)
        return {};
    // The three commands whose spoken names differ from their titles are answered first; the rest
    // reuse the title.
    switch (*entry.command) {
    case MenuCommand::toggleInspector:
        return localized("Show or Hide Inspector");
    case MenuCommand::asGrid:
        return localized("View as Grid");
    case MenuCommand::asList:
        return localized("View as List");
    default:
        break;
    }
    // A default state suffices because the only state-dependent title, the Inspector's, has
    // already been answered above. Both ellipsis forms are checked in turn, so "Settings…" becomes
    // "Settings".
    QString title = withoutMnemonicMark(menuTitle(entry, MenuState {}));
    for (const QString& ellipsis : {QStringLiteral("\u2026"), QStringLiteral("...")}) {
        if (title.endsWith(ellipsis))
            title.chop(ellipsis.size());
    }
    return title;
}

QString menuName(const Menu& menu)
{
    return withoutMnemonicMark(menu.title);
}

std::optional<QChar> menuMnemonic(const Menu& menu)
{
    // The loop stops one character before the end, so a trailing "&" gives none. A "&&" pair is
    // stepped over as a literal: "A&&B &go" yields 'G', upper-cased.
    for (qsizetype i = 0; i + 1 < menu.title.size(); ++i) {
        if (menu.title[i] != u'&')
            continue;
        if (menu.title[i + 1] != u'&')
            return menu.title[i + 1].toUpper();
        ++i;
    }
    return std::nullopt;
}

QString menuShortcut(const MenuEntry& entry)
{
    // Separators have no keys; for a Go entry the lookup key is its "go.<name>" id.
    return entry.isSeparator() ? QString() : commandKeys(entry.id());
}

bool menuEnabled(const MenuEntry& entry, const MenuState& state)
{
    // A separator is never enabled.
    if (!entry.command)
        return false;
    switch (*entry.command) {
    case MenuCommand::copyTextFromSelection:
        return state.hasSelection;
    case MenuCommand::rebuildIndex:
        return state.canRebuild;
    case MenuCommand::checkForUpdates:
        return state.canCheckForUpdates;
    case MenuCommand::reportProblem:
        return state.canReportProblem;
    default:
        return true;
    }
}

bool menuCheckable(const MenuEntry& entry)
{
    // An empty optional compares unequal to the enumerator, so separators are not checkable.
    return entry.command == MenuCommand::minimalLook;
}

bool menuChecked(const MenuEntry& entry, const MenuState& state)
{
    // Checked only for the checkable entry, and only while the state's minimal look is on.
    return menuCheckable(entry) && state.minimalLook;
}

} // namespace ambrel
