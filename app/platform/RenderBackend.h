#pragma once
// RenderBackend: which scene graph draws the windows, chosen once at start-up before the first
// window is made. Qt Quick draws through OpenGL by default; where OpenGL is itself drawn by the
// processor (a software rasteriser such as Mesa's llvmpipe, common in virtual machines, remote
// sessions and machines without a graphics driver), every frame is rasterised twice over and the
// interface thread waits for the render thread at each swap, so clicks go unanswered for tenths of
// a second while the machine is busy. There Qt Quick's own software renderer draws the same
// windows for less time and memory. Hardware OpenGL is always kept, and a backend the user names
// (QT_QUICK_BACKEND, or an API through QSG_RHI_BACKEND) always wins.

#include <QProcessEnvironment>
#include <QString>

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

// Chooses the backend for this process's windows; true when it chose the software renderer.
// Reads the OpenGL renderer only when the environment leaves the choice open.
bool choose();

} // namespace ambrel::RenderBackend
