#pragma once
// HomeScreenModel: the home screen's face of the AppModel for QML — the totals line, the
// category tiles, the clean-up banner and the shelves' titles (HomeContent), kept up to date
// from the model's statistics and tidy state, and the screen's navigation. The shelves' files
// are the model's lists homeRecents, homeDownloads and homeScreenshots.
//
// QML makes one per home screen: HomeScreenModel { model: AppModel }. Main thread only.

#include "app/model/library/HomeContent.h"
#include "app/model/library/LibraryScreenModel.h"
#include "app/model/lists/ValueListModel.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace ambrel {

class HomeScreenModel : public LibraryScreenModel {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString totalsText READ totalsText NOTIFY changed)
    // The category tiles (ScreenTile), changed by row as the counts change.
    Q_PROPERTY(ambrel::IdentityListModel* tiles READ tilesForView CONSTANT)
    Q_PROPERTY(bool showsBanner READ showsBanner NOTIFY changed)
    // The banner's texts; empty while no banner shows.
    Q_PROPERTY(ambrel::CleanupBannerContent banner READ bannerForView NOTIFY changed)
    // The banner's chips (CleanupChip), changed by row as the report changes; none while no
    // banner shows.
    Q_PROPERTY(ambrel::IdentityListModel* chips READ chipsForView CONSTANT)
    // Recent, Recently Downloaded, Screenshots.
    Q_PROPERTY(QList<ambrel::HomeShelf> shelves READ shelvesForView CONSTANT)

public:
    explicit HomeScreenModel(QObject* parent = nullptr);
    explicit HomeScreenModel(AppModel& model, QObject* parent = nullptr);

    static QString title();
    QString totalsText() const { return totalsText_; }
    const std::vector<ScreenTile>& tiles() const { return tiles_; }
    IdentityListModel* tilesForView() { return &tileList_; }
    bool showsBanner() const { return banner_.has_value(); }
    const std::optional<CleanupBannerContent>& banner() const { return banner_; }
    IdentityListModel* chipsForView() { return &chipList_; }

    // A category tile's category.
    Q_INVOKABLE void openTile(int index);
    // A chip's clean-up card.
    Q_INVOKABLE void openChip(int index);
    // The banner's "Review": the clean-up overview; nothing while no banner shows.
    Q_INVOKABLE void review();
    // A shelf's "Show All".
    Q_INVOKABLE void showAll(int shelf);

protected:
    std::vector<ModelSignal> sources() const override;
    bool refresh() override;

private:
    CleanupBannerContent bannerForView() const { return banner_.value_or(CleanupBannerContent {}); }
    static QList<HomeShelf> shelvesForView();

    QString totalsText_;
    std::vector<ScreenTile> tiles_;
    ValueListModel<ScreenTile> tileList_;
    std::optional<CleanupBannerContent> banner_;
    ValueListModel<CleanupChip> chipList_;
};

} // namespace ambrel
