/*
 * Keeps the fixed table of command ids and their Qt key texts, and finds the keys of one id by a
 * linear scan of that table. The table is built on the first call and lives for the rest of the
 * process.
 */
#include "app/model/text/CommandKeys.h"

#include <algorithm>

namespace ambrel {

const std::vector<std::pair<QString, QString>>& commandKeyTable()
{
    // A function-local static: the language builds it once, even when the first calls come from
    // several threads, so the returned reference stays valid for the whole run.
    static const std::vector<std::pair<QString, QString>> table {
        {QStringLiteral("settings"), QStringLiteral("Ctrl+,")},
        {QStringLiteral("closeWindow"), QStringLiteral("Ctrl+W")},
        {QStringLiteral("quit"), QStringLiteral("Ctrl+Q")},
        {QStringLiteral("copyTextFromSelection"), QStringLiteral("Ctrl+Shift+C")},
        {QStringLiteral("toggleInspector"), QStringLiteral("Ctrl+I")},
        {QStringLiteral("asGrid"), QStringLiteral("Ctrl+1")},
        {QStringLiteral("asList"), QStringLiteral("Ctrl+2")},
        {QStringLiteral("biggerCards"), QStringLiteral("Ctrl+=")},
        {QStringLiteral("smallerCards"), QStringLiteral("Ctrl+-")},
        {QStringLiteral("minimalLook"), QStringLiteral("Ctrl+Shift+M")},
        {QStringLiteral("go.downloads"), QStringLiteral("Ctrl+Shift+J")},
        {QStringLiteral("go.cleanup"), QStringLiteral("Ctrl+Shift+K")},
        {QStringLiteral("go.duplicates"), QStringLiteral("Ctrl+Shift+D")},
        {QStringLiteral("keyboardShortcuts"), QStringLiteral("Ctrl+/")},
    };
    return table;
}

QString commandKeys(const QString& id)
{
    const auto& table = commandKeyTable();
    // A linear scan over the fourteen rows; the first row with a matching id wins. "go.cleanup"
    // gives "Ctrl+Shift+K", and an id not in the table gives an empty QString.
    const auto found = std::find_if(
        table.begin(), table.end(), [&id](const auto& row) { return row.first == id; });
    return found == table.end() ? QString() : found->second;
}

} // namespace ambrel
