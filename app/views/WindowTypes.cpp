/*
 * Turns the model's shortcut sections into nested lists and maps that QML reads, and passes the
 * model's footnote through unchanged.
 */
#include "app/views/WindowTypes.h"

#include "app/model/window/ShortcutsCard.h"

namespace ambrel {

QVariantList QmlShortcutsCard::sections(const QVariant& hotKey) const
{
    std::optional<QString> recorded;
    // An invalid or null hotKey leaves recorded empty, so no recorded shortcut is passed on; any
    // other value is read as its string, an empty one included.
    if (hotKey.isValid() && !hotKey.isNull())
        recorded = hotKey.toString();
    QVariantList sections;
    for (const ShortcutSection& section : shortcutSections(recorded)) {
        QVariantList rows;
        for (const ShortcutRow& row : section.rows)
            rows.append(QVariantMap {
                {QStringLiteral("title"), row.title}, {QStringLiteral("keys"), row.keys}});
        sections.append(
            QVariantMap {{QStringLiteral("title"), section.title}, {QStringLiteral("rows"), rows}});
    }
    return sections;
}

QString QmlShortcutsCard::footnote() const
{
    return shortcutsFootnote();
}

} // namespace ambrel
