#pragma once

// Updates: the update settings and the update check, one object for the life of the process
// (the launch, the "Check for Updates…" command and the settings window share it).
//
// Updates are set up when a feed URL exists (UpdateFeed.h: the AmbrelUpdateFeedURL setting,
// else this build's feed; none by default). start() at launch makes the checker when there is a
// feed then; without one, nothing checks for the rest of the run, though the settings section
// follows the setting as it changes. A check reads the feed once, picks the newest release of
// the allowed channels and, when it is newer than this version, announces it with its link; a
// feed that cannot be read or parsed is reported in the settings section and never retried on
// its own before the next daily check. One check runs at a time.
//
// Settings: "includeBetaUpdates" (also accept beta releases), "automaticallyChecksForUpdates"
// (check once a day while running; off unless turned on), "lastUpdateCheck" (seconds since
// 1970, written after every check). Main thread only.

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace ambrel {

class AppSettings;

// The update section's fixed texts, as QML reads them: `updates.words.header`, ...
struct UpdatesWords {
    Q_GADGET
    Q_PROPERTY(QString header MEMBER header CONSTANT)
    Q_PROPERTY(QString notSetUp MEMBER notSetUp CONSTANT)
    Q_PROPERTY(QString automatic MEMBER automatic CONSTANT)
    Q_PROPERTY(QString betas MEMBER betas CONSTANT)
    Q_PROPERTY(QString betasCaption MEMBER betasCaption CONSTANT)
    Q_PROPERTY(QString lastChecked MEMBER lastChecked CONSTANT)
    Q_PROPERTY(QString checkNow MEMBER checkNow CONSTANT)
    Q_PROPERTY(QString viewRelease MEMBER viewRelease CONSTANT)

public:
    QString header;
    QString notSetUp;
    QString automatic;
    QString betas;
    QString betasCaption;
    QString lastChecked;
    QString checkNow;
    QString viewRelease;
};

class Updates : public QObject {
    Q_OBJECT
    // A feed URL exists now (updates are set up in this build or by the setting).
    Q_PROPERTY(bool setUp READ isSetUp NOTIFY stateChanged)
    Q_PROPERTY(bool automaticallyChecks READ automaticallyChecks WRITE setAutomaticallyChecks NOTIFY
            automaticallyChecksChanged)
    Q_PROPERTY(bool includeBetas READ includeBetas WRITE setIncludeBetas NOTIFY includeBetasChanged)
    // "Never", or how long ago the last check was ("3 hours ago"); a check that just ran reads
    // "1 second ago". The text ages with the clock only as refreshLastCheckText() is called.
    Q_PROPERTY(QString lastCheckText READ lastCheckText NOTIFY lastCheckChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY stateChanged)
    // The outcome of the last check in this run: empty before the first one.
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    // The announced release's page; empty unless a newer version was found.
    Q_PROPERTY(QUrl releaseLink READ releaseLink NOTIFY stateChanged)
    // The section's fixed texts.
    Q_PROPERTY(ambrel::UpdatesWords words READ words CONSTANT)

public:
    struct Fetch {
        QByteArray body;
        QString error; // empty when the body arrived
    };
    // Reads a feed URL and answers once, on the main thread, after the call returns.
    using Fetcher = std::function<void(const QUrl&, std::function<void(Fetch)>)>;

    struct Dependencies {
        std::shared_ptr<AppSettings> settings;
        Fetcher fetch;
        // Opens a web page in the browser.
        std::function<void(const QUrl&)> openPage;
        std::function<double()> clock;
        QString currentVersion;
        QString builtInFeedURL; // this build's feed; empty for none
    };

    static constexpr const char* automaticKey = "automaticallyChecksForUpdates";
    static constexpr const char* lastCheckKey = "lastUpdateCheck";
    static constexpr int automaticIntervalMs = 24 * 60 * 60 * 1000;

    explicit Updates(Dependencies dependencies, QObject* parent = nullptr);
    ~Updates() override;

    std::optional<QString> feedURL() const;
    std::set<QString> allowedChannels() const;

    // At launch: makes the checker when a feed exists now; an automatic check that is due runs
    // at once. Later calls do nothing.
    void start();
    bool started() const { return started_; }

    bool isSetUp() const { return feedURL().has_value(); }
    bool automaticallyChecks() const { return automaticallyChecks_; }
    void setAutomaticallyChecks(bool checks);
    bool includeBetas() const { return includeBetas_; }
    void setIncludeBetas(bool include);
    QString lastCheckText() const;
    bool checking() const { return checking_; }
    QString statusText() const { return status_; }
    QUrl releaseLink() const { return link_; }
    static UpdatesWords words();

    // "Check Now" and "Check for Updates…": a check when the checker exists, else nothing.
    Q_INVOKABLE void checkNow();
    // The settings section came on screen: re-reads the last check and whether a feed exists.
    Q_INVOKABLE void refresh();
    // Tells lastCheckChanged when the time since the last check now reads differently (the
    // section calls it every second while it shows).
    Q_INVOKABLE void refreshLastCheckText();
    // Opens the announced release's page.
    Q_INVOKABLE void openRelease();

signals:
    void automaticallyChecksChanged();
    void includeBetasChanged();
    void lastCheckChanged();
    void stateChanged();
    // A check found a newer version (for a notification by the application).
    void updateFound(const QString& version, const QUrl& link);

private:
    void check();
    void finish(const Fetch& fetch);
    void setLastCheck(std::optional<double> when);
    void setOutcome(QString status, QUrl link);
    void scheduleAutomatic();
    std::optional<double> storedLastCheck() const;

    Dependencies deps_;
    bool started_ = false;
    bool automaticallyChecks_ = false;
    bool includeBetas_ = false;
    std::optional<double> lastCheck_;
    // The text of lastCheckText() when lastCheckChanged was last told.
    QString toldLastCheckText_;
    bool checking_ = false;
    QString status_;
    QUrl link_;
    QTimer automaticTimer_;
    // Set while this object lives; a fetch answering later finds it false.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ambrel
