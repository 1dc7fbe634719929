#pragma once

// CommandKeys: the keyboard shortcut of each command of the menu bar, by the command's id
// ("asGrid", "go.downloads"), as Qt's portable key text, which is also what Linux shows
// ("Ctrl+Shift+J"). The menu bar binds these keys, and the texts that name a key (the
// shortcuts card, the hints of the detail area) quote them from here, so they never disagree.
//
// Minimal Look is on Ctrl+Shift+M: Ctrl+Alt+T opens a terminal on most Linux desktops, which
// take it before any application sees it.

#include <QString>

#include <utility>
#include <vector>

namespace ambrel {

// The key text of the command with this id; empty for a command without a shortcut.
QString commandKeys(const QString& id);

// Every command id with its keys, in menu order.
const std::vector<std::pair<QString, QString>>& commandKeyTable();

} // namespace ambrel
