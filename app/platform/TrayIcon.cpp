/*
 * Keeps one tray icon whose plain click toggles a QML popup and whose context menu opens that
 * popup or calls the shared RecentDownloadsMenu's actions. The popup and the preview are separate
 * instances of the same RecentDownloadsWindow component, each made on first use and reused
 * afterwards; QPointer fields let either window go away without leaving a dangling pointer.
 * setWanted decides whether the icon shows, and notify speaks only through a visible icon.
 */
#include "app/platform/TrayIcon.h"

#include "app/model/shell/RecentDownloadsContent.h"
#include "app/platform/RecentDownloadsMenu.h"
#include "app/views/Views.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

namespace ambrel {

namespace {

// Tries the symbolic theme icon, then the plain one, then the application's own; the result is
// null when the theme has none of the three.
QIcon trayIcon()
{
    QIcon icon = QIcon::fromTheme(QStringLiteral("folder-download-symbolic"));
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("folder-download"));
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("app.ambrel.Ambrel"));
    return icon;
}

} // namespace

TrayIcon::TrayIcon(QQmlEngine& engine, RecentDownloadsMenu& menu, QObject* parent)
    : QObject(parent)
    , engine_(engine)
    , menu_(menu)
{
    icon_.setIcon(trayIcon());
    icon_.setToolTip(QStringLiteral("Ambrel"));
    const RecentDownloadsWords words = RecentDownloadsContent::words();
    contextMenu_ = std::make_unique<QMenu>();
    contextMenu_->addAction(words.header, this, [this] { showPopup(); });
    contextMenu_->addSeparator();
    contextMenu_->addAction(words.openAmbrel, &menu_, &RecentDownloadsMenu::openAmbrel);
    contextMenu_->addAction(words.quickSearch, &menu_, &RecentDownloadsMenu::quickSearch);
    contextMenu_->addAction(words.settings, &menu_, &RecentDownloadsMenu::openSettings);
    contextMenu_->addAction(words.quit, &menu_, &RecentDownloadsMenu::quit);
    icon_.setContextMenu(contextMenu_.get());
    connect(
        &icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
            // Only a plain activation toggles the popup; a context-menu request, a double click or
            // a middle click leaves it alone.
            if (why != QSystemTrayIcon::Trigger)
                return;
            if (popup_ && popup_->isVisible())
                hidePopup();
            else
                showPopup();
        });
    // The callback stored by the latest notify runs; an earlier message's callback has already
    // been replaced.
    connect(&icon_, &QSystemTrayIcon::messageClicked, this, [this] {
        if (messageClicked_)
            messageClicked_();
    });
}

TrayIcon::~TrayIcon()
{
    icon_.hide();
    // The windows have no QObject parent and are owned here; data() is null for one never made or
    // already gone, and deleting null does nothing.
    delete popup_.data();
    delete preview_.data();
}

void TrayIcon::setWanted(bool wanted)
{
    wanted_ = wanted;
    const bool show = wanted && QSystemTrayIcon::isSystemTrayAvailable();
    // With no tray, a wanted icon stays hidden; shownChanged is emitted only when the visibility
    // actually changes.
    if (show == icon_.isVisible())
        return;
    icon_.setVisible(show);
    if (!show)
        hidePopup();
    emit shownChanged(show);
}

bool TrayIcon::isShown() const
{
    return icon_.isVisible();
}

QQuickWindow* TrayIcon::createWindow(bool popup)
{
    const auto component = Views::component(engine_, u"Ambrel", u"RecentDownloadsWindow");
    // Returns a parentless window that the caller owns, or null after logging the component's
    // error; an object that is not a window is deleted.
    QObject* object = component->createWithInitialProperties(
        {{QStringLiteral("menu"), QVariant::fromValue<QObject*>(&menu_)},
            {QStringLiteral("popup"), popup}});
    auto* window = qobject_cast<QQuickWindow*>(object);
    if (!window) {
        qWarning("The list of recent downloads could not load: %s",
            qPrintable(component->errorString()));
        delete object;
        return nullptr;
    }
    return window;
}

void TrayIcon::showPopup()
{
    if (!popup_) {
        popup_ = createWindow(true);
        if (!popup_)
            return;
        // Closes when the user turns to anything else.
        connect(popup_, &QWindow::activeChanged, this, [this] {
            if (popup_ && !popup_->isActive() && popup_->isVisible())
                hidePopup();
        });
    }
    // Beside the icon when the tray says where it is, else at the pointer; kept on screen.
    const QRect iconArea = icon_.geometry();
    // On a 1920×1080 screen with a 360×520 popup, an icon whose bottom-left is (1880, 28) gives x
    // = clamp(1880, 0, 1919 − 360) = 1559 and y = 28; an icon whose top is 1050 and bottom 1079
    // overflows, so y = 1050 − 520 = 530.
    QPoint anchor = iconArea.isValid() ? iconArea.bottomLeft() : QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect available = screen->availableGeometry();
        const QSize size = popup_->size();
        int x = std::clamp(anchor.x(), available.left(), available.right() - size.width());
        int y = anchor.y();
        if (y + size.height() > available.bottom())
            y = (iconArea.isValid() ? iconArea.top() : anchor.y()) - size.height();
        // The upper bound never falls below the top, so a popup taller than the screen starts at
        // the screen's top edge.
        y = std::clamp(
            y, available.top(), std::max(available.top(), available.bottom() - size.height()));
        popup_->setPosition(x, y);
    }
    popup_->show();
    popup_->raise();
    popup_->requestActivate();
}

void TrayIcon::hidePopup()
{
    if (popup_)
        popup_->hide();
}

QQuickWindow* TrayIcon::showPreview()
{
    if (!preview_) {
        preview_ = createWindow(false);
        // In the middle of the screen, the first time; afterwards where the user left it.
        if (preview_ && preview_->screen()) {
            QRect frame(QPoint(), preview_->size());
            frame.moveCenter(preview_->screen()->availableGeometry().center());
            preview_->setPosition(frame.topLeft());
        }
    }
    if (preview_) {
        preview_->show();
        preview_->raise();
        preview_->requestActivate();
    }
    return preview_;
}

void TrayIcon::notify(const QString& title, const QString& text, std::function<void()> clicked)
{
    // Without a visible icon the message is dropped along with its callback, and the earlier
    // callback stays.
    if (!icon_.isVisible())
        return;
    messageClicked_ = std::move(clicked);
    icon_.showMessage(title, text, QSystemTrayIcon::Information);
}

} // namespace ambrel
