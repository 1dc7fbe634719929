#include "app/platform/RenderBackend.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <sys/prctl.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ambrel::RenderBackend {

namespace {

// A backend or graphics API the user named.
bool userChose(const QProcessEnvironment& environment)
{
    return !environment.value(QStringLiteral("QT_QUICK_BACKEND")).isEmpty()
        || !environment.value(QStringLiteral("QSG_RHI_BACKEND")).isEmpty();
}

// Whether Qt's X11 platform draws through its GLX integration, which it takes unless told
// otherwise.
bool glxIntegration()
{
    const QByteArray integration = qgetenv("QT_XCB_GL_INTEGRATION");
    return integration.isEmpty() || integration == "xcb_glx";
}

// Whether the application made from these arguments will start on X11 at DISPLAY: Qt's default
// platform there (no Wayland display), or X11 named first.
bool startsOnX11(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        for (const char* option : {"-platform", "--platform", "-display", "--display"}) {
            if (argument == option || argument.startsWith(QByteArray(option) + '='))
                return false;
        }
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty())
        return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    return platform == "xcb" || platform.startsWith("xcb;");
}

// Errors of the probe's own connection: a context that cannot be made is no reason to end the
// process (Xlib's default). Qt installs a handler of the same effect once it connects.
int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

// The process startChoosing reads the renderer in, and the pipe it answers on, until choose()
// takes the answer or stopChoosing() ends it; or, with no process, that the X server said OpenGL
// is drawn by the processor only.
struct Reading {
    pid_t pid = -1;
    int answer = -1;
    bool softwareOnly = false;
};

Reading& reading()
{
    static Reading pending;
    return pending;
}

// How long choose() waits for the reading before it makes a context itself.
constexpr int readingLimitMs = 10000;

// Writes the renderer as the reading process's answer: "1" and the name, or "0" for none.
void answer(int pipe, const std::optional<QString>& renderer)
{
    const QByteArray text = renderer ? "1" + renderer->toUtf8() : QByteArray("0");
    for (qsizetype written = 0; written < text.size();) {
        const ssize_t n
            = ::write(pipe, text.constData() + written, std::size_t(text.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        written += n;
    }
}

// The reading process's answer: nothing when it said none, ended without answering, or did
// not answer within the limit.
std::optional<QString> takeReading()
{
    Reading& pending = reading();
    if (pending.softwareOnly) {
        pending = {};
        // No renderer: nothing draws through a device.
        return QString();
    }
    if (pending.pid < 0)
        return std::nullopt;
    QByteArray text;
    bool complete = false;
    pollfd descriptor {pending.answer, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&descriptor, 1, readingLimitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[512];
        const ssize_t n = ::read(pending.answer, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            complete = n == 0;
            break;
        }
        text.append(buffer, n);
    }
    stopChoosing();
    if (!complete || !text.startsWith('1'))
        return std::nullopt;
    return QString::fromUtf8(text.mid(1));
}

// Variables that make Mesa or the GLX dispatcher load another driver than the server's facts
// imply.
constexpr std::array driverVariables {"GALLIUM_DRIVER", "MESA_LOADER_DRIVER_OVERRIDE",
    "LIBGL_ALWAYS_INDIRECT", "__GLX_VENDOR_LIBRARY_NAME", "__GLX_FORCE_VENDOR_LIBRARY_0"};

// GLX's QueryServerString for the vendor library names of GLX_EXT_libglvnd, the names the GLX
// dispatcher picks its driver library by: sent as is, since no GLX protocol library is linked.
constexpr std::uint8_t glxQueryServerString = 19;
constexpr std::uint32_t glxVendorNamesExt = 0x20F6;

QByteArray glxVendorNames(xcb_connection_t* connection, int screen)
{
    static xcb_extension_t glx {"GLX", 0};
    // Its first four bytes (opcodes and length) are filled in by xcb.
    struct {
        std::uint8_t majorOpcode = 0;
        std::uint8_t minorOpcode = 0;
        std::uint16_t length = 0;
        std::uint32_t screen = 0;
        std::uint32_t name = glxVendorNamesExt;
    } request;
    request.screen = std::uint32_t(screen);
    // xcb writes into the two parts before the request's own.
    std::array<iovec, 3> parts {};
    parts[2] = {&request, sizeof request};
    const xcb_protocol_request_t protocol {1, &glx, glxQueryServerString, 0};
    const unsigned int sequence
        = xcb_send_request(connection, XCB_REQUEST_CHECKED, parts.data() + 2, &protocol);
    xcb_generic_error_t* error = nullptr;
    auto* reply = static_cast<std::uint8_t*>(xcb_wait_for_reply(connection, sequence, &error));
    std::free(error);
    if (!reply)
        return {};
    // A reply's 32 bytes, then its length in words of 4 bytes; the string's length (with its
    // ending zero) at byte 12.
    std::uint32_t words = 0;
    std::uint32_t length = 0;
    std::memcpy(&words, reply + 4, sizeof words);
    std::memcpy(&length, reply + 12, sizeof length);
    QByteArray names;
    if (length <= std::uint64_t(words) * 4) {
        const auto* text = reinterpret_cast<const char*>(reply + 32);
        names = QByteArray(text, qsizetype(qstrnlen(text, length)));
    }
    std::free(reply);
    return names;
}

} // namespace

std::optional<GlxServer> glxServer(const QByteArray& display)
{
    int screen = 0;
    xcb_connection_t* connection
        = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screen);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return std::nullopt;
    }
    static constexpr std::array<std::string_view, 3> names {"GLX", "DRI3", "DRI2"};
    std::array<xcb_query_extension_cookie_t, 3> asked {};
    for (std::size_t i = 0; i < names.size(); ++i)
        asked[i] = xcb_query_extension(connection, std::uint16_t(names[i].size()), names[i].data());
    std::array<bool, 3> present {};
    for (std::size_t i = 0; i < names.size(); ++i) {
        xcb_query_extension_reply_t* reply
            = xcb_query_extension_reply(connection, asked[i], nullptr);
        present[i] = reply && reply->present;
        std::free(reply);
    }
    GlxServer server;
    server.glx = present[0];
    server.directRendering = present[1] || present[2];
    if (server.glx)
        server.vendors = glxVendorNames(connection, screen);
    xcb_disconnect(connection);
    return server;
}

