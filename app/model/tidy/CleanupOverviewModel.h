#pragma once
// CleanupOverviewModel: the clean-up overview as QML reads it — the savings line, which content
// shows and the tiles (CleanupOverview.h holds the rules).
//
//   CleanupOverviewModel { model: AppModel }

#include "app/model/lists/ValueListModel.h"
#include "app/model/tidy/CleanupOverview.h"
#include "app/model/tidy/TidyScreenModel.h"

namespace ambrel {

class CleanupOverviewModel : public TidyScreenModel {
    Q_OBJECT
    Q_PROPERTY(QString savings READ savings NOTIFY contentChanged)
    // "indexing", "looking", "allTidy" or "tiles".
    Q_PROPERTY(QString content READ content NOTIFY contentChanged)
    // The tiles (TidyTileContent), changed by row as the analyses go on.
    Q_PROPERTY(ambrel::IdentityListModel* tiles READ tilesForView CONSTANT)

public:
    using TidyScreenModel::TidyScreenModel;

    QString savings() const { return savings_; }
    QString content() const;
    IdentityListModel* tilesForView() { return &tileList_; }

    // Both analyses, unforced.
    void appeared() override;
    // Shows the tile's screen: a card's review list or the duplicates.
    Q_INVOKABLE void openTile(int index);

protected:
    std::vector<FileRecord> offeredFiles() const override { return {}; }
    std::string moveOrigin() const override { return "cleanup"; }
    void update() override;

private:
    QString savings_;
    CleanupOverviewContent content_ = CleanupOverviewContent::indexing;
    std::vector<TidyTileContent> tiles_;
    ValueListModel<TidyTileContent> tileList_;
};

} // namespace ambrel
