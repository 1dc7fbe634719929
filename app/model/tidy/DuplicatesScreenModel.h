#pragma once
// DuplicatesScreenModel: the duplicates screen as QML reads it — the summary line, which content
// shows, the progress of the first search, the texts of the two sections, the group rows with
// their copy cards (DuplicatesSummary.h holds the rules), the keep choices and the trash
// confirmation of a section's copies.
//
// The groups are a list model, so a view makes rows and cards only as they come on screen: a
// library with thousands of groups shows its first ones at once. The sums, the section buttons
// and what a section moves always cover every group, shown or not.
//
//   DuplicatesScreenModel { model: AppModel }

#include "app/model/tidy/DuplicateGroupListModel.h"
#include "app/model/tidy/DuplicatesSummary.h"
#include "app/model/tidy/TidyScreenModel.h"

#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <string>

namespace ambrel {

// The texts over one section's groups; `shown` is false while the section has no group, and its
// texts are empty then.
struct DuplicateSectionTexts {
    Q_GADGET
    Q_PROPERTY(bool shown MEMBER shown CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString explanation MEMBER explanation CONSTANT)
    // Its size follows the keep choices.
    Q_PROPERTY(QString buttonTitle MEMBER buttonTitle CONSTANT)

public:
    bool shown = false;
    QString title;
    QString explanation;
    QString buttonTitle;

    bool operator==(const DuplicateSectionTexts&) const = default;
};

// Both sections' texts by kind, as a section header names its section: `sections[section]`.
struct DuplicateSectionsTexts {
    Q_GADGET
    Q_PROPERTY(ambrel::DuplicateSectionTexts identical MEMBER identical CONSTANT)
    Q_PROPERTY(ambrel::DuplicateSectionTexts lookAlike MEMBER lookAlike CONSTANT)

public:
    DuplicateSectionTexts identical;
    DuplicateSectionTexts lookAlike;

    bool operator==(const DuplicateSectionsTexts&) const = default;
};

class DuplicatesScreenModel : public TidyScreenModel {
    Q_OBJECT
    Q_PROPERTY(QString summary READ summary NOTIFY contentChanged)
    // "indexing", "progress", "nothing" or "report".
    Q_PROPERTY(QString content READ content NOTIFY contentChanged)
    Q_PROPERTY(double progressValue READ progressValue NOTIFY progressChanged)
    Q_PROPERTY(double progressTotal READ progressTotal NOTIFY progressChanged)
    // The search runs past what its counts tell: the bar shows it busy, not full.
    Q_PROPERTY(bool progressBusy READ progressBusy NOTIFY progressChanged)
    // The header's line on keeping another copy shows: groups are shown to choose in.
    Q_PROPERTY(bool showsKeepHint READ showsKeepHint NOTIFY contentChanged)
    // The report holds no group at all.
    Q_PROPERTY(bool reportEmpty READ reportEmpty NOTIFY contentChanged)
    // One row per group, the identical ones first (see DuplicateGroupListModel).
    Q_PROPERTY(ambrel::DuplicateGroupListModel* groups READ groups CONSTANT)
    // The texts of both sections, by kind ("identical", "lookAlike").
    Q_PROPERTY(ambrel::DuplicateSectionsTexts sections READ sections NOTIFY sectionsChanged)
    Q_PROPERTY(QString keepBadge READ keepBadge CONSTANT)
    Q_PROPERTY(QString trashBadge READ trashBadge CONSTANT)

public:
    explicit DuplicatesScreenModel(QObject* parent = nullptr);

    QString summary() const { return summary_; }
    QString content() const;
    double progressValue() const;
    double progressTotal() const;
    bool progressBusy() const;
    bool showsKeepHint() const;
    bool reportEmpty() const;
    DuplicateGroupListModel* groups() const { return groups_; }
    DuplicateSectionsTexts sections() const { return sectionsForView_; }
    QString keepBadge() const { return keepBadgeText(true); }
    QString trashBadge() const { return keepBadgeText(false); }

    // The duplicate search, unforced.
    void appeared() override;
    // Records the copy to keep of the group with this id (a click on its card).
    Q_INVOKABLE void keep(const QString& groupId, int copyIndex);
    // Asks to move the copies to remove of a section ("identical" or "lookAlike").
    Q_INVOKABLE void moveSection(const QString& kind);

signals:
    void progressChanged();
    void sectionsChanged();

protected:
    std::vector<FileRecord> offeredFiles() const override;
    // Extra copies go only while their group's kept copy is still in place.
    void handOver(std::vector<FileRecord> files) override
    {
        model()->moveExtraCopiesToTrash(std::move(files), moveOrigin());
    }
    std::string moveOrigin() const override { return "duplicates"; }
    void update() override;
    void progressed() override { followProgress(); }

private:
    DuplicateGroupListModel* groups_;
    QString summary_;
    // The sections shown, their groups handed to groups_.
    std::vector<DuplicateSection> sections_;
    DuplicateSectionsTexts sectionsForView_;
    // What the sections would move, listed when first asked after a change.
    mutable std::optional<std::vector<FileRecord>> offered_;
    // The keep choices the rows' kept paths follow.
    std::map<std::string, std::string> followedKeep_;
    // The search's progress the bar shows: set as a search starts and ends with the rest of
    // the tidy state, and changed on its own while it runs.
    std::optional<TidyState::Progress> followedProgress_;

    void followProgress();
    // Moves the rows to the report's groups and their kept paths.
    void followGroups(const TidyState& tidy);
    // Follows the keep choices that changed since the rows last did, on the rows of the report
    // of `tidy`, which they show.
    void followChoices(const TidyState& tidy);
};

} // namespace ambrel
