#pragma once
// DuplicateGroupListModel: the groups of the duplicates screen as a list QML views read, one row
// per group, the identical groups first and then the look-alike photos, keyed by section and
// group id. A view makes only the rows it shows; a row's copy cards are made from its `copies`
// role when the row is. A keep choice changes only the `keptPath` and `detail` roles of its
// group, so the rows and cards on screen stay and only what follows the choice is read again.

#include "app/model/SharedDuplicateReport.h"
#include "app/model/TidyState.h"
#include "app/model/lists/IdentityListModel.h"
#include "app/model/tidy/TidyFile.h"
#include "index/tidy/DuplicateGroup.h"

#include <QList>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace ambrel {

// One copy of a group as its card reads it.
struct DuplicateCopy : TidyFile {
    Q_GADGET
    // "~/Pictures · 2 MB · modified 3 May 2024" and what a screen reader says of the card.
    Q_PROPERTY(QString details MEMBER details CONSTANT)
    Q_PROPERTY(QString accessibleLabel MEMBER accessibleLabel CONSTANT)
    // The name on the card, with its folder when the group's copies share a name.
    Q_PROPERTY(QString nameShown MEMBER nameShown CONSTANT)
    // Whether the card crops its picture to its frame, as the whole group's cards do: only when
    // every copy is drawn so (photos and videos), else each shows the whole picture. Copies of
    // one file named otherwise (a screenshot saved again under another name) look alike.
    Q_PROPERTY(bool picturesFill MEMBER picturesFill CONSTANT)

public:
    QString details;
    QString accessibleLabel;
    QString nameShown;
    bool picturesFill = false;

    // Every field, the card's texts too: a view given a list of copies equal to the one it shows
    // keeps its cards, so copies that read otherwise must not compare equal (the base's equality
    // alone would see only the file).
    bool operator==(const DuplicateCopy&) const = default;
};

struct DuplicateGroupRow {
    DuplicateGroupRow(const DuplicateGroup* group, const std::string& keptPath);

    // A group of the report the list holds, not a copy: a report holds tens of thousands of
    // groups. Its kind names its section.
    const DuplicateGroup* group;

    // What follows the keep choice; the header's "2 copies · 1 MB to free" is made from it when
    // the row is read.
    const std::string& keptPath() const { return chosen_.empty() ? group->suggestedKeep : chosen_; }
    void setKeptPath(const std::string& path);

    // The section and the group id, made only when rows move by their keys (a report that came
    // with no note of how it stands to the one shown).
    std::string key() const;

    // Rows are equal when they show the same group the same way; the values that follow the keep
    // choice are compared on their own, so that a choice reports only those roles.
    friend bool operator==(const DuplicateGroupRow& a, const DuplicateGroupRow& b)
    {
        return a.group == b.group || *a.group == *b.group;
    }

private:
    // The kept path while it is not the group's suggested copy, else empty: most groups keep
    // that one, and the rows of tens of thousands of groups are made with no copy of a path.
    std::string chosen_;
};

class DuplicateGroupListModel : public IdentityListModel {
    Q_OBJECT

public:
    enum Role {
        GroupIdRole = Qt::UserRole + 1,
        SectionKindRole, // "identical" or "lookAlike"
        NameRole, // the name of the group's first (suggested) copy
        CopiesRole, // QList<DuplicateCopy>, made when read
        KeptPathRole,
        DetailRole,
    };

    using IdentityListModel::IdentityListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<DuplicateGroupRow>& rows() const { return rows_; }
    // The report whose groups the rows show.
    const std::shared_ptr<const DuplicateReport>& report() const { return report_; }
    // Moves the rows to `next`, rows of groups of `report`, by key; then reports the rows whose
    // keep-following values changed.
    void update(std::shared_ptr<const DuplicateReport> report, std::vector<DuplicateGroupRow> next);
    // Moves the rows, which show the groups of the report `change` was noted from, to the groups
    // of `report`: only the rows of groups that came, went, moved or changed are made, moved or
    // read again, and those take their kept paths from `tidy`. False, changing nothing, when the
    // rows do not show as many groups as that report holds.
    bool follow(std::shared_ptr<const DuplicateReport> report, const DuplicateReportChange& change,
        const TidyState& tidy);
    // The same groups, found again in `report`: `groups` equal the rows' groups, one per row in
    // their order. The rows show them from now on; nothing changes on screen.
    void adopt(std::shared_ptr<const DuplicateReport> report,
        const std::vector<const DuplicateGroup*>& groups);
    // Sets the kept path of the row at `row`, reporting the roles that follow it when it changed.
    void setKeptPath(std::size_t row, const std::string& keptPath);

    static QString sectionKindName(DuplicateGroup::Kind kind);

private:
    std::shared_ptr<const DuplicateReport> report_;
    std::vector<DuplicateGroupRow> rows_;
};

} // namespace ambrel
