#pragma once
// The identifier of an application in the index: for a .desktop launcher its desktop-file ID
// (without the ".desktop" suffix, so it reads like an application ID), for an AppImage its file
// name without the extension, for an application bundle the CFBundleIdentifier of its
// Contents/Info.plist (XML form). None for anything else.

#include <optional>
#include <string>
#include <vector>

class QByteArray;

namespace ambrel::BundleIdentifier {

// The identifier of this application.
inline constexpr const char* own = "app.ambrel.Ambrel";

std::optional<std::string> of(const std::string& path);

// The desktop-file ID of a launcher: its path below the "applications" folder of one of the
// data folders with "/" turned into "-", or its file name when it lies in none of them; the
// ".desktop" suffix removed. `dataDirs` in precedence order.
std::string desktopFileId(const std::string& path, const std::vector<std::string>& dataDirs);

// $XDG_DATA_HOME (else ~/.local/share) followed by $XDG_DATA_DIRS (else /usr/local/share and
// /usr/share).
std::vector<std::string> defaultDataDirs();

// The top-level CFBundleIdentifier string of an XML property list, or none.
std::optional<std::string> fromInfoPlist(const QByteArray& plist);

} // namespace ambrel::BundleIdentifier
