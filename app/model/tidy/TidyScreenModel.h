#pragma once
// TidyScreenModel: what the three tidy screens share as QML sees them — the AppModel they follow,
// whether the index is ready, whether a move to the Trash is on its way, the request for the
// screen's analyses when it comes on screen, and the trash confirmation.
//
// The confirmation holds the list a screen's trash button asked for. While it is open it shows,
// and on "Move to Trash" hands over, only the files the screen still offers at that moment (see
// TrashConfirmation.h). No button opens it while a move is on its way.
//
// QML makes one of the subclasses per screen: CleanupOverviewModel { model: AppModel }. Main
// thread only.

#include "app/model/ScreenFace.h"
#include "app/model/tidy/TrashConfirmation.h"

#include <QObject>

#include <optional>
#include <vector>

namespace ambrel {

class TidyScreenModel : public ScreenFace {
    Q_OBJECT
    Q_PROPERTY(bool indexReady READ indexReady NOTIFY contentChanged)
    // A move to the Trash started and has not landed yet.
    Q_PROPERTY(bool moving READ moving NOTIFY contentChanged)
    // The confirmation: open while a list waits; its texts follow the files still offered.
    Q_PROPERTY(bool confirming READ confirming NOTIFY confirmationChanged)
    Q_PROPERTY(QString confirmationTitle READ confirmationTitle NOTIFY confirmationChanged)
    Q_PROPERTY(QString confirmationMessage READ confirmationMessage NOTIFY confirmationChanged)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY confirmationChanged)
    Q_PROPERTY(QString cancelTitle READ cancelTitle NOTIFY confirmationChanged)
    // A move this screen started is on its way: how far it has come ("Moving 120 of 499 files
    // to the Trash…"). It stays shown when the user leaves and comes back.
    Q_PROPERTY(bool showsMoveProgress READ showsMoveProgress NOTIFY moveProgressChanged)
    Q_PROPERTY(qreal moveFraction READ moveFraction NOTIFY moveProgressChanged)
    Q_PROPERTY(QString moveProgressText READ moveProgressText NOTIFY moveProgressChanged)

public:
    explicit TidyScreenModel(QObject* parent = nullptr);

    bool indexReady() const;
    bool moving() const;
    bool confirming() const { return asked_.has_value(); }
    QString confirmationTitle() const { return confirmationText().title; }
    QString confirmationMessage() const { return confirmationText().message; }
    QString confirmTitle() const { return confirmationText().confirmTitle; }
    QString cancelTitle() const { return confirmationText().cancelTitle; }
    bool showsMoveProgress() const;
    qreal moveFraction() const;
    QString moveProgressText() const;

    // The files the confirmation would move now.
    std::vector<FileRecord> confirmationFiles() const;

    // The screen came on screen: asks the model for its analyses, unforced.
    Q_INVOKABLE virtual void appeared() = 0;
    // "Move to Trash": hands the files still offered to the model and closes.
    Q_INVOKABLE void confirm();
    // "Cancel", Escape or any other dismissal: closes, moving nothing.
    Q_INVOKABLE void cancel();
    // Shows a file in the preview window.
    Q_INVOKABLE void quickLook(const QString& url);

signals:
    void contentChanged();
    void confirmationChanged();
    void moveProgressChanged();

protected:
    // Opens the confirmation with this list, unless a move is on its way.
    void ask(std::vector<FileRecord> files);
    // What the screen offers for the Trash right now.
    virtual std::vector<FileRecord> offeredFiles() const = 0;
    // Follows the model's tidy state; the subclass sends its own signals.
    virtual void update() = 0;
    // Hands the confirmed files to the model (as files of a clean-up list by default).
    virtual void handOver(std::vector<FileRecord> files);
    // The name under which the model keeps the progress of this screen's moves.
    virtual std::string moveOrigin() const = 0;
    // The running duplicate search's counts changed (and nothing else of the tidy state).
    virtual void progressed() { }

private:
    void followModel() override;
    void modelReplaced() override;
    void changed();
    TrashConfirmationText confirmationText() const;

    std::optional<std::vector<FileRecord>> asked_;
};

} // namespace ambrel
