#pragma once

// AppBuild: what this build of the application is — its version, its build (the source
// revision), the support address of its problem reports and its update feed (empty: updates
// are not set up). The build sets them (app/CMakeLists.txt).

#include <QString>
#include <QSysInfo>

#include "app/model/shell/CrashReportMail.h"

namespace ambrel::AppBuild {

inline QString version()
{
    return QStringLiteral(AMBREL_VERSION);
}

inline QString build()
{
    return QStringLiteral(AMBREL_BUILD);
}

inline QString updateFeedURL()
{
    return QStringLiteral(AMBREL_UPDATE_FEED_URL);
}

inline CrashMailInfo crashMailInfo()
{
    return {
        version(), build(), QSysInfo::prettyProductName(), QStringLiteral(AMBREL_SUPPORT_ADDRESS)};
}

} // namespace ambrel::AppBuild
