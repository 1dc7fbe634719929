#pragma once
// CleanupReviewModel: the review list of one clean-up card as QML reads it — the card's texts,
// its items with their reasons, the ticks (ReviewSelection.h holds the rule), the action bar's
// titles and the trash confirmation of the ticked files.
//
//   CleanupReviewModel { model: AppModel; kind: "screenshots" }

#include "app/model/tidy/ReviewSelection.h"
#include "app/model/tidy/TidyScreenModel.h"

#include <QStringList>
#include <QVariantList>

#include <optional>

namespace ambrel {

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
    // [{path, url, name, contentType, category, isScreenshot, modifiedAt, folder, sizeText,
    //   detail}], in card order.
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
    // One Boolean per item: ticked.
    Q_PROPERTY(QVariantList ticks READ ticks NOTIFY selectionChanged)
    Q_PROPERTY(QString selectionButtonTitle READ selectionTitle NOTIFY selectionChanged)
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
    QVariantList items() const { return itemsForView_; }
    QVariantList ticks() const;
    QString selectionTitle() const;
    QString moveTitle() const;
    bool canMove() const;

    const std::vector<CleanupItem>& itemList() const { return items_; }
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

    std::optional<CleanupCard::Kind> kind_;
    std::vector<CleanupItem> items_;
    QVariantList itemsForView_;
    ReviewSelection selection_;
    bool wasMoving_ = false;
};

} // namespace ambrel
