#include "app/platform/DisplayAvailability.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QSet>
#include <QStringList>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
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

// The platform plugins Qt would look for a platform in: the folder of -platformpluginpath or
// QT_QPA_PLATFORM_PLUGIN_PATH, "platforms" in each folder of QT_PLUGIN_PATH, in Qt's own plugin
// folder and beside the program. A platform is there when a plugin lists its name among its
// keys (read from the plugin's metadata, without loading it; names compare without case).
class PlatformPlugins {
public:
    explicit PlatformPlugins(const std::string& argumentFolder)
    {
        QStringList folders;
        for (const std::string& folder :
            {argumentFolder, environment("QT_QPA_PLATFORM_PLUGIN_PATH")}) {
            if (!folder.empty())
                folders << QString::fromStdString(folder);
        }
        for (const QString& folder : QString::fromStdString(environment("QT_PLUGIN_PATH"))
                                         .split(QLatin1Char(':'), Qt::SkipEmptyParts))
            folders << folder + QStringLiteral("/platforms");
        folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
        folders << QFileInfo(QStringLiteral("/proc/self/exe"))
                       .canonicalFilePath()
                       .section(QLatin1Char('/'), 0, -2)
                + QStringLiteral("/platforms");
        for (const QString& folder : folders) {
            for (const QFileInfo& file :
                QDir(folder).entryInfoList({QStringLiteral("*.so")}, QDir::Files)) {
                ++plugins_;
                const QJsonArray keys = QPluginLoader(file.filePath())
                                            .metaData()
                                            .value(QStringLiteral("MetaData"))
                                            .toObject()
                                            .value(QStringLiteral("Keys"))
                                            .toArray();
                for (const QJsonValue& key : keys)
                    keys_ << key.toString().toLower();
            }
        }
    }

    // Whether a plugin answers to `name`; true as well when no plugin was found at all (Qt may
    // have them built in).
    bool has(const std::string& name) const
    {
        return plugins_ == 0 || keys_.contains(QString::fromStdString(name).toLower());
    }

private:
    int plugins_ = 0;
    QSet<QString> keys_;
};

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

// Tried for real, as the Wayland client library connects: the socket WAYLAND_DISPLAY names (an
// absolute path, or a name in XDG_RUNTIME_DIR), "wayland-0" when it is not set. A socket handed
// over in WAYLAND_SOCKET is taken as it is.
std::optional<std::string> waylandProblem()
{
    if (!environment("WAYLAND_SOCKET").empty())
        return std::nullopt;
    const std::string named = environment("WAYLAND_DISPLAY");
    const std::string name = named.empty() ? "wayland-0" : named;
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    const std::string path
        = name.starts_with('/') ? name : (runtime.empty() ? "" : runtime + "/" + name);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    bool connected = false;
    if (!path.empty() && path.size() < sizeof address.sun_path) {
        std::copy(path.begin(), path.end(), address.sun_path);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        connected = fd >= 0
            && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
    }
    if (connected)
        return std::nullopt;
    if (named.empty())
        return "no Wayland display to show the window on (WAYLAND_DISPLAY is not set)";
    return "cannot connect to the Wayland display " + named;
}

std::optional<std::string> platformProblem(
    const std::string& platform, const std::string& display, const PlatformPlugins& plugins)
{
    if (platform == "xcb")
        return x11Problem(display);
    if (platform.starts_with("wayland")) {
        if (auto problem = waylandProblem())
            return problem;
    }
    if (!plugins.has(platform))
        return "Qt has no window system called \"" + platform + "\" (QT_QPA_PLATFORM, -platform)";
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
    const PlatformPlugins plugins(option(argc, argv, "platformpluginpath"));
    std::optional<std::string> first;
    std::size_t start = 0;
    while (start <= platforms.size()) {
        const std::size_t end = std::min(platforms.find(';', start), platforms.size());
        // Options after the name ("xcb:option=value") do not change what it connects to.
        std::string platform = platforms.substr(start, end - start);
        platform = platform.substr(0, platform.find(':'));
        start = end + 1;
        if (platform.empty())
            continue;
        const auto found = platformProblem(platform, display, plugins);
        if (!found)
            return std::nullopt;
        if (!first)
            first = found;
    }
    return first;
}

} // namespace ambrel::DisplayAvailability
