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
// startChoosing began when it has one, else a context made here.
bool choose();

} // namespace ambrel::RenderBackend
