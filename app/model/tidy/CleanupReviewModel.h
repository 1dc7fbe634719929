#pragma once
// CleanupReviewModel: the review list of one clean-up card as QML reads it — the card's texts,
// its items with their reasons, the ticks (ReviewSelection.h holds the rule), the action bar's
// titles and the trash confirmation of the ticked files.
//
//   CleanupReviewModel { model: AppModel; kind: "screenshots" }

#include "app/model/lists/ValueListModel.h"
#include "app/model/tidy/ReviewSelection.h"
#include "app/model/tidy/TidyFile.h"
#include "app/model/tidy/TidyScreenModel.h"

#include <QStringList>

#include <optional>

namespace ambrel {

// One item of the review list as QML reads it: the file, the line under its name ("Taken 3
// days ago · ~/Pictures") and whether it is ticked.
struct CleanupReviewRow : TidyFile {
    Q_GADGET
    Q_PROPERTY(QString detail MEMBER detail CONSTANT)
    Q_PROPERTY(bool ticked MEMBER ticked CONSTANT)

public:
    QString detail;
    bool ticked = false;

    bool operator==(const CleanupReviewRow&) const = default;
};

class CleanupReviewModel : public TidyScreenModel {
    Q_OBJECT
    // The card's raw kind ("screenshots"); unknown text reads as no card.
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QString title READ title NOTIFY kindChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY kindChanged)
    Q_PROPERTY(QString backTitle READ backTitle CONSTANT)
    Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
    // "3 files · 1.2 MB"
    Q_PROPERTY(QString summary READ summary NOTIFY itemsChanged)
    // The items in card order (CleanupReviewRow); a tick changes its own row.
    Q_PROPERTY(ambrel::IdentityListModel* items READ itemsForView CONSTANT)
    Q_PROPERTY(QString selectionButtonTitle READ selectionTitle NOTIFY selectionChanged)
    // Select All / Select None has something to tick or untick: the list holds items.
    Q_PROPERTY(bool canChangeSelection READ canChangeSelection NOTIFY itemsChanged)
    Q_PROPERTY(QString moveTitle READ moveTitle NOTIFY selectionChanged)
    // Something is ticked and no move is on its way.
    Q_PROPERTY(bool canMove READ canMove NOTIFY selectionChanged)

public:
    using TidyScreenModel::TidyScreenModel;

    QString kind() const;
    void setKind(const QString& raw);
    QString title() const;
    QString detail() const;
    QString backTitle() const;
    QString emptyTitle() const;
    QString summary() const;
    IdentityListModel* itemsForView() { return &rows_; }
    const std::vector<CleanupReviewRow>& rows() const { return rows_.rows(); }
    QString selectionTitle() const;
    bool canChangeSelection() const { return !items_.empty(); }
    QString moveTitle() const;
    bool canMove() const;

    const ReviewSelection& selection() const { return selection_; }
    std::vector<FileRecord> selectedFileList() const;

    // The clean-up analysis, unforced (not the duplicate search).
    void appeared() override;
    Q_INVOKABLE void setTicked(int index, bool ticked);
    Q_INVOKABLE void toggleAll();
    // Asks to move the ticked files; nothing while none is ticked or a move is on its way.
    Q_INVOKABLE void moveSelected();
    // Back to the overview.
    Q_INVOKABLE void goBack();

signals:
    void kindChanged();
    void itemsChanged();
    void selectionChanged();

protected:
    std::vector<FileRecord> offeredFiles() const override;
    std::string moveOrigin() const override { return "cleanupCard:" + kind().toStdString(); }
    void update() override;

private:
    std::vector<std::string> itemPaths() const;
    // Hands the rows with the current ticks to the list.
    void showRows();

    std::optional<CleanupCard::Kind> kind_;
    std::vector<CleanupItem> items_;
    std::vector<CleanupReviewRow> shown_; // unticked
    ValueListModel<CleanupReviewRow> rows_;
    ReviewSelection selection_;
    bool wasMoving_ = false;
};

} // namespace ambrel
