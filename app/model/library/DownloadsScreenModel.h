#pragma once
// DownloadsScreenModel: the downloads screen's face of the AppModel for QML — the header line,
// the source tiles with the websites last, the empty state (DownloadsContent), kept up to date
// from the model's statistics and source lists, and the screen's navigation. The shelf's files
// are the model's `files`, which hold the newest downloads while this screen shows.
//
// QML makes one per downloads screen: DownloadsScreenModel { model: AppModel }. Main thread
// only.

#include "app/model/library/DownloadsContent.h"
#include "app/model/library/LibraryScreenModel.h"
#include "app/model/lists/ValueListModel.h"

#include <QString>

#include <vector>

namespace ambrel {

class DownloadsScreenModel : public LibraryScreenModel {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString headerText READ headerText NOTIFY changed)
    // The source tiles (ScreenTile), changed by row as downloads come in.
    Q_PROPERTY(ambrel::IdentityListModel* tiles READ tilesForView CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(ambrel::InspectorPlaceholder emptyState READ emptyState CONSTANT)
    Q_PROPERTY(QString shelfTitle READ shelfTitle CONSTANT)

public:
    explicit DownloadsScreenModel(QObject* parent = nullptr);
    explicit DownloadsScreenModel(AppModel& model, QObject* parent = nullptr);

    static QString title();
    QString headerText() const { return headerText_; }
    const std::vector<ScreenTile>& tiles() const { return tiles_; }
    IdentityListModel* tilesForView() { return &tileList_; }
    bool empty() const { return tiles_.empty(); }
    static InspectorPlaceholder emptyState();
    static QString shelfTitle();

    // A source tile's files.
    Q_INVOKABLE void openTile(int index);
    // The shelf's "Show All": every download.
    Q_INVOKABLE void showAll();

protected:
    std::vector<ModelSignal> sources() const override;
    bool refresh() override;

private:
    QString headerText_;
    std::vector<ScreenTile> tiles_;
    ValueListModel<ScreenTile> tileList_;
};

} // namespace ambrel
