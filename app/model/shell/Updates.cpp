/*
 * Drives update checks. start reads the stored automatic flag and the last check time, and runs a
 * check at once when one is due. check stamps the time, validates the feed address and hands it to
 * the injected fetcher. The fetcher's answer reaches finish only while this object is alive, and
 * finish turns the body into a status line and an optional release link through UpdateFeed.
 * Settings, clock, fetcher and browser opener all arrive through Dependencies. The daily QTimer
 * runs only after start, and only while automatic checks are on.
 */
#include "app/model/shell/Updates.h"

#include "app/model/AppSettings.h"
#include "app/model/shell/UpdateFeed.h"
#include "app/model/text/DisplayText.h"
#include "search/Calendar.h"

#include <cmath>

namespace ambrel {

Updates::Updates(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(std::move(dependencies))
{
    // Read at construction whether or not start ever runs, so the settings section shows the beta
    // choice even without a feed.
    includeBetas_ = deps_.settings->boolean(QString::fromLatin1(includeBetaUpdatesKey));
    automaticTimer_.setInterval(automaticIntervalMs);
    // Connecting does not start the timer; scheduleAutomatic starts it once start has run and
    // automatic checks are on.
    connect(&automaticTimer_, &QTimer::timeout, this, &Updates::check);
}

Updates::~Updates()
{
    *alive_ = false;
}

std::optional<QString> Updates::feedURL() const
{
    return updateFeedURL(*deps_.settings, deps_.builtInFeedURL);
}

std::set<QString> Updates::allowedChannels() const
{
    return allowedUpdateChannels(*deps_.settings);
}

std::optional<double> Updates::storedLastCheck() const
{
    bool ok = false;
    const double value = deps_.settings->value(QString::fromLatin1(lastCheckKey)).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void Updates::start()
{
    // With no feed, started_ stays false, so checkNow and the timer do nothing.
    if (started_ || !feedURL())
        return;
    started_ = true;
    // started_ is set first so that this call writes the flag back and lets scheduleAutomatic
    // start the timer. When the stored flag is false, it equals the initial value and nothing is
    // scheduled.
    setAutomaticallyChecks(deps_.settings->boolean(QString::fromLatin1(automaticKey)));
    setLastCheck(storedLastCheck());
    // The clock is in seconds and the interval in milliseconds; 86400000 / 1000 gives 86400 s. A
    // last check 90000 s ago therefore runs a check now.
    if (automaticallyChecks_
        && (!lastCheck_ || deps_.clock() - *lastCheck_ >= automaticIntervalMs / 1000.0))
        check();
}

void Updates::setAutomaticallyChecks(bool checks)
{
    // The setting is written even when the value is unchanged, but only after start; before that,
    // only the in-memory flag changes.
    if (started_)
        deps_.settings->setValue(QString::fromLatin1(automaticKey), checks);
    if (checks == automaticallyChecks_)
        return;
    automaticallyChecks_ = checks;
    scheduleAutomatic();
    emit automaticallyChecksChanged();
}

void Updates::setIncludeBetas(bool include)
{
    // Written on every call, even when the value is unchanged, unlike the in-memory flag and its
    // signal.
    deps_.settings->setValue(QString::fromLatin1(includeBetaUpdatesKey), include);
    if (include == includeBetas_)
        return;
    includeBetas_ = include;
    emit includeBetasChanged();
}

void Updates::scheduleAutomatic()
{
    if (started_ && automaticallyChecks_)
        automaticTimer_.start();
    else
        automaticTimer_.stop();
}

QString Updates::lastCheckText() const
{
    if (!lastCheck_)
        return localized("Never");
    // A check that just ran reads "1 second ago", not "in 0 seconds": at least a second before
    // the one reading of the clock (two readings would put the check less than a second back).
    const double now = deps_.clock();
    // Example: lastCheck is now - 0.3; min picks now - 1, so the text reads one second ago.
    return relativeDateText(std::min(*lastCheck_, now - 1), now, Calendar::current());
}

UpdatesWords Updates::words()
{
    UpdatesWords words;
    words.header = localized("Updates");
    words.notSetUp = localized("Updates aren't set up in this build.");
    words.automatic = localized("Check for Updates Automatically");
    words.betas = localized("Include Beta Versions");
    words.betasCaption = localized("Try new features early. Betas can have rough edges.");
    words.lastChecked = localized("Last Checked");
    words.checkNow = localized("Check Now");
    words.viewRelease = localized("View Release");
    return words;
}

void Updates::checkNow()
{
    if (!started_)
        return;
    check();
}

void Updates::refresh()
{
    // Before start, the last check reads as never, whatever is stored.
    setLastCheck(started_ ? storedLastCheck() : std::nullopt);
    emit stateChanged(); // the feed URL is read anew
}

void Updates::refreshLastCheckText()
{
    if (lastCheckText() == toldLastCheckText_)
        return;
    toldLastCheckText_ = lastCheckText();
    emit lastCheckChanged();
}

void Updates::openRelease()
{
    if (link_.isValid() && deps_.openPage)
        deps_.openPage(link_);
}

void Updates::check()
{
    // A second request while a fetch is pending is dropped, not queued.
    if (checking_)
        return;
    const auto text = feedURL();
    if (!text)
        return;
    const QUrl url(*text, QUrl::StrictMode);
    const double now = deps_.clock();
    // Stamped before the address is validated, so a refused address still counts as a check and
    // resets the daily due time.
    deps_.settings->setValue(QString::fromLatin1(lastCheckKey), now);
    setLastCheck(now);
    if (!isReadableFeedURL(url)) {
        setOutcome(localized("The update feed must be an https address."), {});
        return;
    }
    checking_ = true;
    setOutcome(localized("Checking for updates…"), {});
    // The callback holds only a weak reference. After destruction the shared flag is gone or
    // false, so a late answer never touches freed members.
    std::weak_ptr<bool> alive = alive_;
    deps_.fetch(url, [this, alive](Fetch fetch) {
        if (const auto held = alive.lock(); held && *held)
            finish(fetch);
    });
}

void Updates::finish(const Fetch& fetch)
{
    checking_ = false;
    // A transport error is reported before any parsing is attempted.
    if (!fetch.error.isEmpty()) {
        setOutcome(localizedWithText("The update feed could not be read: %@", fetch.error), {});
        return;
    }
    const UpdateFeed feed = UpdateFeed::parse(fetch.body);
    if (!feed.error.isEmpty()) {
        setOutcome(localizedWithText("The update feed could not be read: %@", feed.error), {});
        return;
    }
    // The allowed channels are read when the answer arrives, so a beta toggle made during the
    // fetch applies.
    const auto update = availableUpdate(feed.releases, allowedChannels(), deps_.currentVersion);
    if (!update) {
        setOutcome(localized("Ambrel is up to date."), {});
        return;
    }
    setOutcome(localizedWithText("Ambrel %@ is available.", update->version), update->link);
    emit updateFound(update->version, update->link);
}

void Updates::setLastCheck(std::optional<double> when)
{
    // An unchanged time emits nothing.
    if (when == lastCheck_)
        return;
    lastCheck_ = when;
    // Keeps the remembered text in step, so the next refreshLastCheckText does not emit again for
    // the same wording.
    toldLastCheckText_ = lastCheckText();
    emit lastCheckChanged();
}

void Updates::setOutcome(QString status, QUrl link)
{
    status_ = std::move(status);
    link_ = std::move(link);
    emit stateChanged();
}

} // namespace ambrel
