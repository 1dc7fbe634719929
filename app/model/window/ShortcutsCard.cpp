/*
 * Builds the shortcuts card afresh on each call. Every title goes through localized. The keys of
 * menu commands are looked up by command id through commandKeys, and the search field's keys
 * through windowKeys. A few keys (Space, the arrows) are fixed text. Only the first row depends on
 * the argument.
 */
#include "app/model/window/ShortcutsCard.h"

#include "app/model/text/CommandKeys.h"
#include "app/model/text/DisplayText.h"
#include "app/model/text/WindowKeys.h"

namespace ambrel {

namespace {

// The keys of a menu command, as the menu shows them.
QString menuKeys(const char* id)
{
    // Turns the C string id into the QString the menu's key table is looked up by.
    return commandKeys(QString::fromLatin1(id));
}

} // namespace

std::vector<ShortcutSection> shortcutSections(const std::optional<QString>& hotKey)
{
    // A missing and an empty hot key both show "Not set", so a cleared shortcut never shows a
    // default; any other text is shown unchanged.
    const QString quickSearchKeys = hotKey && !hotKey->isEmpty() ? *hotKey : localized("Not set");
    // Rows appear in this order; section and row titles are translated, key texts are not.
    return {
        {localized("Find"),
            {
                {localized("Quick Search from any app"), quickSearchKeys},
                {windowKeyName(QStringLiteral("search")), windowKeys(QStringLiteral("search"))},
                {localized("Downloaded From"), menuKeys("go.downloads")},
                {localized("Copy text from images"), menuKeys("copyTextFromSelection")},
                {localized("Inspector"), menuKeys("toggleInspector")},
            }},
        {localized("View"),
            {
                {localized("Grid"), menuKeys("asGrid")},
                {localized("List"), menuKeys("asList")},
                {localized("Bigger cards"), menuKeys("biggerCards")},
                {localized("Smaller cards"), menuKeys("smallerCards")},
                {localized("Quick Look"), QStringLiteral("Space")},
                {localized("Move around the grid"), QStringLiteral("\u2190 \u2192 \u2191 \u2193")},
                {localized("Minimal look"), menuKeys("minimalLook")},
            }},
        {localized("Tidy Up"),
            {
                {localized("Clean Up"), menuKeys("go.cleanup")},
                {localized("Duplicates"), menuKeys("go.duplicates")},
                {localized("Settings"), menuKeys("settings")},
            }},
    };
}

QString shortcutsFootnote()
{
    // Fixed text, the same whether or not a hot key is set.
    return localized("You can change the Quick Search shortcut in Settings.");
}

} // namespace ambrel
