#include "app/platform/RenderBackend.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <array>

namespace ambrel::RenderBackend {

namespace {

// A backend or graphics API the user named.
bool userChose(const QProcessEnvironment& environment)
{
    return !environment.value(QStringLiteral("QT_QUICK_BACKEND")).isEmpty()
        || !environment.value(QStringLiteral("QSG_RHI_BACKEND")).isEmpty();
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

bool choose()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (userChose(environment) || !useSoftware(openGlRenderer(), environment))
        return false;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return true;
}

} // namespace ambrel::RenderBackend
