#pragma once

// TrayIcon: the application's icon in the desktop's system tray, shown while the setting
// "showsMenuBarExtra" is on and a tray exists. A click opens the list of recent downloads
// (RecentDownloadsMenu) in a frameless popup beside the icon; the popup closes when it loses
// the focus or after any of its actions. The icon's context menu holds the footer's entries
// for trays that only show menus. The same list opens as an ordinary window for a preview
// (the AmbrelPreviewMenuBar launch key). Main thread only.

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <memory>

class QMenu;
class QQmlEngine;
class QQuickWindow;

namespace ambrel {

class RecentDownloadsMenu;

class TrayIcon : public QObject {
    Q_OBJECT

public:
    TrayIcon(QQmlEngine& engine, RecentDownloadsMenu& menu, QObject* parent = nullptr);
    ~TrayIcon() override;

    // Shows or hides the icon; it shows only where the desktop has a tray.
    void setWanted(bool wanted);
    // Whether the icon is in a tray now.
    bool isShown() const;
    // Where the tray shows the icon; invalid when it does not say.
    QRect iconGeometry() const { return icon_.geometry(); }

    // The popup beside the icon (or the pointer); made on first use.
    void showPopup();
    void hidePopup();
    QQuickWindow* popup() const { return popup_; }

    // The list in an ordinary window, for a look at it without a tray: "Menu bar preview",
    // 360 × 520, centred on the screen, closable only. Shown again, the same window comes back.
    QQuickWindow* showPreview();

    // A short note from the tray icon; a click on it calls `clicked`.
    void notify(const QString& title, const QString& text, std::function<void()> clicked);

signals:
    void shownChanged(bool shown);

private:
    QQuickWindow* createWindow(bool popup);

    QQmlEngine& engine_;
    RecentDownloadsMenu& menu_;
    QSystemTrayIcon icon_;
    std::unique_ptr<QMenu> contextMenu_;
    QPointer<QQuickWindow> popup_;
    QPointer<QQuickWindow> preview_;
    std::function<void()> messageClicked_;
    bool wanted_ = false;
};

} // namespace ambrel
