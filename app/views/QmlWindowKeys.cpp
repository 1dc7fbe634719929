/*
 * Looks up each window key by its name in the shared windowKeys table.
 */
#include "app/views/QmlWindowKeys.h"

#include "app/model/text/WindowKeys.h"

namespace ambrel {

QString QmlWindowKeys::search()
{
    return windowKeys(QStringLiteral("search"));
}

QString QmlWindowKeys::menuBar()
{
    return windowKeys(QStringLiteral("menuBar"));
}

} // namespace ambrel
