#pragma once
// DisplayAvailability: whether the window system Qt would start on can be reached, asked before
// the application object is made. Qt ends the process with an abort when its platform cannot
// connect; asked first, a launch without a display gets a one-line message instead.
//
// The platform is the one named by -platform (or --platform), else QT_QPA_PLATFORM, else the
// default: Wayland where WAYLAND_DISPLAY is set, X11 otherwise. X11 is tried for real (a
// connection to DISPLAY, or to -display); a named platform that needs no display (offscreen,
// minimal, …) always passes, as does Wayland with WAYLAND_DISPLAY set. A list of platforms
// ("wayland;xcb") passes when any of them does.

#include <optional>
#include <string>

namespace ambrel::DisplayAvailability {

// Why no window can be shown, or none when one can.
std::optional<std::string> problem(int argc, char** argv);

} // namespace ambrel::DisplayAvailability
