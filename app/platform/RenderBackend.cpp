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
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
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
// takes the answer or stopChoosing() ends it.
struct Reading {
    pid_t pid = -1;
    int answer = -1;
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
    if (reading().pid >= 0 || userChose(QProcessEnvironment::systemEnvironment())
        || !glxIntegration() || !startsOnX11(argc, argv))
        return;
    const QByteArray display = qgetenv("DISPLAY");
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
