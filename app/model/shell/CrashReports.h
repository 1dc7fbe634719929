#pragma once

// CrashReports: the crash reports the application wrote about itself, and the offer after a
// launch to e-mail the newest one.
//
// Reports live in $XDG_STATE_HOME/Ambrel/crash-reports (~/.local/state when unset), written by
// the crash handler as "Ambrel-<time>.crash". Only regular files named "Ambrel-" then anything,
// ending exactly in ".crash" or ".ips" (lower case), of at most maxReportBytes, are reports: a
// symbolic link, a folder or an oversized file named like one is never offered or attached.
//
// The offer (CrashReportOffer::check, once per launch): the setting "lastSeenCrashReport" holds
// the date of the newest report already considered, as an ISO date in UTC with milliseconds.
// Report dates are compared at that precision, so a report is offered once even though the file
// system keeps finer times. The first check (no valid stored date) stores the newest report's
// date, or now, and asks nothing; later, a report strictly newer than the stored date is
// recorded first and then offered — one question for the newest, whatever the answer.
//
// Main thread for the offer; the finder is a plain function.

#include "app/model/shell/CrashReportMail.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel {

class AppSettings;

struct CrashReport {
    std::string path;
    double modifiedAt = 0; // seconds since 1970

    bool operator==(const CrashReport&) const = default;
};

inline constexpr std::int64_t maxCrashReportBytes = 1 << 20;
inline constexpr const char* lastSeenCrashReportKey = "lastSeenCrashReport";

// $XDG_STATE_HOME/Ambrel/crash-reports, or ~/.local/state/Ambrel/crash-reports.
std::string crashReportsDirectory();

// "Ambrel-…​.crash" or "Ambrel-….ips", exactly so.
bool isCrashReportName(std::string_view name);

// The report at `path` when it is a regular file (not followed through a link) with a report's
// name and a bounded size; none otherwise.
std::optional<CrashReport> crashReportAt(const std::string& path);

// The reports in `directory` (one level), newest first, equal dates in listing order; empty when
// the folder is missing or unreadable.
std::vector<CrashReport> findCrashReports(const std::string& directory);

// A date in whole milliseconds, the precision "lastSeenCrashReport" keeps.
std::int64_t crashReportStamp(double seconds);

// The question that offers a report: its message and informative text and its two buttons.
struct CrashReportOfferWords {
    QString message;
    QString informative;
    QString send;
    QString notNow;
};

class CrashReportOffer : public QObject {
    Q_OBJECT
    // A report waits for the user's answer.
    Q_PROPERTY(bool offering READ offering NOTIFY offeringChanged)

public:
    struct Dependencies {
        std::shared_ptr<AppSettings> settings;
        std::string directory;
        std::function<double()> clock;
        CrashReportMailer mailer;
        CrashMailInfo info;
    };

    explicit CrashReportOffer(Dependencies dependencies, QObject* parent = nullptr);

    // The launch check. When a new report is offered, offering() turns true.
    void check();

    bool offering() const { return offered_.has_value(); }
    const std::optional<CrashReport>& offered() const { return offered_; }
    static CrashReportOfferWords words();

    // "Send Report…": composes the mail with the offered report attached.
    Q_INVOKABLE void send();
    // "Not Now": the report stays seen.
    Q_INVOKABLE void notNow();
    // "Report a Problem…": a mail without a report.
    Q_INVOKABLE void reportProblem();

signals:
    void offeringChanged();

private:
    std::optional<std::int64_t> storedStamp() const;
    void store(std::int64_t stamp);

    Dependencies deps_;
    std::optional<CrashReport> offered_;
};

} // namespace ambrel