bool drawsOnlyInSoftware(
    const GlxServer& server, const QProcessEnvironment& environment, bool hasGraphicsDevice)
{
    if (!server.glx)
        return true;
    if (server.directRendering || hasGraphicsDevice)
        return false;
    for (const char* variable : driverVariables) {
        if (environment.contains(QLatin1String(variable)))
            return false;
    }
    const QList<QByteArray> vendors = server.vendors.simplified().split(' ');
    return !server.vendors.trimmed().isEmpty()
        && std::all_of(vendors.begin(), vendors.end(),
            [](const QByteArray& vendor) { return vendor == "mesa"; });
}

bool hasGraphicsDevice()
{
    for (const char* device : {"/dev/dri", "/dev/nvidiactl", "/dev/dxg"}) {
        if (::access(device, F_OK) == 0)
            return true;
    }
    return false;
}

bool isSoftwareRenderer(const QString& renderer)
{
    if (renderer.trimmed().isEmpty())
        return true;
    // Mesa's rasterisers (llvmpipe, softpipe, the old swrast, and lavapipe under Zink) and the
    // generic names other drivers give their fallback.
    static constexpr std::array names {
        "llvmpipe", "softpipe", "swrast", "lavapipe", "software rasterizer", "software renderer"};
    for (const char* name : names) {
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool useSoftware(const QString& renderer, const QProcessEnvironment& environment)
{
    return !userChose(environment) && isSoftwareRenderer(renderer);
}

QString openGlRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface))
        return {};
    const auto* name = context.functions()->glGetString(GL_RENDERER);
    QString renderer = name ? QString::fromLatin1(reinterpret_cast<const char*>(name)) : QString();
    context.doneCurrent();
    return renderer;
}

std::optional<QString> glxRenderer(const QByteArray& display)
{
    Display* connection = XOpenDisplay(display.constData());
    if (!connection)
        return std::nullopt;
    std::optional<QString> renderer;
    int errorBase = 0;
    int eventBase = 0;
    const int screen = DefaultScreen(connection);
    static constexpr std::array<int, 11> attributes {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT,
        GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1, None};
    int count = 0;
    GLXFBConfig* configs = glXQueryExtension(connection, &errorBase, &eventBase)
        ? glXChooseFBConfig(connection, screen, attributes.data(), &count)
        : nullptr;
    if (configs && count > 0) {
        const GLXContext context
            = glXCreateNewContext(connection, configs[0], GLX_RGBA_TYPE, nullptr, True);
        static constexpr std::array<int, 5> size {
            GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
        const GLXPbuffer surface
            = context ? glXCreatePbuffer(connection, configs[0], size.data()) : 0;
        if (surface && glXMakeContextCurrent(connection, surface, surface, context)) {
            if (const auto* name = glGetString(GL_RENDERER))
                renderer = QString::fromLatin1(reinterpret_cast<const char*>(name));
            glXMakeContextCurrent(connection, None, None, nullptr);
        }
        if (surface)
            glXDestroyPbuffer(connection, surface);
        if (context)
            glXDestroyContext(connection, context);
    }
    if (configs)
        XFree(configs);
    XCloseDisplay(connection);
    return renderer;
}

void startChoosing(int argc, char** argv)
{
    if (reading().pid >= 0 || reading().softwareOnly
        || userChose(QProcessEnvironment::systemEnvironment()) || !glxIntegration()
        || !startsOnX11(argc, argv))
        return;
    const QByteArray display = qgetenv("DISPLAY");
    const std::optional<GlxServer> server = glxServer(display);
    if (server
        && drawsOnlyInSoftware(
            *server, QProcessEnvironment::systemEnvironment(), hasGraphicsDevice())) {
        reading().softwareOnly = true;
        return;
    }
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The driver loads here, in a copy of the starting process: the application's own
        // start does not wait for the loader's lock, and a process that only hands its
        // arguments over ends without waiting for this one.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(0);
        ::close(pipe[0]);
        XSetErrorHandler(ignoreError);
        answer(pipe[1], glxRenderer(display));
        ::_exit(0);
    }
    ::close(pipe[1]);
    if (pid < 0) {
        ::close(pipe[0]);
        return;
    }
    reading() = {pid, pipe[0]};
}

void stopChoosing()
{
    Reading& pending = reading();
    pending.softwareOnly = false;
    if (pending.pid < 0)
        return;
    ::kill(pending.pid, SIGKILL);
    while (::waitpid(pending.pid, nullptr, 0) < 0 && errno == EINTR) { }
    ::close(pending.answer);
    pending = {};
}

bool choose()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    std::optional<QString> early = takeReading();
    // Read for the windows' own platform only.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !glxIntegration())
        early.reset();
    if (userChose(environment))
        return false;
    if (!useSoftware(early ? *early : openGlRenderer(), environment))
        return false;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return true;
}

} // namespace ambrel::RenderBackend
