/*
 * Passes the shortcuts card's sections and footnote from the window model to QML, copied into Qt
 * types.
 */
#include "app/views/QmlShortcutsCard.h"

namespace ambrel {

QList<ShortcutSection> QmlShortcutsCard::sections(const QVariant& hotKey) const
{
    // Only undefined or null mean no recorded hot key. Any other value, an empty string included,
    // is passed on as text.
    std::optional<QString> recorded;
    if (hotKey.isValid() && !hotKey.isNull())
        recorded = hotKey.toString();
    const std::vector<ShortcutSection> sections = shortcutSections(recorded);
    return {sections.begin(), sections.end()};
}

QString QmlShortcutsCard::footnote() const
{
    return shortcutsFootnote();
}

} // namespace ambrel
