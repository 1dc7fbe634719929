/*
 * Builds the subject, body, xdg-email arguments and mailto: link of a report mail from
 * CrashMailInfo. composeCrashReportMail drives the desktop hooks: it tries xdg-email first, and
 * runs a fallback when xdg-email is absent or reports failure. The fallback opens the mailto: link
 * and reveals the file.
 */
#include "app/model/shell/CrashReportMail.h"

#include "app/model/text/DisplayText.h"

#include <QFile>
#include <QUrlQuery>

namespace ambrel {

namespace {

// An empty version or build shows as "?" so the subject and footer never have a gap.
QString known(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("?") : text;
}

} // namespace

QString crashMailSubject(const CrashMailInfo& info, bool withReport)
{
    return QStringLiteral("Ambrel ") + known(info.version)
        + (withReport ? QStringLiteral(": crash report") : QStringLiteral(": problem report"));
}

QString crashMailBody(const CrashMailInfo& info)
{
    return localized("What were you doing when it happened?") + QStringLiteral("\n\n\n")
        + QChar(0x2014) + QLatin1Char('\n') + QStringLiteral("Ambrel ") + known(info.version)
        + QStringLiteral(" (") + known(info.build) + QStringLiteral("), Linux ") + info.system;
}

QStringList xdgEmailArguments(const CrashMailInfo& info, const std::optional<std::string>& report)
{
    QStringList arguments {QStringLiteral("--subject"), crashMailSubject(info, report.has_value()),
        QStringLiteral("--body"), crashMailBody(info)};
    if (report)
        arguments << QStringLiteral("--attach") << QString::fromStdString(*report);
    arguments << info.supportAddress;
    return arguments;
}

QUrl crashMailtoUrl(const CrashMailInfo& info, bool withReport)
{
    if (info.supportAddress.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(info.supportAddress);
    QUrlQuery query;
    // Encoded fully: "&", "=", "+" and "#" in the texts stay text.
    const auto encode
        = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    query.addQueryItem(QStringLiteral("subject"), encode(crashMailSubject(info, withReport)));
    query.addQueryItem(QStringLiteral("body"), encode(crashMailBody(info)));
    url.setQuery(query);
    return url;
}

void composeCrashReportMail(const CrashMailInfo& info, const std::optional<std::string>& report,
    bool attach, const CrashReportMailer& mailer)
{
    // xdg-email is given the path as text: a path that is not UTF-8 would reach it as another
    // file's name, so such a report is left out like one that is gone.
    std::optional<std::string> attachment;
    if (report && attach
        && QFile::encodeName(QString::fromStdString(*report)).toStdString() == *report)
        attachment = report;
    const bool withReport = report.has_value();
    // Captured by value, because runXdgEmail may call its done callback after this function has
    // returned. The mailto: link opens only with a support address and an openUrl hook. The reveal
    // happens only for a report that passed the checks above.
    auto fallBack = [info, attachment, withReport, mailer] {
        if (const QUrl url = crashMailtoUrl(info, withReport); url.isValid() && mailer.openUrl)
            mailer.openUrl(url);
        if (attachment && mailer.reveal)
            mailer.reveal(*attachment);
    };
    if (!mailer.runXdgEmail) {
        fallBack();
        return;
    }
    QStringList arguments = xdgEmailArguments(info, attachment);
    // A report that was dropped leaves xdgEmailArguments with no report, so its subject reads
    // "problem report". Index 1, the value after --subject, is set back to "crash report".
    if (withReport && !attachment)
        arguments.replace(1, crashMailSubject(info, true));
    mailer.runXdgEmail(arguments, [fallBack](bool succeeded) {
        if (!succeeded)
            fallBack();
    });
}

} // namespace ambrel
