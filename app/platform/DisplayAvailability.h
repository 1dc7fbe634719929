#pragma once
// DisplayAvailability: whether the window system Qt would start on can be reached, asked before
// the application object is made. Qt ends the process with an abort when its platform cannot
// connect; asked first, a launch without a display gets a one-line message instead.
//
// The platform is the one named by -platform (or --platform), else QT_QPA_PLATFORM, else the
// default: Wayland where WAYLAND_DISPLAY is set, X11 otherwise. X11 is tried for real (a
// connection to DISPLAY, or to -display), and so is Wayland (a connection to the socket of
// WAYLAND_DISPLAY); any other platform passes when Qt has a plugin of its name (offscreen,
// minimal, …), so a name Qt does not know fails here rather than inside Qt. A list of platforms
// ("wayland;xcb") passes when any of them does, as Qt then starts on that one.

#include <optional>
#include <string>

namespace ambrel::DisplayAvailability {

// Why no window can be shown, or none when one can.
std::optional<std::string> problem(int argc, char** argv);

} // namespace ambrel::DisplayAvailability
