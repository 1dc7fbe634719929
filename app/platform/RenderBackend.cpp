#include "app/platform/RenderBackend.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <array>
#include <future>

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

// The renderer being read by startChoosing, until choose() takes it.
std::future<std::optional<QString>>& pendingRenderer()
{
    static std::future<std::optional<QString>> pending;
    return pending;
}

} // namespace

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
    if (userChose(QProcessEnvironment::systemEnvironment()) || !glxIntegration()
        || !startsOnX11(argc, argv))
        return;
    XSetErrorHandler(ignoreError);
    pendingRenderer() = std::async(std::launch::async, glxRenderer, qgetenv("DISPLAY"));
}

bool choose()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    std::optional<QString> early;
    if (pendingRenderer().valid())
        early = pendingRenderer().get();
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
