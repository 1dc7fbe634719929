#pragma once
// RenderBackend: which scene graph draws the windows, chosen once at start-up before the first
// window is made. Qt Quick draws through OpenGL by default; where OpenGL is itself drawn by the
// processor (a software rasteriser such as Mesa's llvmpipe, common in virtual machines, remote
// sessions and machines without a graphics driver), every frame is rasterised twice over and the
// interface thread waits for the render thread at each swap, so clicks go unanswered for tenths of
// a second while the machine is busy. There Qt Quick's own software renderer draws the same
// windows for less time and memory. Hardware OpenGL is always kept, and a backend the user names
// (QT_QUICK_BACKEND, or an API through QSG_RHI_BACKEND) always wins.
//
// Reading the renderer loads the OpenGL driver (for a software rasteriser, its compiler too):
// tenths of a second. On X11 it is read in a copy of the process made at the start, while the
// application object is made, with a GLX context on a connection of its own; where that cannot
// be done, or it makes no context, Qt's own context is made at the choice, as it always was.
// The application then loads no OpenGL driver when it draws with the software renderer.
//
// Where the X server itself says that OpenGL can only be drawn by the processor, no driver is
// loaded at all, not even in the copy: that takes a few round trips on a connection of its own.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace ambrel::RenderBackend {

// Whether an OpenGL renderer name (GL_RENDERER) is a software rasteriser. An empty name means no
// OpenGL context could be made: nothing would draw through OpenGL either.
bool isSoftwareRenderer(const QString& renderer);

// Whether to draw with Qt Quick's software renderer, given the OpenGL renderer's name and the
// environment the program was started in.
bool useSoftware(const QString& renderer, const QProcessEnvironment& environment);

// GL_RENDERER of a context made and thrown away, or empty when none can be made. Needs the
// application object.
QString openGlRenderer();

// GL_RENDERER of a GLX context made on a connection of its own to the X display named `display`
// and thrown away; nothing when the display has no GLX or no context can be made there. Any
// thread.
std::optional<QString> glxRenderer(const QByteArray& display);

// What an X server offers its clients' OpenGL, read over the protocol without loading a driver.
struct GlxServer {
    // The GLX extension: without it no OpenGL context can be made on the server's windows.
    bool glx = false;
    // DRI3 or DRI2: a graphics device the client's own driver can draw with.
    bool directRendering = false;
    // The vendor libraries the server names for its screen's GLX, such as "mesa" (empty when the
    // server does not name them).
    QByteArray vendors;
};

// The facts of the X server on the display named `display`; nothing when it cannot be reached.
// Any thread.
std::optional<GlxServer> glxServer(const QByteArray& display);

// Whether OpenGL on this X server can only be drawn by the processor, so that reading its
// renderer would only say so after loading the rasteriser: a server without GLX, or one whose
// GLX is Mesa's offering neither DRI3 nor DRI2 (Mesa's client draws with a device only through
// those), on a machine with no graphics device a client could open and with no variable that
// picks another Mesa or GLX driver. Anything else is read as before: hardware OpenGL is never
// taken for software.
bool drawsOnlyInSoftware(
    const GlxServer& server, const QProcessEnvironment& environment, bool hasGraphicsDevice);

// Whether this machine has a graphics device a client's OpenGL could draw with (a DRM node,
// NVIDIA's or WSL's device).
bool hasGraphicsDevice();

// Starts reading the OpenGL renderer beside the rest of the start, in a copy of this process,
// when the environment leaves the choice open and the windows will draw through GLX on X11
// (Qt's default platform and integration, on DISPLAY: no -platform or -display among the
// arguments). Called first, before the application object is made and while the process runs
// one thread, so that the driver loads while the object is made.
void startChoosing(int argc, char** argv);
// Ends the reading startChoosing began, when no window will be made.
void stopChoosing();

// Chooses the backend for this process's windows; true when it chose the software renderer.
// Reads the OpenGL renderer only when the environment leaves the choice open: the answer
// startChoosing began when it has one (or what the X server told it), else a context made here.
bool choose();

} // namespace ambrel::RenderBackend
