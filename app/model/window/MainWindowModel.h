#pragma once
// MainWindowModel: the main window's face of the AppModel for QML — the sidebar's sections and
// rows, the index status line, which screen the detail area shows, the window title, the
// toolbar's texts and the preview window's file — each kept up to date from the model's change
// signals, and the few operations the window's controls need. The rules themselves are the
// plain functions of DetailRoute, SidebarContent, IndexStatusLine and PreviewContent.
//
// QML makes one per main window: MainWindowModel { model: AppModel }. Main thread only.

#include "app/model/ScreenFace.h"
#include "app/model/window/DetailRoute.h"
#include "app/model/window/IndexStatusLine.h"
#include "app/model/window/PreviewFile.h"
#include "app/model/window/SidebarContent.h"
#include "app/model/window/SidebarListModel.h"
#include "app/model/window/WindowLeastSize.h"

#include <QObject>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>

namespace ambrel {

class MainWindowModel : public ScreenFace {
    Q_OBJECT
    // The sections, each {title, rows}, rows {id, title, symbol, tint, badge, selected,
    // savedSearchId} (SidebarListModel).
    Q_PROPERTY(ambrel::IdentityListModel* sidebarSections READ sidebarSectionsForView CONSTANT)
    // {indicator: "progress" | "paused" | "done", symbol, text, help}
    Q_PROPERTY(ambrel::IndexStatusLine statusLine READ statusLine NOTIFY statusLineChanged)
    // {screen: "HomeView" | "FileBrowserView" | ..., title, showsChips, cleanupKind}
    Q_PROPERTY(ambrel::DetailRoute route READ detailRoute NOTIFY routeChanged)
    // Counts up whenever the detail area must build its screen anew.
    Q_PROPERTY(int screenGeneration READ screenGeneration NOTIFY routeChanged)
    Q_PROPERTY(QStringList chips READ chips NOTIFY chipsChanged)
    // What the window shows ("Documents", "Results · 3 files · PDF files"), and the title of
    // the window that holds it ("Ambrel" at home, else "Documents — Ambrel").
    Q_PROPERTY(QString screenTitle READ screenTitle NOTIFY windowTitleChanged)
    Q_PROPERTY(QString windowTitle READ windowTitle NOTIFY windowTitleChanged)
    Q_PROPERTY(QString searchPrompt READ searchPromptText CONSTANT)
    Q_PROPERTY(QString layoutHelp READ layoutHelp CONSTANT)
    Q_PROPERTY(QString inspectorHelp READ inspectorHelp CONSTANT)
    // The file of the preview window: {url, path, name, kind: "picture" | "text" | "icon",
    // detail, contentType, category, isScreenshot, modifiedAt}; its url empty while no preview
    // shows.
    Q_PROPERTY(ambrel::PreviewFile previewFile READ previewFile NOTIFY previewChanged)
    // The text of a text preview once read; empty until then.
    Q_PROPERTY(QString previewText READ previewText NOTIFY previewChanged)

public:
    explicit MainWindowModel(QObject* parent = nullptr);
    explicit MainWindowModel(AppModel& model, QObject* parent = nullptr);

    const std::vector<SidebarSection>& sidebar() const { return sidebar_; }
    SidebarListModel& sidebarList() { return sidebarList_; }
    const IndexStatusLine& statusLine() const { return statusLine_; }
    const DetailRoute& detailRoute() const { return route_; }
    int screenGeneration() const { return screenGeneration_; }
    QStringList chips() const { return chips_; }
    QString screenTitle() const { return screenTitle_; }
    QString windowTitle() const { return windowTitle_; }
    const PreviewFile& previewFile() const { return previewFile_; }
    QString previewText() const { return previewText_; }

    // Makes the destination of the sidebar row with this id current; an unknown id does
    // nothing.
    Q_INVOKABLE void navigate(const QString& rowId);
    // Makes current the destination `step` rows below (+) or above (-) the highlighted sidebar
    // row, held at the ends (sidebarRowAfter).
    Q_INVOKABLE void navigateBy(int step);
    // Leaves the model without a destination (the row's selection taken away); home shows.
    Q_INVOKABLE void clearDestination();
    Q_INVOKABLE void toggleInspector();
    // Shows the next (+1) or previous (-1) file of the list in the preview.
    Q_INVOKABLE void stepPreview(int delta);
    Q_INVOKABLE void closePreview();
    // The window's least height: what its parts want, held within the screen's free height
    // (leastWindowHeight).
    Q_INVOKABLE int leastHeight(int wanted, int availableHeight) const
    {
        return leastWindowHeight(wanted, availableHeight);
    }

signals:
    void statusLineChanged();
    void routeChanged();
    void chipsChanged();
    void windowTitleChanged();
    void previewChanged();

private:
    void followModel() override;
    void modelReplaced() override;
    void updateSidebar();
    void updateStatusLine();
    void updateRoute();
    void updateChips();
    void updateWindowTitle();
    void updatePreview();

    IdentityListModel* sidebarSectionsForView() { return &sidebarList_; }
    QString searchPromptText() const { return searchPrompt(); }
    QString layoutHelp() const { return layoutPickerHelp(); }
    QString inspectorHelp() const { return inspectorButtonHelp(); }

    std::vector<SidebarSection> sidebar_;
    SidebarListModel sidebarList_;
    IndexStatusLine statusLine_;
    DetailRoute route_;
    int screenGeneration_ = 0;
    QStringList chips_;
    QString screenTitle_;
    QString windowTitle_;
    std::optional<std::string> previewURL_;
    PreviewFile previewFile_;
    QString previewText_;
    // The newest text read asked for; an older one is dropped when it lands.
    std::uint64_t previewGeneration_ = 0;
};

} // namespace ambrel
