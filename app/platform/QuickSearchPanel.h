#pragma once
// QuickSearchPanel: the window of the quick-search panel. A frameless tool window that stays on
// top of other windows, has no taskbar entry, and takes keyboard focus (the search field must be
// typed into). Its content is the QML type QuickSearchView of the module "Ambrel", given the
// panel's model as its `model` property, filling the 680 by 540 window.
//
// It reports losing focus (a click into another window) through `deactivated`; the controller
// then hides it. It is created once and afterwards only shown and hidden.

#include <QQuickWindow>
#include <QString>

#include <memory>

class QQmlEngine;
class QQuickItem;

namespace ambrel {

class QuickSearchPanel : public QQuickWindow {
    Q_OBJECT

public:
    static constexpr int panelWidth = 680;
    static constexpr int panelHeight = 540;

    // Loads the view in `engine` (set up with Views::setUpEngine); `model` outlives the panel.
    QuickSearchPanel(QQmlEngine& engine, QObject* model);
    ~QuickSearchPanel() override;

    // Shows the panel in front and asks for the keyboard focus for it alone. On X11 it first
    // asks the window manager to leave it out of taskbars and pagers.
    void present();

    // The view; null when it did not load (`loadError` says why).
    QQuickItem* view() const { return view_.get(); }
    const QString& loadError() const { return loadError_; }

signals:
    // The panel was the active window and no longer is.
    void deactivated();

private:
    void skipTaskbar();

    std::unique_ptr<QQuickItem> view_;
    QString loadError_;
    bool wasActive_ = false;
};

} // namespace ambrel
