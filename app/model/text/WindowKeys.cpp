#include "app/model/text/WindowKeys.h"

#include "app/model/text/DisplayText.h"

#include <algorithm>
#include <array>

namespace ambrel {

namespace {

constexpr std::array<WindowKey, 3> table {{
    {"search", "Ctrl+F", "Search in Ambrel"},
    // As a menu title's mnemonic does: opens the first menu, the arrows go on from there.
    {"menuBar", "F10", "the menu bar"},
    // The desktop's keys for a context menu, with the Menu key: the file grid and list open the
    // selection's menu on them.
    {"contextMenu", "Shift+F10", "the context menu"},
}};

const WindowKey* find(const QString& id)
{
    const auto found = std::find_if(table.begin(), table.end(),
        [&id](const WindowKey& key) { return id == QLatin1String(key.id); });
    return found == table.end() ? nullptr : &*found;
}

} // namespace

std::span<const WindowKey> windowKeyTable()
{
    return table;
}

QString windowKeys(const QString& id)
{
    const WindowKey* key = find(id);
    return key ? QString::fromLatin1(key->keys) : QString();
}

QString windowKeyName(const WindowKey& key)
{
    return localized(key.name);
}

QString windowKeyName(const QString& id)
{
    const WindowKey* key = find(id);
    return key ? windowKeyName(*key) : QString();
}

} // namespace ambrel
