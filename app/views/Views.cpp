#include "app/views/Views.h"

#include "app/views/IconImageProvider.h"
#include "app/views/IconTheme.h"
#include "app/views/SlicedIncubation.h"

#include <QFile>
#include <QIcon>
#include <QQmlEngine>
#include <QQuickStyle>

#include <mutex>

#include <malloc.h>

void qml_register_types_Ambrel();

namespace ambrel::Views {

namespace {

Services& current()
{
    static Services services;
    return services;
}

} // namespace

void prepare()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The window's pictures (thumbnails decoded on worker threads, the inspector's and the
        // preview's images) are many short-lived buffers of a few hundred KB to some MB. After
        // the first of them is freed glibc raises its mmap threshold to its size, and the later
        // ones land in the threads' heaps, which keep them resident once freed (about 25 MB
        // with a scrolled grid while the index reads text). A fixed threshold gives them back
        // to the system when freed.
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
        // Our symbols are named after Adwaita's icons; the desktop's own theme comes first
        // where it has them.
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        IconTheme::setThemeName(QIcon::themeName());

        // Every type QmlTypes.h lists.
        qml_register_types_Ambrel();
    });
}

void setServices(Services services)
{
    current() = services;
}

const Services& services()
{
    return current();
}

void setUpEngine(QQmlEngine& engine)
{
    prepare();
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    engine.addImageProvider(QStringLiteral("fileicon"), new FileIconImageProvider);
    // Before any window: a window would lend the engine its own controller, which goes with it.
    if (engine.incubationController() == nullptr)
        engine.setIncubationController(new SlicedIncubation(&engine));
}

QUrl typeUrl(QStringView module, QStringView type)
{
    // The module's resources sit under its URI with dots as folders; its qmldir names each file
    // type as "<Type> <version> <file>" (or "singleton <Type> <version> <file>").
    const QString root = QStringLiteral("/qt/qml/") + module.toString().replace(u'.', u'/');
    QFile qmldir(QLatin1Char(':') + root + QStringLiteral("/qmldir"));
    if (!qmldir.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!qmldir.atEnd()) {
        QStringList words = QString::fromUtf8(qmldir.readLine()).split(u' ', Qt::SkipEmptyParts);
        if (!words.isEmpty() && words.first() == QLatin1String("singleton"))
            words.removeFirst();
        if (words.size() == 3 && words[0] == type && words[2].trimmed().endsWith(u".qml"))
            return QUrl(QStringLiteral("qrc:") + root + u'/' + words[2].trimmed());
    }
    return {};
}

std::unique_ptr<QQmlComponent> component(
    QQmlEngine& engine, QStringView module, QStringView type, QQmlComponent::CompilationMode mode)
{
    const QUrl url = typeUrl(module, type);
    if (!url.isEmpty())
        return std::make_unique<QQmlComponent>(&engine, url, mode);
    auto made = std::make_unique<QQmlComponent>(&engine);
    made->setData(QStringLiteral("import %1\n%2 {}\n").arg(module, type).toUtf8(),
        QUrl(QStringLiteral("qrc:/%1/byName.qml").arg(module)));
    return made;
}

} // namespace ambrel::Views
