#pragma once
// DuplicatesScreenModel: the duplicates screen as QML reads it — the summary line, which content
// shows, the progress of the first search, the sections with their group rows and copy cards
// (DuplicatesSummary.h holds the rules), the keep choices and the trash confirmation of a
// section's copies.
//
//   DuplicatesScreenModel { model: AppModel }

#include "app/model/DuplicatesSummary.h"
#include "app/model/TidyScreenModel.h"

#include <QVariantList>

namespace ambrel {

class DuplicatesScreenModel : public TidyScreenModel {
    Q_OBJECT
    Q_PROPERTY(QString summary READ summary NOTIFY contentChanged)
    // "indexing", "progress", "nothing" or "report".
    Q_PROPERTY(QString content READ content NOTIFY contentChanged)
    Q_PROPERTY(double progressValue READ progressValue NOTIFY contentChanged)
    Q_PROPERTY(double progressTotal READ progressTotal NOTIFY contentChanged)
    // The report holds no group at all.
    Q_PROPERTY(bool reportEmpty READ reportEmpty NOTIFY contentChanged)
    // [{kind: "identical" | "lookAlike", title, explanation,
    //   groups: [{id, name, copies: [file + {details, accessibleLabel}]}]}]; changes only with
    // the report, so a keep choice rebuilds no row.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged)
    // What follows the keep choices: group id to the kept path, group id to its header's
    // "2 copies · 1 MB to free", section kind to its button's title.
    Q_PROPERTY(QVariantMap keptPaths READ keptPaths NOTIFY keepChanged)
    Q_PROPERTY(QVariantMap groupDetails READ groupDetails NOTIFY keepChanged)
    Q_PROPERTY(QVariantMap buttonTitles READ buttonTitles NOTIFY keepChanged)
    Q_PROPERTY(QString keepBadge READ keepBadge CONSTANT)
    Q_PROPERTY(QString trashBadge READ trashBadge CONSTANT)

public:
    using TidyScreenModel::TidyScreenModel;

    QString summary() const;
    QString content() const;
    double progressValue() const;
    double progressTotal() const;
    bool reportEmpty() const;
    QVariantList sections() const { return sectionsForView_; }
    QVariantMap keptPaths() const { return keptPaths_; }
    QVariantMap groupDetails() const { return groupDetails_; }
    QVariantMap buttonTitles() const { return buttonTitles_; }
    QString keepBadge() const { return keepBadgeText(true); }
    QString trashBadge() const { return keepBadgeText(false); }

    // The duplicate search, unforced.
    void appeared() override;
    // Records the copy to keep of the group with this id (a click on its card).
    Q_INVOKABLE void keep(const QString& groupId, int copyIndex);
    // Asks to move the copies to remove of a section ("identical" or "lookAlike").
    Q_INVOKABLE void moveSection(const QString& kind);

signals:
    void sectionsChanged();
    void keepChanged();

protected:
    std::vector<FileRecord> offeredFiles() const override;
    // Extra copies go only while their group's kept copy is still in place.
    void handOver(std::vector<FileRecord> files) override
    {
        model()->moveExtraCopiesToTrash(std::move(files), moveOrigin());
    }
    std::string moveOrigin() const override { return "duplicates"; }
    void update() override;

private:
    const DuplicateGroup* group(const QString& id) const;

    std::vector<DuplicateSection> sections_;
    QVariantList sectionsForView_;
    QVariantMap keptPaths_;
    QVariantMap groupDetails_;
    QVariantMap buttonTitles_;
};

} // namespace ambrel
