#pragma once

// CrashReportMail: the mail of a crash or problem report, composed in the user's own mail
// client; the application sends nothing itself.
//
// The subject is "Ambrel <version>: crash report" (or ": problem report" without a report), the
// body a question, two empty lines, an em dash and a footer naming the version, the build and
// the system. The mail goes through xdg-email with the report attached; when xdg-email is
// missing or fails, a mailto: link with the subject and the body is opened instead and the
// report is shown in the file manager, to be attached by hand.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>

namespace ambrel {

struct CrashMailInfo {
    QString version; // "?" when unknown
    QString build; // "?" when unknown
    QString system; // the operating system's name and version, as the system gives it
    QString supportAddress;
};

// The desktop's side of the mail, replaced by recorders in tests.
struct CrashReportMailer {
    // Runs xdg-email with these arguments; `done` learns whether it succeeded.
    std::function<void(const QStringList& arguments, std::function<void(bool)> done)> runXdgEmail;
    std::function<void(const QUrl&)> openUrl;
    // Shows a file selected in the file manager.
    std::function<void(const std::string&)> reveal;
};

QString crashMailSubject(const CrashMailInfo& info, bool withReport);
QString crashMailBody(const CrashMailInfo& info);
// --subject, --body, --attach when there is a report, then the address.
QStringList xdgEmailArguments(const CrashMailInfo& info, const std::optional<std::string>& report);
// mailto:<address>?subject=…&body=…; invalid when the address is empty.
QUrl crashMailtoUrl(const CrashMailInfo& info, bool withReport);

// Composes the mail about `report` (none: a problem report). The file goes with it only when
// `attach`, which the caller sets when the path still holds a report file, and when its path is
// UTF-8; otherwise the mail is composed without it.
void composeCrashReportMail(const CrashMailInfo& info, const std::optional<std::string>& report,
    bool attach, const CrashReportMailer& mailer);

} // namespace ambrel
