#include "app/platform/DisplayAvailability.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace ambrel::DisplayAvailability {

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The value of Qt's option `name` (given with one dash or two), or empty.
std::string option(int argc, char** argv, std::string_view name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.starts_with("--"))
            argument.remove_prefix(1);
        if (argument.starts_with('-') && argument.substr(1) == name)
            return argv[i + 1];
    }
    return {};
}

std::optional<std::string> x11Problem(const std::string& display)
{
    if (display.empty())
        return "no display to show the window on (DISPLAY is not set)";
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed)
        return "cannot connect to the display " + display;
    return std::nullopt;
}

std::optional<std::string> platformProblem(std::string platform, const std::string& display)
{
    // Options after the name ("xcb:option=value") do not change what it connects to.
    platform = platform.substr(0, platform.find(':'));
    if (platform == "xcb")
        return x11Problem(display);
    if (platform.starts_with("wayland")) {
        if (environment("WAYLAND_DISPLAY").empty())
            return "no Wayland display to show the window on (WAYLAND_DISPLAY is not set)";
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> problem(int argc, char** argv)
{
    std::string platforms = option(argc, argv, "platform");
    if (platforms.empty())
        platforms = environment("QT_QPA_PLATFORM");
    std::string display = option(argc, argv, "display");
    if (display.empty())
        display = environment("DISPLAY");
    if (platforms.empty())
        platforms = environment("WAYLAND_DISPLAY").empty() ? "xcb" : "wayland;xcb";
    std::optional<std::string> first;
    std::size_t start = 0;
    while (start <= platforms.size()) {
        const std::size_t end = std::min(platforms.find(';', start), platforms.size());
        const std::string platform = platforms.substr(start, end - start);
        start = end + 1;
        if (platform.empty())
            continue;
        const auto found = platformProblem(platform, display);
        if (!found)
            return std::nullopt;
        if (!first)
            first = found;
    }
    return first;
}

} // namespace ambrel::DisplayAvailability
