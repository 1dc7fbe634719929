#include "app/views/Views.h"

#include "app/model/AppModel.h"
#include "app/model/CollectionListModel.h"
#include "app/model/SourceCountListModel.h"
#include "app/model/lists/FileListModel.h"
#include "app/platform/FileActions.h"
#include "app/views/IconImageProvider.h"
#include "app/views/IconTheme.h"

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

template<typename T> QObject* owned(T* object)
{
    if (object)
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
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

        qml_register_types_Ambrel();
        qmlRegisterSingletonType<AppModel>("Ambrel", 1, 0, "AppModel",
            [](QQmlEngine*, QJSEngine*) { return owned(current().model); });
        qmlRegisterSingletonType<FileActions>("Ambrel", 1, 0, "FileActions",
            [](QQmlEngine*, QJSEngine*) { return owned(current().fileActions); });
        qmlRegisterAnonymousType<FileListModel>("Ambrel", 1);
        qmlRegisterAnonymousType<CollectionListModel>("Ambrel", 1);
        qmlRegisterAnonymousType<SourceCountListModel>("Ambrel", 1);
    });
}

void setServices(Services services)
{
    current() = services;
}

void setUpEngine(QQmlEngine& engine)
{
    prepare();
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    engine.addImageProvider(QStringLiteral("fileicon"), new FileIconImageProvider);
}

} // namespace ambrel::Views
