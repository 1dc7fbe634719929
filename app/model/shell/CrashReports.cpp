/*
 * Locates the crash-report folder, lists the reports in it newest first, and runs the
 * once-per-launch offer. CrashReportOffer::check compares the newest report's millisecond stamp
 * with the date kept in the settings, records a newer one and then offers it. That report stays in
 * offered_ until send or notNow clears it. send checks the file again before handing it to
 * composeCrashReportMail.
 */
#include "app/model/shell/CrashReports.h"

#include "app/model/AppSettings.h"
#include "app/model/text/DisplayText.h"
#include "core/UserFolders.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace ambrel {

namespace {

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

double seconds(const struct timespec& time)
{
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

} // namespace

std::string crashReportsDirectory()
{
    std::string state;
    // XDG_STATE_HOME counts only when it is absolute; a relative or empty value falls back to the
    // home folder. A home of "/" is dropped, so the result starts "/.local/state" rather than
    // "//.local/state".
    if (const char* value = std::getenv("XDG_STATE_HOME"); value && value[0] == '/') {
        state = value;
    } else {
        const std::string home = UserFolders::home();
        state = (home == "/" ? std::string() : home) + "/.local/state";
    }
    return state + "/Ambrel/crash-reports";
}

bool isCrashReportName(std::string_view name)
{
    constexpr std::string_view prefix = "Ambrel-";
    if (name.substr(0, prefix.size()) != prefix)
        return false;
    const std::string_view rest = name.substr(prefix.size());
    return endsWith(rest, ".crash") || endsWith(rest, ".ips");
}

std::optional<CrashReport> crashReportAt(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (!isCrashReportName(slash == std::string::npos ? path : path.substr(slash + 1)))
        return std::nullopt;
    struct stat status { };
    // lstat does not follow a symbolic link, so a link named like a report is rejected as not a
    // regular file; a file over maxCrashReportBytes (1 MiB) is rejected too.
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)
        || status.st_size > maxCrashReportBytes)
        return std::nullopt;
    return CrashReport {path, seconds(status.st_mtim)};
}

std::vector<CrashReport> findCrashReports(const std::string& directory)
{
    std::vector<CrashReport> reports;
    DIR* folder = ::opendir(directory.c_str());
    if (!folder)
        return reports;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        // Names starting with a dot, "." and ".." among them, are skipped before the name test.
        if (name.empty() || name[0] == '.' || !isCrashReportName(name))
            continue;
        if (auto report = crashReportAt(directory + "/" + std::string(name)))
            reports.push_back(std::move(*report));
    }
    ::closedir(folder);
    // Stable sort on descending time: reports with the same time keep readdir's order, and front()
    // is the newest.
    std::stable_sort(reports.begin(), reports.end(),
        [](const CrashReport& a, const CrashReport& b) { return a.modifiedAt > b.modifiedAt; });
    return reports;
}

std::int64_t crashReportStamp(double seconds)
{
    // A file's time can be set to anything, and some file systems keep times ages away: the
    // stamp stays within what it can hold (about 285 million years either way).
    constexpr double bound = 9e18;
    // Example: 1.25 s gives 1250; -0.0005 s floors to -1. The bound 9e18 lies just below the int64
    // limit, so the cast stays in range; infinities clamp to it.
    const double milliseconds = std::floor(seconds * 1000.0);
    if (std::isnan(milliseconds))
        return 0;
    return std::int64_t(std::clamp(milliseconds, -bound, bound));
}

CrashReportOffer::CrashReportOffer(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(std::move(dependencies))
{
}

CrashReportOfferWords CrashReportOffer::words()
{
    return {
        localized("Ambrel quit unexpectedly"),
        localized("You can e-mail the crash report to help fix it. It describes what Ambrel was "
                  "doing, not what's in your files, and nothing is sent until you send the "
                  "e-mail."),
        localized("Send Report…"),
        localized("Not Now"),
    };
}

std::optional<std::int64_t> CrashReportOffer::storedStamp() const
{
    const QVariant value = deps_.settings->value(QString::fromLatin1(lastSeenCrashReportKey));
    // Any other stored type, or a text that does not parse, gives none, which check treats as a
    // first launch.
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    const QDateTime date = value.typeId() == QMetaType::QDateTime
        ? value.toDateTime()
        : QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date.toMSecsSinceEpoch();
}

void CrashReportOffer::store(std::int64_t stamp)
{
    deps_.settings->setValue(QString::fromLatin1(lastSeenCrashReportKey),
        QDateTime::fromMSecsSinceEpoch(stamp, Qt::UTC).toString(Qt::ISODateWithMs));
}

void CrashReportOffer::check()
{
    const auto reports = findCrashReports(deps_.directory);
    const auto stored = storedStamp();
    if (!stored) {
        // First check: nothing is offered, so reports already on disk before the setting existed
        // are never asked about.
        store(crashReportStamp(reports.empty() ? deps_.clock() : reports.front().modifiedAt));
        return;
    }
    if (reports.empty())
        return;
    const std::int64_t newest = crashReportStamp(reports.front().modifiedAt);
    // Example: a stored 1250 and a newest report at 1.25 s give 1250, which is not newer, so
    // nothing is offered.
    if (newest <= *stored)
        return;
    store(newest);
    offered_ = reports.front();
    emit offeringChanged();
}

void CrashReportOffer::send()
{
    if (!offered_)
        return;
    const std::string path = offered_->path;
    // The offer is cleared before the mail is composed, so the question closes whether or not the
    // mail goes out.
    offered_.reset();
    emit offeringChanged();
    // The file is checked again as it goes: it may have been removed or replaced since the
    // launch, and what is no longer a report is left out.
    composeCrashReportMail(deps_.info, path, crashReportAt(path).has_value(), deps_.mailer);
}

void CrashReportOffer::notNow()
{
    if (!offered_)
        return;
    offered_.reset();
    emit offeringChanged();
}

void CrashReportOffer::reportProblem()
{
    composeCrashReportMail(deps_.info, std::nullopt, false, deps_.mailer);
}

} // namespace ambrel
